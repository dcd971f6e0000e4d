#pragma once

#include "devicelib/usbdorvdevice.h"

#include <QString>
#include <QVariant>

namespace ZqDeviceLib {

// What the two show players share as supplies: the placeholder serial number
// a factory replaces for every player found, the versions discovery reported,
// the way port work is handed out, and how a result from the driver ends the
// device command it answers. A player's firmware travels packed as
// 0x00MMmmbb and reads "major.minor.build".
class PlayerDevice : public USBDorvDevice
{
    Q_OBJECT
    Q_PROPERTY(QString os3_driver_version READ driverVersionString)

public:
    // Proxies keep it.
    static constexpr quint64 PlaceholderSerialNumber = 0x00000000FD22FFFFull;

    ~PlayerDevice() override;
    using Device::hardPropertyGet;

    // All ones until discovery has said.
    void setFirmwareVersion(quint64 version);
    quint64 firmwareVersion() const;
    // Minor in the high byte, build in the low one.
    quint16 getFirmwareVersion() override;
    quint32 packedFirmwareVersion() override;
    QString firmwareVersionString() override;
    void setDriverVersion(const QString& version);
    QString driverVersionString() const;

public slots:
    // A player has no property read of its own.
    virtual void hardPropertyGet(const QString& propertyName, QVariant& value);

protected:
    PlayerDevice(QObject* parent, const QString& className, int usbCategory, quint8 specialIdentifier);

    // One result from the driver: ends the device command it answers
    // (failures too) and passes it on. allResults: every usb_ result ends its
    // command; otherwise only usb_connected does.
    void takePlayerResult(quint32 uid, const QString& propertyName, const QVariant& propertyValue,
                          bool allResults);

private:
    quint64 m_firmware = ~quint64(0);
    QString m_driverVersion;
    // An active effect set: the driver tells the name again right after, and
    // that report answers no read queued behind.
    bool m_setEffectEchoDue = false;
};

} // namespace ZqDeviceLib
