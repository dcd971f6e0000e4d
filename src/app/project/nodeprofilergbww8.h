/*
 * Reports five channels in five bytes, the same sizes as 8-bit RGBAW.
 */
#pragma once

#include "nodeprofile.h"

// The 8-bit RGBWW node layout.
class NodeProfileRGBWW8 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBWW8(int type, QObject* parent);

    int channelCount() const override { return 5; }
    int nodeBytes() const override { return 5; }
};
