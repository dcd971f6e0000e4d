/*
 * Reports four channels in eight bytes, the same sizes as 16-bit RGBA.
 */
#pragma once

#include "nodeprofile.h"

// The 16-bit RGBW node layout.
class NodeProfileRGBW16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBW16(int type, QObject* parent);

    int channelCount() const override { return 4; }
    int nodeBytes() const override { return 8; }
};
