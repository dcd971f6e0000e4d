/*
 * Reports five channels in ten bytes, which fills kMaxNodeBytes to the last byte.
 */
#pragma once

#include "nodeprofile.h"

// The 16-bit RGBAW node layout.
class NodeProfileRGBAW16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGBAW16(int type, QObject* parent);

    int channelCount() const override { return 5; }
    int nodeBytes() const override { return 10; }
};
