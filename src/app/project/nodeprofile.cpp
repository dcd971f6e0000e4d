#include "nodeprofile.h"

#include "channel.h"
#include "zqcolor/zqcolor.h"

#include <QStringList>

NodeProfile::NodeProfile(int type, QObject* parent) : QObject(parent), m_type(type) {}

NodeProfile::~NodeProfile()
{
    qDeleteAll(m_channels);
}

void NodeProfile::updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID profile,
                               int ioMode, bool huelock)
{
    ColorUtils::updateColor(output, colour);
    const int channels = channelCount();
    ColorUtils::convertZqColorToDMX(output, huelock, channels, nodeBytes() / channels, m_bytes,
                                    m_curveType, m_onBoardCurveType, profile,
                                    static_cast<ColorUtils::IOModeID>(ioMode));
}

void NodeProfile::setCurveType(int curveType)
{
    if (curveType <= 2)
        m_curveType = curveType;
}

void NodeProfile::setOnBoardCurveType(int curveType)
{
    if (curveType <= 2)
        m_onBoardCurveType = curveType;
}

void NodeProfile::addChannel(Channel* channel)
{
    m_channels.append(channel);
}

void NodeProfile::addChannels(const QStringList& names, int bytesPerChannel)
{
    for (const QString& name : names)
        addChannel(new Channel(name, bytesPerChannel));
    allocateBytes();
}

void NodeProfile::allocateBytes()
{
    Q_ASSERT_X(nodeBytes() <= kMaxNodeBytes, "NodeProfile", "nodeBytes() <= kMaxNodeBytes");
}
