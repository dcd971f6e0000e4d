#pragma once

#include "devicelib/hybridstring.h"

namespace ZqDeviceLib {

// A trim string: a pixel string on its own small controller, three 8-bit
// channels a pixel. Its DMX offset is set in pixels ("trim_dmx_offset"); the
// start address follows from the controller's answer.
class TrimString : public HybridString
{
    Q_OBJECT
    Q_PROPERTY(QVariant trim_dmx_offset READ trimDMXOffset WRITE setTrimDmxOffset)
    Q_PROPERTY(QVariant fixture_pixel_count READ pixelCount WRITE setPixelCount)
    Q_PROPERTY(QVariant fixture_pixel_resolution READ pixelResolution WRITE setPixelResolution)

public:
    explicit TrimString(QObject* parent = nullptr);
    ~TrimString() override;

protected:
    // Three channels of 8 bits, set without announcing anything.
    void setTrimChannelDefaults();
};

} // namespace ZqDeviceLib
