#pragma once

#include "nodeprofile.h"

// The 16-bit single channel node layout.
class NodeProfileSingleChannel16 : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileSingleChannel16(int type, QObject* parent);

    int channelCount() const override { return 1; }
    int nodeBytes() const override { return 2; }
};
