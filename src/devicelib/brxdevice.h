#pragma once

#include "devicelib/playerdevice.h"

namespace ZqDeviceLib {

// The USB show player as a supply. All of its work goes through the device
// library: every USB request becomes a device command, every usb_ result
// ends it, and the player's active effect is cached. Port work waits for an
// open link.
class BrxDevice : public PlayerDevice
{
    Q_OBJECT
    Q_PROPERTY(QVariant usb_got_active_effect READ getCurrentEffect WRITE setCurrentEffect)

public:
    explicit BrxDevice(QObject* parent = nullptr);
    ~BrxDevice() override;

    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;

public slots:
    bool supportsDirectFileTransfer() override;
    void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue) override;
};

} // namespace ZqDeviceLib
