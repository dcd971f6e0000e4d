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
    // One level only: the red component, through the output curve; no colour
    // matching, so profile, IO mode and huelock play no part.
    void updateBuffer(ZqColor& output, const ZqColor& colour, ColorUtils::HuelockProfileID profile, int ioMode,
                      bool huelock) override;

protected:
    bool singleChannel() const override { return true; }
};
