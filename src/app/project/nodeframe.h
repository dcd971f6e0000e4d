#pragma once

#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <QPointer>

class PowerSupplyPort;

// Where a node's bytes go and how its colour becomes them: the port and
// address, the profile's channel layout and curves and the fixture's colour
// settings, copied here whenever one of them changes, and the bytes of the
// last commit.
struct NodeOutput
{
    // Null when the node is not filed into a port.
    QPointer<PowerSupplyPort> port;
    int address = 0;
    ColorUtils::HuelockProfileID profile = static_cast<ColorUtils::HuelockProfileID>(-1);
    // Curve types and IO modes outside the known ones all act alike and are kept as -1.
    qint8 curveType = 0;
    qint8 onBoardCurveType = 1;
    qint8 ioMode = ColorUtils::IO_RGB;
    quint8 channels = 3;
    quint8 bytesPerChannel = 1;
    quint8 nodeBytes = 3;
    bool huelock = false;
    // Single-channel layouts send the red level alone.
    bool singleChannel = false;
    // The channel bytes of the last commit; the node profile's bytes().
    unsigned char bytes[10] = {};

    static qint8 curve(int type) { return qint8(type < 0 ? -1 : type); }
    static qint8 mode(int id) { return qint8(id >= 0 && id <= ColorUtils::IO_SPAN_RGBW ? id : -1); }
};

// What rendering a frame reads and writes of one node. Records live in
// blocks of a pool in the order their nodes were made, colours apart from
// outputs, so the per-frame walks over thousands of nodes read one record
// after another instead of chasing every node, its fixture and its profile,
// and the passes over the colours alone touch only the colours.
//
// A record belongs to the rig its node is on (a fixture layer). Every frame
// begins with all of a rig's nodes opaque black; rather than a pass that
// writes every record, beginning a frame moves the rig on, and each record
// of an earlier frame turns black when it is next read or written. On a
// large rig that saves a walk over every colour, the one that set the pace
// once the colours no longer fit in the caches.
//
// Every node owns one record for its whole life (acquire, release); the
// record's address never changes. Nodes live on the GUI thread, and so does
// the pool.
struct NodeFrame
{
    // A rig's number; 0 is no rig's, whose records keep their colours.
    using Rig = quint16;

    static NodeFrame* acquire();
    static void release(NodeFrame* frame);

    // A number for a new rig; 0 once every number is taken, and a rig with
    // none resets its records itself.
    static Rig openRig();
    // Every record of the rig reads as after reset() from now on.
    static void beginFrame(Rig rig) { ++s_frames[rig]; }
    // The record joins the rig, keeping its colour until the rig's next frame.
    void joinRig(Rig rig)
    {
        if (rig == m_rig)
            return;
        settle();
        m_rig = rig;
        m_frame = s_frames[rig];
    }

    // The node's current colour.
    ZqColor& colour()
    {
        settle();
        return m_colour;
    }
    // The map shows a colour given as such rather than the current colour.
    bool displaySet()
    {
        settle();
        return m_displaySet;
    }
    void setDisplaySet(bool set)
    {
        settle();
        m_displaySet = set;
    }

    // The output half of this record.
    NodeOutput& output();
    const NodeOutput& output() const { return const_cast<NodeFrame*>(this)->output(); }

    // The start of every frame: opaque black.
    void reset()
    {
        m_colour.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB);
        m_displaySet = false;
        m_frame = s_frames[m_rig];
    }
    // The colour laid over the current one by its alpha; the result is opaque.
    void blend(const ZqColor& c)
    {
        settle();
        if (c.alphaF() == 1.0) {
            m_colour = c; // what the mix and the opaque alpha give
            return;
        }
        m_colour = ZqColor::mix(c, m_colour);
        m_colour.setAlphaF(1.0);
    }
    // The colour laid over the current one, which the map then shows.
    void paint(const ZqColor& c)
    {
        blend(c);
        m_displaySet = false;
    }
    // The current colour into the output's channel bytes.
    void convert();
    // The current colour into the channel bytes and those into the port's
    // buffer at the address; nothing without a port.
    void commit();

private:
    // Black if the rig began a frame since this record was last reset.
    void settle()
    {
        if (m_frame != s_frames[m_rig])
            reset();
    }

    ZqColor m_colour;
    bool m_displaySet = true;
    Rig m_rig = 0;
    // The rig's frame this record was last reset in.
    quint32 m_frame = 0;

    // Each rig's frame count; rig 0's never moves.
    static quint32 s_frames[1 << 16];
};
