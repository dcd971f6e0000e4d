/*
 * Finds players on USB through one discovery driver and keeps a device object for every serial
 * number that answers. A pass begins in discoverDevices(), which marks the known players
 * undiscovered and sends a command; the answers arrive in handleDiscoveredDevice(), which either
 * marks a known player found again or builds, wires and announces a new one. Found players and
 * proxies both go through populateLookupTables(), which files them by uid and by serial number and
 * emits the creation signal. The serial number table is the shared state: re-finding, the start of
 * a pass and the spread of a new latest firmware version all work from it.
 */
#include "playerfactory.h"

#include "devicelib/driverthread.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/playerdevice.h"
#include "devicelib/zqcommand.h"

namespace ZqDeviceLib {

namespace {

// Serial numbers a player never has: an unread or unprogrammed chip.
bool meansNoSerialNumber(quint64 sn)
{
    return sn == 0 || sn == ~quint64(0) || sn == 0xFFFFFFFFull;
}

// Connects a driver's signal to receiver's member when the driver declares it.
void connectIfDeclared(DriverThread* driver, const char* signal, QObject* receiver, const char* member)
{
    // SIGNAL() puts a code digit before the signature, so signal + 1 skips it:
    // "2endLastCommand(int)" is looked up as "endLastCommand(int)". Without a match nothing is
    // connected.
    if (driver->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(signal + 1).constData()) >= 0)
        QObject::connect(driver, signal, receiver, member);
}

} // namespace

// The kind is copied, so a caller may pass a temporary. Virtual functions do not reach the
// concrete factory from here, so its own constructor has to supply the discovery driver.
PlayerFactory::PlayerFactory(QObject* parent, const Kind& kind) : DorvFactory(parent), m_kind(kind)
{
    setObjectName(kind.objectName);
    setFactoryType(kind.type);
    logLine(LOG_INFO, QStringLiteral("Creating %1 thread...").arg(kind.shortName));
}

PlayerFactory::~PlayerFactory()
{
    // The players (children) stop their own drivers as they go.
    if (DriverThread* discovery = m_discovery) {
        // Cleared before the stop, so discoveryDriver() already returns null while shutdown()
        // runs.
        m_discovery = nullptr;
        discovery->shutdown();
    }
}

void PlayerFactory::setDiscoveryDriver(DriverThread* driver)
{
    // Meant to be called once: the destructor shuts down just the driver stored last.
    m_discovery = driver;
    connect(this, &DeviceFactory::sendCommand, driver, &DriverThread::receiveCommand);
    connectIfDeclared(driver, SIGNAL(discoveredDevice(quint64,quint64,QString)), this,
                      SLOT(handleDiscoveredDevice(quint64,quint64,QString)));
    logLine(LOG_INFO, QStringLiteral("Ready."));
}

DriverThread* PlayerFactory::discoveryDriver() const { return m_discovery; }

// Affects players found from now on; those already made keep their drivers.
void PlayerFactory::setDriverMaker(DriverMaker maker) { m_maker = std::move(maker); }

PlayerDevice* PlayerFactory::deviceBySerialNumber(quint64 serialNumber) const
{
    return m_bySerialNumber.value(serialNumber, nullptr);
}

void PlayerFactory::connectDriver(DriverThread*) {}

void PlayerFactory::discoverDevices()
{
    for (PlayerDevice* device : std::as_const(m_bySerialNumber)) {
        if (device->isProxy())
            continue;
        // A player that does not answer this pass simply keeps this false mark; its table entry
        // stays.
        device->setDiscovered(false);
        if (m_kind.disconnectOnPass)
            device->usbDisconnect(true);
    }
    currentlyDiscovered().clear();
    logLine(LOG_INFO, m_kind.discoveryText);
    // The discovery driver only reads the request; the factory keeps it until
    // it goes itself, after that driver has stopped.
    auto* cmd = new ZqCommand(this);
    cmd->setCommand(ASYNCCMD::DiscoverDevices);
    emit sendCommand(cmd);
}

void PlayerFactory::handleDiscoveredDevice(quint64 sn, quint64 fw, QString driverText)
{
    // Sixteen upper-case hex digits, zero-padded: 0xFD22FFFF is logged as 00000000FD22FFFF.
    const QString snText = QStringLiteral("%1").arg(sn, 16, 16, QLatin1Char('0')).toUpper();
    logLine(LOG_FINE_TRACE, QStringLiteral("%1 response from SN[%2].").arg(m_kind.shortName, snText));
    // Checked before the lookup, since all unprogrammed players would otherwise share one table
    // entry.
    if (meansNoSerialNumber(sn)) {
        logLine(LOG_SEVERE, QStringLiteral("Player without a serial number SN[%1] ignored.").arg(snText));
        return;
    }

    if (PlayerDevice* known = m_bySerialNumber.value(sn, nullptr)) {
        // Re-found: it keeps its driver, its link and its versions.
        currentlyDiscovered().append(known->uid());
        known->setDiscovered(true);
        emit alreadyExists(known->uid(), Device::Category::Dorv, known->name());
        return;
    }

    PlayerDevice* device = newDevice();
    discoveredDevices().append(device->uid());
    currentlyDiscovered().append(device->uid());

    // Keeps the setters below quiet while the device is half built; the factory announces it
    // afterwards from populateLookupTables().
    const bool wasBlocked = device->blockSignals(true);
    device->setSerialNumber(sn);
    const quint16 productType = ProductTypeUtilities::productTypeFromSN(sn);
    device->setProductType(productType);
    device->setFirmwareVersion(fw);
    device->setDiscovered(true);
    device->setDriverVersion(driverText);

    QObject* creator = driverCreator(device);
    DriverThread* driver = m_maker ? m_maker(sn, creator) : newDriver(sn, creator);
    // A fault travels two ways: relayed as the factory's own signal, and handled by the device.
    connectIfDeclared(driver, SIGNAL(dorvDeviceFault(quint32,quint32)), this, SIGNAL(dorvDeviceFault(quint32,quint32)));
    connectIfDeclared(driver, SIGNAL(endLastCommand(int)), device, SLOT(handleEndLastCommand(int)));
    connectIfDeclared(driver, SIGNAL(dorvDeviceFault(quint32,quint32)), device,
                      SLOT(handleDorvDeviceFault(quint32,quint32)));
    connectDriver(driver);
    // Handed over after the connections above, so they are already in place when the device
    // receives its driver.
    device->setDriverThread(driver);

    device->setName(m_kind.productName);
    device->setImagePath(ProductTypeUtilities::productImageFromType(productType));
    device->setProductURL(ProductTypeUtilities::productURLFromType(productType));
    device->blockSignals(wasBlocked);

    populateLookupTables(device);
    for (int i = 0; i < m_kind.portCount; ++i)
        device->addPort(Port::PortTypeUsbPlayer, quint8(i));
    // The stored version is 0.0.0 until setLatestFirmwareVerison() has been called.
    device->setLatestOstrelFirmwareVersion(m_latestMajor, m_latestMinor, m_latestBuild);
    device->getHasLatestFirmware();
}

void PlayerFactory::createProxyDevice(const QVariant&)
{
    // No serial number is set, so the proxy is filed under the placeholder.
    PlayerDevice* device = newDevice();
    proxyDevices().append(device->uid());
    const bool wasBlocked = device->blockSignals(true);
    device->setDriverThread(nullptr);
    device->setName(m_kind.productName);
    device->blockSignals(wasBlocked);
    device->setDiscovered(true);
    populateLookupTables(device);
    for (int i = 0; i < m_kind.portCount; ++i)
        device->addPort(Port::PortTypeUsbPlayer, quint8(i));
}

void PlayerFactory::populateLookupTables(Device* device)
{
    auto* player = qobject_cast<PlayerDevice*>(device);
    Q_ASSERT_X(player, "PlayerFactory::populateLookupTables", "a player");
    deviceTable().insert(player->uid(), player);
    // The serial number must be set before this point because it is the key; inserting an equal
    // key replaces the earlier entry here, while the uid table keeps both devices.
    m_bySerialNumber.insert(player->serialNumber(), player);
    logLine(LOG_INFO, QStringLiteral("New %1 Dorv UID[%2] SN[%3].")
                          .arg(m_kind.shortName)
                          .arg(player->uid())
                          .arg(player->serialNumberString(false)));
    emit createdDorvDevice(player->uid(), Device::Category::Dorv, player->name());
}

void PlayerFactory::setLatestFirmwareVerison(uint major, uint minor, uint build)
{
    // Each part has to fit 0 to 255, as the cast keeps the low byte: 256 would be stored as 0.
    m_latestMajor = quint8(major);
    m_latestMinor = quint8(minor);
    m_latestBuild = quint8(build);
    for (PlayerDevice* device : std::as_const(m_bySerialNumber)) {
        device->setLatestOstrelFirmwareVersion(m_latestMajor, m_latestMinor, m_latestBuild);
        device->getHasLatestFirmware();
    }
}

} // namespace ZqDeviceLib
