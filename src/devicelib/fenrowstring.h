/*
 * Publishes the settings of a pixel string to Qt's property system: its layout, built-in effects,
 * fan, display and colour mode. The class declares no storage or accessors of its own; the getters
 * and setters named here are inherited through HybridString, so renaming one there breaks the code
 * moc generates from this table. Callers that use the meta-object find a setting by its name as
 * text, which makes the property names part of the interface. The channel count per pixel and the
 * segment size have no WRITE, so setting them by name fails. FenrowNewFwString inherits the whole
 * table and adds to it.
 */
#pragma once

#include "devicelib/hybridstring.h"

namespace ZqDeviceLib {

// A Fenrow string: its controller runs fixed colours, washes and rainbows on
// its own and takes DMX in a colour mode of three or five channels, 8 or 16
// bits. The channel layout follows the colour mode the controller reports.
class FenrowString : public HybridString
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_num_chans_per_pixel READ numChannelsPerPixel)
    Q_PROPERTY(QVariant fixture_dmx_offset READ firstPixelDMXOffset WRITE setFirstPixelDMXOffset)
    Q_PROPERTY(QVariant fixture_pixel_count READ pixelCount WRITE setPixelCount)
    Q_PROPERTY(QVariant dorv_fixed_red READ getDorvFixedRed WRITE setDorvFixedRed)
    Q_PROPERTY(QVariant dorv_fixed_green READ getDorvFixedGreen WRITE setDorvFixedGreen)
    Q_PROPERTY(QVariant dorv_fixed_blue READ getDorvFixedBlue WRITE setDorvFixedBlue)
    Q_PROPERTY(QVariant dorv_fixed_amber READ getDorvFixedAmber WRITE setDorvFixedAmber)
    Q_PROPERTY(QVariant dorv_fixed_white READ getDorvFixedWhite WRITE setDorvFixedWhite)
    Q_PROPERTY(QVariant dorv_wash_speed READ getDorvWashSpeed WRITE setDorvWashSpeed)
    Q_PROPERTY(QVariant dorv_wash_direction READ getDorvWashDirection WRITE setDorvWashDirection)
    Q_PROPERTY(QVariant dorv_wash_saturation READ getDorvWashSaturation WRITE setDorvWashSaturation)
    Q_PROPERTY(QVariant dorv_rainbow_speed READ getDorvRainbowSpeed WRITE setDorvRainbowSpeed)
    Q_PROPERTY(QVariant dorv_rainbow_direction READ getDorvRainbowDirection WRITE setDorvRainbowDirection)
    Q_PROPERTY(QVariant dorv_rainbow_saturation READ getDorvRainbowSaturation WRITE setDorvRainbowSaturation)
    Q_PROPERTY(QVariant dorv_rainbow_width READ getDorvRainbowWidth WRITE setDorvRainbowWidth)
    Q_PROPERTY(QVariant dorv_wash_brightness READ getDorvWashBrightness WRITE setDorvWashBrightness)
    Q_PROPERTY(QVariant dorv_rainbow_brightness READ getDorvRainbowBrightness WRITE setDorvRainbowBrightness)
    Q_PROPERTY(QVariant dorv_input_mode READ getDorvInputMode WRITE setDorvInputMode)
    Q_PROPERTY(QVariant dorv_effect READ getDorvEffect WRITE setDorvEffect)
    Q_PROPERTY(QVariant dorv_fan_speed READ getDorvFanSpeed WRITE setDorvFanSpeed)
    Q_PROPERTY(QVariant dorv_fan_mode READ getDorvFanMode WRITE setDorvFanMode)
    Q_PROPERTY(QVariant dorv_segment_size READ getDorvSegmentSize)
    Q_PROPERTY(QVariant dorv_segment_orientation READ getDorvSegmentOrientation WRITE setDorvSegmentOrientation)
    Q_PROPERTY(QVariant dorv_display_orientation READ getDorvDisplayOrientation WRITE setDorvDisplayOrientation)
    Q_PROPERTY(QVariant dorv_display_timeout READ getDorvDisplayTimeout WRITE setDorvDisplayTimeout)
    Q_PROPERTY(QVariant dorv_fade_speed READ getDorvFadeSpeed WRITE setDorvFadeSpeed)
    Q_PROPERTY(QVariant dorv_dimming_curve READ getDorvDimmingCurve WRITE setDorvDimmingCurve)
    Q_PROPERTY(QVariant dorv_color_mode READ getDorvColorMode WRITE setDorvColorMode)
    Q_PROPERTY(QVariant dorv_segments_per_pixel READ getDorvSegmentsPerPixel WRITE setDorvSegmentsPerPixel)

public:
    // Runs before the body of FenrowNewFwString's constructor, which then replaces the object name
    // and sets the same display name again. Only the category and names are set here; pixel count,
    // channel count and DMX offset stay as the HybridString constructor left them.
    explicit FenrowString(QObject* parent = nullptr);
    ~FenrowString() override;
};

} // namespace ZqDeviceLib
