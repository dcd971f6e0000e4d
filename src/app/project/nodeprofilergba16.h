/*
 * Reports four channels in eight bytes, so bytesPerChannel() gives 8 / 4 = 2.
 */
#pragma once

#include "nodeprofile.h"

// The 16-bit RGBA node layout.
class NodeProfileRGBA16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBA16(int type, QObject* parent);

    int channelCount() const override { return 4; }
    int nodeBytes() const override { return 8; }
};
