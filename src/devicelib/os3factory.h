#pragma once

#include "devicelib/playerfactory.h"

namespace ZqDeviceLib {

// Finds third-generation show players and makes an Os3Device, with ports 0
// and 1, for each. A discovery pass closes the links of the players it is
// about to look for.
class Os3Factory : public PlayerFactory
{
    Q_OBJECT
public:
    explicit Os3Factory(QObject* parent = nullptr);
    ~Os3Factory() override;

protected:
    PlayerDevice* newDevice() override;
    DriverThread* newDriver(quint64 serialNumber, QObject* creator) override;
    QObject* driverCreator(PlayerDevice* device) const override;
};

} // namespace ZqDeviceLib
