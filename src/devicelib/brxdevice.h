#pragma once

#include "devicelib/usbdorvdevice.h"

#include <QString>
#include <QVariant>

namespace ZqDeviceLib {

// The USB show player as a supply. All of its work goes through the device
// library: every USB request becomes a device command, every usb_ result
// ends it, and the player's active effect is cached. Port work waits for an
// open link.
class BrxDevice : public USBDorvDevice
{
    Q_OBJECT
    Q_PROPERTY(QString os3_driver_version READ driverVersionString)
    Q_PROPERTY(QVariant usb_got_active_effect READ getCurrentEffect WRITE setCurrentEffect)

public:
    using Device::hardPropertyGet;
    // Every player found gets its own; proxies keep it.
    static constexpr quint64 PlaceholderSerialNumber = 0x00000000FD22FFFFull;

    explicit BrxDevice(QObject* parent = nullptr);
    ~BrxDevice() override;

    // Minor in the high byte, build in the low one.
    quint16 getFirmwareVersion() override;
    quint32 packedFirmwareVersion() override;

    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;
    QString firmwareVersionString() override;

public slots:
    bool supportsDirectFileTransfer() override;
    void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue) override;
    // The player has no property read of its own.
    virtual void hardPropertyGet(const QString& propertyName, QVariant& value);
};

} // namespace ZqDeviceLib
