/*
 * Reports four channels in four bytes, so bytesPerChannel() gives 4 / 4 = 1.
 */
#pragma once

#include "nodeprofile.h"

// The 8-bit RGBA node layout.
class NodeProfileRGBA8 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBA8(int type, QObject* parent);

    int channelCount() const override { return 4; }
    int nodeBytes() const override { return 4; }
};
