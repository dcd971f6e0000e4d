#pragma once

#include "devicelib/usbdorvdevice.h"

#include <QString>
#include <QVariant>

namespace ZqDeviceLib {

// The third-generation show player as a supply. Through the device library it
// only connects, disconnects and takes port work (live frames, fixture
// programming); its files, tables and frames of its own travel over the
// player's packet link, which the player controller drives directly.
class Os3Device : public USBDorvDevice
{
    Q_OBJECT
    Q_PROPERTY(QString os3_driver_version READ driverVersionString)

public:
    using Device::hardPropertyGet;
    // Every player found gets its own; proxies keep it.
    static constexpr quint64 PlaceholderSerialNumber = 0x00000000FD22FFFFull;

    explicit Os3Device(QObject* parent = nullptr);
    ~Os3Device() override;

    // Minor in the high byte, build in the low one.
    quint16 getFirmwareVersion() override;
    quint32 packedFirmwareVersion() override;

    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;
    QString firmwareVersionString() override;

public slots:
    void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue) override;
    // The player has no property read of its own.
    virtual void hardPropertyGet(const QString& propertyName, QVariant& value);
};

} // namespace ZqDeviceLib
