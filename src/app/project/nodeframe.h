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
// Every node owns one record for its whole life (acquire, release); the
// record's address never changes. Nodes live on the GUI thread, and so does
// the pool.
struct NodeFrame
{
    // The node's current colour.
    ZqColor colour;
    // The map shows a colour given as such rather than the current colour.
    bool displaySet = true;

    static NodeFrame* acquire();
    static void release(NodeFrame* frame);

    // The output half of this record.
    NodeOutput& output();
    const NodeOutput& output() const { return const_cast<NodeFrame*>(this)->output(); }

    // The start of every frame: opaque black.
    void reset()
    {
        colour.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB);
        displaySet = false;
    }
    // The colour laid over the current one by its alpha; the result is opaque.
    void blend(const ZqColor& c)
    {
        if (c.alphaF() == 1.0) {
            colour = c; // what the mix and the opaque alpha give
            return;
        }
        colour = ZqColor::mix(c, colour);
        colour.setAlphaF(1.0);
    }
    // The colour laid over the current one, which the map then shows.
    void paint(const ZqColor& c)
    {
        blend(c);
        displaySet = false;
    }
    // The current colour into the output's channel bytes.
    void convert();
    // The current colour into the channel bytes and those into the port's
    // buffer at the address; nothing without a port.
    void commit();
};
