#include "nodeprofile.h"

#include <QDebug>

namespace {
struct Layout
{
    int channels;
    int bytesPerChannel;
};

// By type number; the numbers are those of the project file, not channel order.
constexpr Layout kLayouts[12] = {
    {3, 1}, // 0 8-bit RGB
    {3, 2}, // 1 16-bit RGB
    {5, 1}, // 2 8-bit RGBAW
    {5, 2}, // 3 16-bit RGBAW
    {4, 1}, // 4 8-bit RGBW
    {1, 1}, // 5 8-bit single channel
    {5, 1}, // 6 8-bit RGBWW
    {5, 2}, // 7 16-bit RGBWW
    {1, 2}, // 8 16-bit single channel
    {4, 2}, // 9 16-bit RGBW
    {4, 1}, // 10 8-bit RGBA
    {4, 2}, // 11 16-bit RGBA
};
} // namespace

NodeProfile::NodeProfile(QObject* parent, int type) : QObject(parent), m_type(type)
{
    Layout layout = kLayouts[0];
    if (isValidType(type))
        layout = kLayouts[type];
    else
        qDebug() << "NodeProfile: invalid node profile type" << type << "- using 8-bit RGB";
    m_channelCount = layout.channels;
    m_bytesPerChannel = layout.bytesPerChannel;
    m_bytes.reset(new unsigned char[nodeBytes()]());
}

NodeProfile::~NodeProfile() = default;
