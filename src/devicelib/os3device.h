#pragma once

#include "devicelib/playerdevice.h"

namespace ZqDeviceLib {

// The third-generation show player as a supply. Through the device library it
// only connects, disconnects and takes port work (live frames, fixture
// programming); its files, tables and frames of its own travel over the
// player's packet link, which the player controller drives directly.
class Os3Device : public PlayerDevice
{
    Q_OBJECT
public:
    explicit Os3Device(QObject* parent = nullptr);
    ~Os3Device() override;

    bool deviceSpecificDeviceCommandExecutor(ZqCommand* cmd) override;
    bool deviceSpecificPortCommandExecutor(quint8 portIndex, ZqCommand* cmd) override;

public slots:
    void handleDevicePropertyValue(quint32 uid, const QString& propertyName, const QVariant& propertyValue) override;
};

} // namespace ZqDeviceLib
