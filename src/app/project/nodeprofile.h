#pragma once

#include "zqcolor/colorutils.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <vector>

class Channel;
struct NodeFrame;
class ZqColor;

// The channel layout of one node: how many channels, how many bytes each, and
// the node's channel bytes, which updateBuffer() fills from the node's colour
// at every commit. The type numbers are stored in project files.
class NodeProfile : public QObject
{
    Q_OBJECT
public:
    NodeProfile(int type, QObject* parent);
    ~NodeProfile() override;

    virtual int channelCount() const = 0;
    virtual int nodeBytes() const = 0;
    // Composites colour onto output and turns the result into the channel bytes.
    virtual void updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID profile,
                              int ioMode, bool huelock);
    virtual int curveType() const { return m_curveType; }
    // Values above 2 are ignored.
    virtual void setCurveType(int curveType);
    virtual int onBoardCurveType() const { return m_onBoardCurveType; }
    virtual void setOnBoardCurveType(int curveType);

    // Takes the channel over.
    void addChannel(Channel* channel);
    QList<Channel*> channels() const { return m_channels; }

    int type() const { return m_type; }
    int bytesPerChannel() const { return channelCount() > 0 ? nodeBytes() / channelCount() : 0; }
    // The node's channel bytes, nodeBytes() of them.
    unsigned char* bytes() { return m_bytes; }
    const unsigned char* bytes() const { return m_bytes; }

    // The node's frame record takes over the bytes (they move there) and
    // from now on follows the layout and the curves of this profile.
    void attach(NodeFrame* frame);
    // What a single-channel layout sends: the red level alone, through the
    // curve, or through the curve's inverse for a colour given as Yxy.
    static void singleChannelBytes(const ZqColor& colour, int bytesPerChannel, int curveType,
                                   unsigned char* out);

    // The widest layout: five 16-bit channels.
    static constexpr int kMaxNodeBytes = 10;

protected:
    // The channels of a built-in layout, made once and shared by every
    // profile of it: a large rig has a profile for each of its nodes.
    class Layout
    {
    public:
        // Channels by name, each of bytesPerChannel.
        Layout(const QStringList& names, int bytesPerChannel);
        ~Layout();
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;

    private:
        friend class NodeProfile;
        std::vector<Channel> m_storage;
        QList<Channel*> m_channels;
    };

    // Subclasses add their channels, then call this once.
    void allocateBytes();
    // The constructor of every built-in layout: its channels, in order.
    void useLayout(const Layout& layout);

    // Whether updateBuffer() sends the red level alone.
    virtual bool singleChannel() const { return false; }

private:
    int m_type;
    unsigned char m_ownBytes[kMaxNodeBytes] = {};
    // The bytes of the node's frame record once attached, else our own.
    unsigned char* m_bytes = m_ownBytes;
    NodeFrame* m_frame = nullptr;
    int m_curveType = 0;
    int m_onBoardCurveType = 1;
    QList<Channel*> m_channels;
    // Those of m_channels added one by one, which the profile owns.
    QList<Channel*> m_ownChannels;
};
