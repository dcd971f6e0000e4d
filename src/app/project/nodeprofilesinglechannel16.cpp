#include "nodeprofilesinglechannel16.h"

#include "zqcolor/zqcolor.h"

NodeProfileSingleChannel16::NodeProfileSingleChannel16(int type, QObject* parent) : NodeProfile(type, parent)
{
    addChannels({QStringLiteral("Red")}, 2);
}

void NodeProfileSingleChannel16::updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID, int, bool)
{
    ColorUtils::updateColor(output, colour);
    singleChannelBytes(output, 2, curveType(), bytes());
}
