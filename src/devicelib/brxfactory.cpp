/*
 * Supplies the USB player's devices and drivers to the shared factory code, and passes drivers'
 * transfer progress on as the factory's own signal.
 */
#include "brxfactory.h"

#include "devicelib/brxdevice.h"
#include "devicelib/brxdriverthread.h"

namespace ZqDeviceLib {

BrxFactory::BrxFactory(QObject* parent)
    : PlayerFactory(parent, {QStringLiteral("BrxFactory"), DeviceFactory::BrxFactory, QStringLiteral("Brx"),
                             QStringLiteral("Brisel"), QStringLiteral("Discovering Brisel devices."), 1, false})
{
    // Never given a serial number, so it keeps NoSerialNumber, which marks the discovering driver.
    setDiscoveryDriver(new BrxDriverThread(this));
}

BrxFactory::~BrxFactory() = default;

PlayerDevice* BrxFactory::newDevice() { return new BrxDevice(this); }

DriverThread* BrxFactory::newDriver(quint64 serialNumber, QObject* creator)
{
    auto* driver = new BrxDriverThread(creator);
    driver->associateWithSN(serialNumber);
    return driver;
}

QObject* BrxFactory::driverCreator(PlayerDevice*) const { return nullptr; }

void BrxFactory::connectDriver(DriverThread* driver)
{
    // Matched by text at run time, so the spelling must stay quint32 as declared; drivers lacking
    // the signal are skipped.
    if (driver->metaObject()->indexOfSignal("fileTransferProgress(quint32)") >= 0)
        connect(driver, SIGNAL(fileTransferProgress(quint32)), this, SIGNAL(fileTransferProgress(quint32)));
}

} // namespace ZqDeviceLib
