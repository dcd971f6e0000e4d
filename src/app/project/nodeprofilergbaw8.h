/*
 * Reports five channels in five bytes, so bytesPerChannel() gives 5 / 5 = 1.
 */
#pragma once

#include "nodeprofile.h"

// The 8-bit RGBAW node layout.
class NodeProfileRGBAW8 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBAW8(int type, QObject* parent);

    int channelCount() const override { return 5; }
    int nodeBytes() const override { return 5; }
};
