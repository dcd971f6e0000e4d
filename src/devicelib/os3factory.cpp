/*
 * Makes the Os3 player's devices and drivers: one driver without a serial number does the
 * discovering, and newDriver binds each further one to a single player.
 */
#include "os3factory.h"

#include "devicelib/os3device.h"
#include "devicelib/os3driverthread.h"

namespace ZqDeviceLib {

Os3Factory::Os3Factory(QObject* parent)
    : PlayerFactory(parent, {QStringLiteral("Os3Factory"), DeviceFactory::Os3Factory, QStringLiteral("Os3"),
                             QStringLiteral("Ostrel3"), QStringLiteral("Discovering Ostrel3 devices."), 2, true})
{
    // Its log lines reach the factory's; it serves no player.
    setDiscoveryDriver(new Os3DriverThread(this));
}

Os3Factory::~Os3Factory() = default;

PlayerDevice* Os3Factory::newDevice() { return new Os3Device(this); }

DriverThread* Os3Factory::newDriver(quint64 serialNumber, QObject* creator)
{
    auto* driver = new Os3DriverThread(creator);
    // Left out, the driver would keep NoSerialNumber and answer connects without opening a player.
    driver->associateWithSN(serialNumber);
    return driver;
}

QObject* Os3Factory::driverCreator(PlayerDevice* device) const { return device; }

} // namespace ZqDeviceLib
