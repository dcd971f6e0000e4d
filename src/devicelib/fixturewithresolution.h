#pragma once

#include "devicelib/zqdmxfixturedevice.h"

namespace ZqDeviceLib {

// Base of almost every serialised product: the pixel count and the bit
// resolution may be set. Its bit resolution starts unread, so its footprint
// is unknown until the fixture has reported it.
class FixtureWithResolution : public ZqDMXFixtureDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_pixel_count READ pixelCount WRITE setPixelCount)
    Q_PROPERTY(QVariant fixture_bit_resolution READ bitResolution WRITE setBitResolution)

public:
    explicit FixtureWithResolution(QObject* parent = nullptr);
    ~FixtureWithResolution() override;

    void setFootprintUnknown() override;
};

} // namespace ZqDeviceLib
