/*
 * Turns a node's colour into channel bytes and keeps the frame record's output in step with the
 * layout and curves. Channels come from a shared layout or are added singly. They must be in place
 * before attach(), which copies the counts into the record; later curve changes are written
 * through to it.
 */
#include "nodeprofile.h"

#include "channel.h"
#include "nodeframe.h"
#include "zqcolor/zqcolor.h"

#include <QStringList>

#include <cstring>

NodeProfile::NodeProfile(int type, QObject* parent) : QObject(parent), m_type(type) {}

NodeProfile::~NodeProfile()
{
    // Channels taken from a shared layout are not in this list, so they survive the profile.
    qDeleteAll(m_ownChannels);
}

void NodeProfile::updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID profile,
                               int ioMode, bool huelock)
{
    ColorUtils::updateColor(output, colour);
    // Needs at least one channel, as the byte count is divided by it: 6 bytes over 3 channels give
    // 2 each.
    const int channels = channelCount();
    ColorUtils::convertZqColorToDMX(output, huelock, channels, nodeBytes() / channels, m_bytes,
                                    m_curveType, m_onBoardCurveType, profile,
                                    static_cast<ColorUtils::IOModeID>(ioMode));
}

void NodeProfile::singleChannelBytes(const ZqColor& colour, int bytesPerChannel, int curveType, unsigned char* out)
{
    double level = colour.redF();
    ColorUtils::applyCurve(1, bytesPerChannel, &level, out, curveType, int(colour.spec()));
}

void NodeProfile::setCurveType(int curveType)
{
    // Types above 2 leave the old curve in force; negative ones are kept here but reach the record
    // as -1.
    if (curveType > 2)
        return;
    m_curveType = curveType;
    if (m_frame)
        m_frame->output().curveType = NodeOutput::curve(curveType);
}

void NodeProfile::setOnBoardCurveType(int curveType)
{
    if (curveType > 2)
        return;
    m_onBoardCurveType = curveType;
    if (m_frame)
        m_frame->output().onBoardCurveType = NodeOutput::curve(curveType);
}

void NodeProfile::attach(NodeFrame* frame)
{
    m_frame = frame;
    NodeOutput& out = frame->output();
    // Bytes already converted move along before m_bytes is pointed at the record, so both sides
    // then share one buffer.
    std::memcpy(out.bytes, m_bytes, sizeof(out.bytes));
    m_bytes = out.bytes;
    const int channels = channelCount();
    out.channels = quint8(channels);
    out.nodeBytes = quint8(nodeBytes());
    out.bytesPerChannel = quint8(channels > 0 ? nodeBytes() / channels : 0);
    out.singleChannel = singleChannel();
    out.curveType = NodeOutput::curve(m_curveType);
    out.onBoardCurveType = NodeOutput::curve(m_onBoardCurveType);
}

void NodeProfile::addChannel(Channel* channel)
{
    m_channels.append(channel);
    m_ownChannels.append(channel);
}

NodeProfile::Layout::Layout(const QStringList& names, int bytesPerChannel)
{
    // Reserved whole: the list points into the storage.
    m_storage.reserve(std::size_t(names.size()));
    for (const QString& name : names) {
        m_storage.emplace_back(name, bytesPerChannel);
        m_channels.append(&m_storage.back());
    }
}

NodeProfile::Layout::~Layout() = default;

// Copies only pointers into the layout's storage, so the layout must outlive the profile's use of
// them.
void NodeProfile::useLayout(const Layout& layout)
{
    m_channels = layout.m_channels;
    allocateBytes();
}

void NodeProfile::allocateBytes()
{
    Q_ASSERT_X(nodeBytes() <= kMaxNodeBytes, "NodeProfile", "nodeBytes() <= kMaxNodeBytes");
}
