#pragma once

#include "devicelib/zqdmxfixturedevice.h"

namespace ZqDeviceLib {

// A fixture of the Sheen family as first found: no bit-resolution setting.
// Firmware 3 and later has one, so as soon as the fixture reports such a
// version it asks (once) to be replaced by a SheenWithResolution under the
// same uid. Special identifier 4 marks it replaceable, 5 replaced.
class Sheen : public ZqDMXFixtureDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant fixture_pixel_count READ pixelCount)
    Q_PROPERTY(QVariant is_over_temperature READ isOverTemperature)
    Q_PROPERTY(QVariant was_over_temperature READ wasOverTemperature)
    Q_PROPERTY(QVariant current_temperature_celsius READ currentTemperatureCelsius)

public:
    static constexpr quint8 Replaceable = 4;
    static constexpr quint8 Replaced = 5;

    explicit Sheen(QObject* parent = nullptr);
    ~Sheen() override;

public slots:
    // Watches the object's own reports for its firmware version.
    void handleDevicePropertyValue(Device::Category dc, quint32 uid, const QString& propertyName,
                                   const QVariant& value);
};

} // namespace ZqDeviceLib
