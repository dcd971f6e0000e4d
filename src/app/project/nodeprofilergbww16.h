/*
 * Reports five channels in ten bytes, the same sizes as 16-bit RGBAW, filling kMaxNodeBytes.
 */
#pragma once

#include "nodeprofile.h"

// The 16-bit RGBWW node layout.
class NodeProfileRGBWW16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBWW16(int type, QObject* parent);

    int channelCount() const override { return 5; }
    int nodeBytes() const override { return 10; }
};
