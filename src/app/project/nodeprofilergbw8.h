/*
 * Reports four channels in four bytes, the same sizes as 8-bit RGBA.
 */
#pragma once

#include "nodeprofile.h"

// The 8-bit RGBW node layout.
class NodeProfileRGBW8 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBW8(int type, QObject* parent);

    int channelCount() const override { return 4; }
    int nodeBytes() const override { return 4; }
};
