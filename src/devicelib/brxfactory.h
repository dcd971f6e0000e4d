#pragma once

#include "devicelib/playerfactory.h"

namespace ZqDeviceLib {

// Finds USB show players and makes a BrxDevice, with port 0, for each. A
// re-found player keeps its link across passes.
class BrxFactory : public PlayerFactory
{
    Q_OBJECT
public:
    explicit BrxFactory(QObject* parent = nullptr);
    ~BrxFactory() override;

signals:
    void fileTransferProgress(quint32 percentage);

protected:
    PlayerDevice* newDevice() override;
    DriverThread* newDriver(quint64 serialNumber, QObject* creator) override;
    QObject* driverCreator(PlayerDevice* device) const override;
    void connectDriver(DriverThread* driver) override;
};

} // namespace ZqDeviceLib
