/*
 * Declares one QObject class per product, each adding named properties to what
 * FixtureWithResolution offers. The classes hold no data of their own: a property read or written
 * by name through Qt's meta-object system ends in an inherited getter or setter. The property
 * names are therefore what callers by name depend on, and renaming one breaks them without a
 * compile error. A property without WRITE is read-only, and Qt refuses to set it.
 */
#pragma once

#include "devicelib/fixturewithresolution.h"

namespace ZqDeviceLib {

// The serialised products. They differ only in which of their EEPROM settings
// the application may read and change: each declares exactly those as Qt
// properties, bound to the getters and setters of ZqDMXFixtureDevice. They
// are kept together so the product line can be compared at a glance.

class Umbrisk : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant umbrisk_temperature READ umbriskTemperature)
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant huelock_enabled READ huelockEnabled WRITE setHueLockEnabled)
public:
    // With a parent, Qt deletes the object together with that parent; with the default null, the
    // creator has to delete it. This applies to all the constructors here.
    explicit Umbrisk(QObject* parent = nullptr);
    ~Umbrisk() override;
};

// The three temperature properties are readings without a setter; the curve, the speed and the
// start-up colours can be changed.
class Ambrel : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant is_over_temperature READ isOverTemperature)
    Q_PROPERTY(QVariant was_over_temperature READ wasOverTemperature)
    Q_PROPERTY(QVariant current_temperature_celsius READ currentTemperatureCelsius)
    Q_PROPERTY(QVariant fixture_startup_red READ startupRed WRITE setStartupRed)
    Q_PROPERTY(QVariant fixture_startup_green READ startupGreen WRITE setStartupGreen)
    Q_PROPERTY(QVariant fixture_startup_blue READ startupBlue WRITE setStartupBlue)
public:
    explicit Ambrel(QObject* parent = nullptr);
    ~Ambrel() override;
};

// Property names and accessors do not always match: curve_type is served by dimmingCurve and
// ui_unlock_time by uiLockTime, so search for both when tracing a setting. Of the two channel
// counts, the one per pixel is read-only and the control mode's is writable.
class AmbrelZRT : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_num_chans_per_pixel READ numChannelsPerPixel)
    Q_PROPERTY(QVariant led_mode READ ledMode WRITE setLedMode)
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant ui_unlock_time READ uiLockTime WRITE setUiLockTime)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant fixed_red READ fixedRed WRITE setFixedRed)
    Q_PROPERTY(QVariant fixed_green READ fixedGreen WRITE setFixedGreen)
    Q_PROPERTY(QVariant fixed_blue READ fixedBlue WRITE setFixedBlue)
    Q_PROPERTY(QVariant fixed_amber READ fixedAmber WRITE setFixedAmber)
    Q_PROPERTY(QVariant fixed_white READ fixedWhite WRITE setFixedWhite)
    Q_PROPERTY(QVariant control_mode_num_channels READ controlModeChannelNum WRITE setControlModeChannelNum)
public:
    explicit AmbrelZRT(QObject* parent = nullptr);
    ~AmbrelZRT() override;
};

// The start-up colour is three separate properties, so changing it fully takes three writes.
class Ondrix : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_startup_red READ startupRed WRITE setStartupRed)
    Q_PROPERTY(QVariant fixture_startup_green READ startupGreen WRITE setStartupGreen)
    Q_PROPERTY(QVariant fixture_startup_blue READ startupBlue WRITE setStartupBlue)
public:
    explicit Ondrix(QObject* parent = nullptr);
    ~Ondrix() override;
};

// Adds a single read-only property, so whatever is writable on this class comes from its bases.
class Lirrane : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant is_over_temperature READ isOverTemperature)
public:
    explicit Lirrane(QObject* parent = nullptr);
    ~Lirrane() override;
};

// Also the base of WyraSheen, so a property added, renamed or removed here changes that class as
// well.
class Tesmor : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant control_mode_num_channels READ controlModeChannelNum WRITE setControlModeChannelNum)
    Q_PROPERTY(QVariant fixture_startup_red READ startupRed WRITE setStartupRed)
    Q_PROPERTY(QVariant fixture_startup_green READ startupGreen WRITE setStartupGreen)
    Q_PROPERTY(QVariant fixture_startup_blue READ startupBlue WRITE setStartupBlue)
public:
    explicit Tesmor(QObject* parent = nullptr);
    ~Tesmor() override;
};

// Declares the same single property as WyraSpan and MultiChannelSpan. The three share no base that
// declares it here, so a change to its name or accessors has to be made in each.
class Parvane : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant multi_channel_enabled READ multiChannelEnabled WRITE setMultiChannelEnabled)
public:
    explicit Parvane(QObject* parent = nullptr);
    ~Parvane() override;
};

// Here temperature_mode is a writable setting, unlike the read-only temperature values of Umbrisk
// and Ambrel.
class WyraFlareG3 : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant temperature_mode READ temperatureMode WRITE setTemperatureMode)
public:
    explicit WyraFlareG3(QObject* parent = nullptr);
    ~WyraFlareG3() override;
};

// Has the temperature mode of WyraFlareG3 but does not declare the curve and speed properties.
class WyraNiche : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant temperature_mode READ temperatureMode WRITE setTemperatureMode)
public:
    explicit WyraNiche(QObject* parent = nullptr);
    ~WyraNiche() override;
};

// Inherits Tesmor's six properties and adds a seventh. A qobject_cast to Tesmor succeeds on it, so
// code that tells the two apart must test for WyraSheen first.
class WyraSheen : public Tesmor
{
    Q_OBJECT
    Q_PROPERTY(QVariant temperature_mode READ temperatureMode WRITE setTemperatureMode)
public:
    explicit WyraSheen(QObject* parent = nullptr);
    ~WyraSheen() override;
};

class WyraSpan : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant multi_channel_enabled READ multiChannelEnabled WRITE setMultiChannelEnabled)
public:
    explicit WyraSpan(QObject* parent = nullptr);
    ~WyraSpan() override;
};

// Matches WyraSpan property for property, yet neither derives from the other, so a cast from one
// to the other gives null.
class MultiChannelSpan : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant multi_channel_enabled READ multiChannelEnabled WRITE setMultiChannelEnabled)
public:
    explicit MultiChannelSpan(QObject* parent = nullptr);
    ~MultiChannelSpan() override;
};

// Repeats Tesmor's six properties and adds warm and cool white start-up levels. It does not derive
// from Tesmor, so a cast to Tesmor fails and a change to Tesmor's list has to be repeated here if
// both are to stay alike.
class Cirrel : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant curve_type READ dimmingCurve WRITE setDimmingCurve)
    Q_PROPERTY(QVariant led_speed READ ledSpeed WRITE setLedSpeed)
    Q_PROPERTY(QVariant control_mode_num_channels READ controlModeChannelNum WRITE setControlModeChannelNum)
    Q_PROPERTY(QVariant fixture_startup_red READ startupRed WRITE setStartupRed)
    Q_PROPERTY(QVariant fixture_startup_green READ startupGreen WRITE setStartupGreen)
    Q_PROPERTY(QVariant fixture_startup_blue READ startupBlue WRITE setStartupBlue)
    Q_PROPERTY(QVariant fixture_startup_warm_white READ startupWarmWhite WRITE setStartupWarmWhite)
    Q_PROPERTY(QVariant fixture_startup_cool_white READ startupCoolWhite WRITE setStartupCoolWhite)
public:
    explicit Cirrel(QObject* parent = nullptr);
    ~Cirrel() override;
};

// Both settings are writable, and no other class here declares them.
class ZeltFixture : public FixtureWithResolution
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_constant_power READ constantPower WRITE setConstantPower)
    Q_PROPERTY(QVariant fixture_live_scan READ liveScan WRITE setLiveScan)
public:
    explicit ZeltFixture(QObject* parent = nullptr);
    ~ZeltFixture() override;
};

} // namespace ZqDeviceLib
