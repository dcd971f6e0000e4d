#pragma once

#include "nodeprofile.h"

// The 8-bit single channel node layout.
class NodeProfileSingleChannel : public NodeProfile
{
    Q_OBJECT
public:
    NodeProfileSingleChannel(int type, QObject* parent);

    int channelCount() const override { return 1; }
    int nodeBytes() const override { return 1; }
};
