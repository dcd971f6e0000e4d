/*
 * Sets up a node of a single byte: one channel named Red, 1 × 1, the sizes row 5 of kTypes also
 * states.
 */
#include "nodeprofilesinglechannel.h"

#include "zqcolor/zqcolor.h"

NodeProfileSingleChannel::NodeProfileSingleChannel(int type, QObject* parent) : NodeProfile(type, parent)
{
    static const Layout layout({QStringLiteral("Red")}, 1);
    useLayout(layout);
}

void NodeProfileSingleChannel::updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID, int, bool)
{
    ColorUtils::updateColor(output, colour);
    singleChannelBytes(output, 1, curveType(), bytes());
}
