#pragma once

#include "zqcolor/colorutils.h"
#include "zqcolor/zqcolor.h"

#include <QPointer>

class PowerSupplyPort;

// What rendering a frame reads and writes of one node: its current colour,
// its port and address, and everything its conversion into DMX bytes needs
// (the profile's channel layout and curves, the fixture's colour settings),
// copied here whenever one of them changes. Records live in blocks of a pool
// in the order their nodes were made, so the per-frame walks over thousands
// of nodes read one record after another instead of chasing every node, its
// fixture and its profile.
//
// Every node owns one record for its whole life (acquire, release); the
// record's address never changes. Nodes live on the GUI thread, and so does
// the pool.
struct NodeFrame
{
    // The node's current colour.
    ZqColor colour;
    // The port the bytes go to; null when the node is not filed into one.
    QPointer<PowerSupplyPort> port;
    int address = 0;
    int curveType = 0;
    int onBoardCurveType = 1;
    ColorUtils::HuelockProfileID profile = static_cast<ColorUtils::HuelockProfileID>(-1);
    ColorUtils::IOModeID ioMode = ColorUtils::IO_RGB;
    quint8 channels = 3;
    quint8 bytesPerChannel = 1;
    quint8 nodeBytes = 3;
    bool huelock = false;
    // Single-channel layouts send the red level alone.
    bool singleChannel = false;
    // The map shows a colour given as such rather than the current colour.
    bool displaySet = true;
    // The channel bytes of the last commit; the node profile's bytes().
    unsigned char bytes[10] = {};

    static NodeFrame* acquire();
    static void release(NodeFrame* frame);

    // The start of every frame: opaque black.
    void reset() { colour.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB); displaySet = false; }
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
    // The current colour into the channel bytes.
    void convert();
    // The current colour into the channel bytes and those into the port's
    // buffer at the address; nothing without a port.
    void commit();
};
