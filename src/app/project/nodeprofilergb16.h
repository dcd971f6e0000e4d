/*
 * Reports three channels in six bytes, so bytesPerChannel() gives 6 / 3 = 2.
 */
#pragma once

#include "nodeprofile.h"

// The 16-bit RGB node layout.
class NodeProfileRGB16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGB16(int type, QObject* parent);

    int channelCount() const override { return 3; }
    int nodeBytes() const override { return 6; }
};
