#pragma once

#include "devicelib/sheen.h"

namespace ZqDeviceLib {

// A Sheen whose firmware has a bit-resolution setting. It replaces the Sheen
// it is made from, which becomes its parent and carries its reports on. It
// has no footprint until its bit resolution is known; from then on it counts
// three channels per pixel.
class SheenWithResolution : public Sheen
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_bit_resolution READ bitResolution WRITE setBitResolution)

public:
    explicit SheenWithResolution(Sheen* sheen);
    ~SheenWithResolution() override;

    void updateFootPrint() override;
    void setFootprintUnknown() override;
};

} // namespace ZqDeviceLib
