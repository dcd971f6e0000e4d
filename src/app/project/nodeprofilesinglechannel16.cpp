/*
 * Sets up a node with one two-byte channel; updateBuffer() brings output up to date first, because
 * the level sent is taken from output.
 */
#include "nodeprofilesinglechannel16.h"

#include "zqcolor/zqcolor.h"

NodeProfileSingleChannel16::NodeProfileSingleChannel16(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red")}, 2);
    useLayout(layout);
}

void NodeProfileSingleChannel16::updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID, int, bool)
{
    ColorUtils::updateColor(output, colour);
    singleChannelBytes(output, 2, curveType(), bytes());
}
