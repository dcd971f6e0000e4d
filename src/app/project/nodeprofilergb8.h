/*
 * Reports three channels in three bytes; createProfile() also uses it for unknown types.
 */
#pragma once

#include "nodeprofile.h"

// The 8-bit RGB node layout.
class NodeProfileRGB8 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileRGB8(int type, QObject* parent);

    int channelCount() const override { return 3; }
    int nodeBytes() const override { return 3; }
};
