/*
 * Sorts each call by device uid: the uid is looked up in the supply module's list, then in the
 * fixture module's, and the matching module does the work. Answers mostly come back as module
 * signals, which are connected once at construction, partly between the two modules and partly on
 * to this object's own signals. The state held here is small: the instance pointer, a timer that
 * follows blind property writes, the transfer objects set from outside and a bounded record of
 * sent frames. Both modules must exist before they are wired, and they are deleted before the rest
 * of the object goes.
 */
#include "devicelib2.h"

#include "devicelib/dorvmodule.h"
#include "devicelib/filetransferobjectfactory.h"
#include "devicelib/fixturedevice.h"
#include "devicelib/fixturemodule.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/vexnetdorvdevice.h"
#include "devicelib/zqdmxfixturedevice.h"
#include "logger/logger.h"
#include "zqcommon/timer.h"

#include <QCoreApplication>

namespace ZqDeviceLib {

namespace {

// Null means that the next call to instance() builds a new object. The destructor clears it as
// well as destroyInstance(), so it does not outlive the object whichever way that is deleted.
DeviceLib2* g_instance = nullptr;

// Kept so a long live-play session cannot grow the record without bound.
constexpr int kMaxSentFramesKept = 4096;
// Time from a blind property write in setDeviceProperty() to the call of clearQueueResetDevices().
// Each further blind write starts the timer again with this value.
constexpr int kQueueResetMs = 100;
// Ports are numbered 0 to 15. This bounds both the ports addNetworkSupply() makes and the ports
// looked at when a frame for all ports is recorded.
constexpr int kMaxPorts = 16;
// The serial number of the placeholder supply of fixtures added without one.
constexpr quint64 kPlaceholderSupplySN = 0xFFFF;
// Stands for "none" in several places: an orphan's supply uid, the answer of getFixtureUIDforSN()
// when nothing fits, and the universe argument of the frames setColor() sends. It equals the
// default dorvUID of createProxyDevice() in the header, so the two must change together.
constexpr quint32 kNoSupply = 0xFFFFFFFF;
// The highest value a quint8 can hold, so a single port can be at most 254. It also equals the
// default portIndex of createProxyDevice().
constexpr quint8 kNoPort = 255;
// The widest channel number the colour fill counts to.
constexpr int kMaxChannel = 65535;

// The product types a proxy request makes a supply for (the supply module
// decides which it can make).
bool isProxySupplyType(quint16 t)
{
    // createProxyDevice() asks this before it asks for fixture types, so a type added here is made
    // as a supply even if the fixture module would accept it too.
    switch (t) {
    case 0x20: case 0x21: case 0x2D: case 0x2E: case 0x30: case 0x31: case 0x35: case 0x39: case 0x3A:
    case 0x49: case 0x4E: case 0x4F: case 0x60: case 0x62: case 0x63: case 0x64: case 0x65: case 0x66:
    case 0x6A: case 0x6B: case 0x6C: case 0x6D: case 0x6E: case 0x6F: case 0x75: case 0x89: case 0x454E:
    case 0x7F00: case 0xFD22: case 0xFFFF:
        return true;
    default:
        return false;
    }
}

// Qt runs this while the application object is being destroyed. If the instance is already gone
// the pointer is null, and deleting null does nothing.
void destroyInstance()
{
    // Stops the driver threads while the application still stands.
    delete g_instance;
    g_instance = nullptr;
}

} // namespace

DeviceLib2* DeviceLib2::instance()
{
    // There is no lock around this test, so the first call must not be made from two threads at
    // once. The thread that makes it becomes the thread the object lives on.
    if (!g_instance) {
        g_instance = new DeviceLib2;
        // Registered once for each object built. If an instance is deleted early and another is
        // made, the routine runs twice at exit, and the second run finds a null pointer.
        qAddPostRoutine(destroyInstance);
    }
    return g_instance;
}

DeviceLib2::DeviceLib2()
{
    // The name comes first because logLine() sends objectName() along as the source of each line,
    // including the first one below.
    setObjectName(QStringLiteral("DeviceLib %1").arg(getVersionString()));

    Logger* logger = Logger::instance(this);
    // This must stand before the first logLine(): that only emits the log signal, and a signal
    // emitted before it is connected reaches nobody.
    connect(this, &DeviceLib2::log, logger, &Logger::log);
    logLine(LOG_INFO, QStringLiteral("Initting Logger Module..."));
    logger->setLogLevel(LOG_FINEST_TRACE);
    logger->setLogLength(1000);

    logLine(LOG_INFO, QStringLiteral("Initting Dorv Module..."));
    m_dorvModule = new DorvModule(this);
    // Signal to signal: the progress reports pass through unchanged, so listeners need to know
    // only this object and not the module.
    connect(m_dorvModule, &DorvModule::updateFirmwareProgress, this, &DeviceLib2::updateFirmwareProgress);
    connect(m_dorvModule, &DorvModule::fileTransferProgress, this, &DeviceLib2::fileTransferProgress);

    logLine(LOG_INFO, QStringLiteral("Initting Fixture Module..."));
    m_fixtureModule = new FixtureModule(this);
    m_transferFactory = new FileTransferObjectFactory(this);
    // Last, because wiring uses both module pointers; a connection from a null sender is refused
    // by Qt and would simply be missing.
    wireModules();
}

DeviceLib2::~DeviceLib2()
{
    // The modules go while this object can still relay what they report on
    // their way out.
    delete m_fixtureModule;
    // The supply module goes second. Many of the fixture module's signals lead to it, so it has to
    // be alive while the fixture module is closing down.
    delete m_dorvModule;
    // Covers an object deleted by other means than destroyInstance(). Without it instance() would
    // go on handing out a dangling pointer.
    if (g_instance == this)
        g_instance = nullptr;
}

// Connections run three ways: what supplies discover and read goes to the fixture module, what
// fixtures want sent or changed goes to the supply module, and news from either goes on to this
// object's signals. It may run only once for an object, since a repeated connection makes every
// slot run twice.
void DeviceLib2::wireModules()
{
    DorvModule* dorv = m_dorvModule;
    FixtureModule* fixtures = m_fixtureModule;
    // The supply module relays emptyQueue and doneDiscoveringFixture to this
    // object itself: a second connection would report each twice.
    connect(dorv, &DorvModule::discoveredFixture, fixtures, &FixtureModule::handleDiscoveredSNFixture);
    connect(dorv, &DorvModule::discoveredPixelChain, fixtures, &FixtureModule::handleDiscoveredPixelChain);
    connect(dorv, &DorvModule::fixturePropertyMapByteData, fixtures,
            &FixtureModule::handleFixturePropertyMapByteData);
    connect(dorv, &DorvModule::proxyFixturePropertyMapByteData, fixtures,
            &FixtureModule::handleProxyFixturePropertyMapByteData);
    connect(dorv, &DorvModule::fixturePropertyVXTypeData, fixtures, &FixtureModule::handleFixturePropertyVXTypeData);
    connect(dorv, &DorvModule::fixtureRDMPropertyData, fixtures, &FixtureModule::handleFixtureRDMPropertyData);
    connect(dorv, &DorvModule::updateChainPixelCount, fixtures, &FixtureModule::handleUpdateChainPixelCount);
    // Goes to a slot and not straight to the signal of the same name, because the slot first
    // requests the listed properties and then emits that signal itself.
    connect(fixtures, &FixtureModule::propertyListChanged, this, &DeviceLib2::handlePropertyListChanged);
    connect(dorv, &DorvModule::updatePropertyList, fixtures, &FixtureModule::handleUpdatePropertyList);
    connect(fixtures, &FixtureModule::assignFixtureToPort, dorv, &DorvModule::handleAssignFixtureToPort);
    // The supply module is connected ahead of the relay below. Qt calls receivers in the order
    // they were connected, so with direct delivery the module has handled the string before
    // outside listeners hear of it.
    connect(fixtures, &FixtureModule::dravicStringFound, dorv, &DorvModule::handleDravicStringFound);
    connect(fixtures, &FixtureModule::dravicStringFound, this, &DeviceLib2::dravicStringFound);
    connect(fixtures, &FixtureModule::noneSerializedFixture, this, &DeviceLib2::noneSerializedFixture);
    // The signal is declared in the base class DeviceModule, and the fixture module inherits it.
    connect(fixtures, &DeviceModule::createdFixtureDevice, dorv, &DorvModule::handleCreatedFixtureDevice);
    connect(fixtures, &FixtureModule::fixtureCommand, dorv, &DorvModule::handleFixtureCommand);
    // Direct: the module frees the commands once the port has merged them.
    connect(fixtures, &FixtureModule::fixturesLightDataCommands, dorv, &DorvModule::handleFixturesLightDataCommands,
            Qt::DirectConnection);
    // The name is overloaded: a one-argument disconnectProxyFixture() is called further down as an
    // ordinary method. The argument list picks the three-argument signal.
    connect(fixtures, qOverload<quint32, quint8, quint32>(&FixtureModule::disconnectProxyFixture), dorv,
            &DorvModule::handleDisconnectProxyFixture);
    connect(fixtures, &FixtureModule::destroyProxyFixture, dorv, &DorvModule::handleDestroyProxyFixture);
    // This class has two alreadyExists signals, and qOverload selects the one with two uids. The
    // supply module gets the same report through the next connection.
    connect(fixtures, &FixtureModule::alreadyExists, this, qOverload<int, int>(&DeviceLib2::alreadyExists));
    connect(fixtures, &FixtureModule::alreadyExists, dorv, &DorvModule::handleFixtureAlreadyExists);
    connect(fixtures, &FixtureModule::rdmHardPropertyGet, dorv, &DorvModule::handleRdmHardPropertyGet);
    connect(fixtures, &FixtureModule::rdmHardPropertySet, dorv, &DorvModule::handleRdmHardPropertySet);
    connect(fixtures, &FixtureModule::readFixtureNodeCount, dorv, &DorvModule::discoverHybridNodeCount);
    connect(dorv, &DorvModule::dorvDeviceFault, this, &DeviceLib2::dorvDeviceFault);
    connect(dorv, &DorvModule::restartAppDiscoveryTimer, this, &DeviceLib2::restartAppDiscoveryTimer);
}

// Gives "2.0.0B20120202 (Qt ...)" with the Qt version found at run time. The constructor puts the
// text into the object name, so each line logged here carries it.
QString DeviceLib2::getVersionString() const
{
    // The toolkit the program runs on, as support reads it from a log.
    return QStringLiteral("%1.%2.%3B%4 (Qt %5)").arg(2).arg(0).arg(0).arg(20120202).arg(QLatin1String(qVersion()));
}

void DeviceLib2::logLine(eLogPriority priority, const QString& text)
{
    // Emitted as a signal, so the logger is just one of its possible listeners and others can
    // follow the same lines.
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

// The list is asked for afresh on each call and nothing is cached here. Callers still test the
// device pointer they fetch afterwards, since being in the list and being found by uid are two
// separate lookups.
bool DeviceLib2::isSupplyUid(quint32 uid) const { return m_dorvModule->deviceUIDList().contains(uid); }
bool DeviceLib2::isFixtureUid(quint32 uid) const { return m_fixtureModule->deviceUIDList().contains(uid); }

// ------------------------------------------------------------------ queries

Device::Category DeviceLib2::deviceCategoryFromIDorSN(quint64 idOrSN)
{
    return ProductTypeUtilities::deviceCategoryFromIDorSN(idOrSN);
}

quint32 DeviceLib2::productTypeFromSN(quint64 sn) { return ProductTypeUtilities::productType32BitsFromSN(sn); }
quint32 DeviceLib2::genericTypeFromSN(quint64 sn) { return ProductTypeUtilities::genericTypeFromSN(sn); }
QString DeviceLib2::productNameFromType(quint32 type) { return ProductTypeUtilities::productNameFromType(type); }
QString DeviceLib2::productImageFromType(quint32 type) { return ProductTypeUtilities::productImageFromType(type); }
QString DeviceLib2::productURLFromType(quint32 type) { return ProductTypeUtilities::productURLFromType(type); }

// Ethernet is also the answer for a fixture or an unknown uid, so the result does not prove that a
// supply exists.
DORV_INTERFACE DeviceLib2::dorvDeviceInterface(quint32 uid) const
{
    if (isSupplyUid(uid)) {
        if (DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid))
            return DORV_INTERFACE(supply->dorvInterface());
    }
    return DORV_INTERFACE::Ethernet;
}

bool DeviceLib2::isDiscovered(quint32 uid) const
{
    if (isSupplyUid(uid)) {
        if (DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid))
            return supply->isDiscovered();
    }
    if (isFixtureUid(uid)) {
        const FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(uid);
        return fixture && fixture->isDiscovered();
    }
    return false;
}

bool DeviceLib2::isProxyDevice(quint32 uid) const
{
    if (isSupplyUid(uid))
        return m_dorvModule->proxyDeviceUIDList().contains(uid);
    if (isFixtureUid(uid))
        return m_fixtureModule->proxyDeviceUIDList().contains(uid);
    return false;
}

quint8 DeviceLib2::getSpecialIdentifier(int uid) const
{
    // The conversion keeps the bits, so -1 becomes 0xFFFFFFFF. A uid that belongs to neither
    // module gives 0, the same as a device whose identifier is 0.
    const auto id = quint32(uid);
    if (isSupplyUid(id)) {
        DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(id);
        return supply ? supply->specialIdentifier() : 0;
    }
    if (isFixtureUid(id)) {
        FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(id);
        return fixture ? fixture->specialIdentifier() : 0;
    }
    return 0;
}

// The two branches use different scales, rtti() for supplies and type() for fixtures, so a number
// can be read only by a caller that knows which kind of device the uid names.
int DeviceLib2::deviceCategory(quint32 uid) const
{
    if (isSupplyUid(uid)) {
        DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid);
        return supply ? int(supply->rtti()) : 0;
    }
    if (isFixtureUid(uid)) {
        FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(uid);
        return fixture ? int(fixture->type()) : 0;
    }
    return 0;
}

QList<quint32> DeviceLib2::getDorvDeviceList() const { return m_dorvModule->deviceUIDList(); }

QList<quint32> DeviceLib2::getCurrentlyAvailableDorvDeviceList() const
{
    return m_dorvModule->currentlyAvailableDeviceUIDList();
}

QList<quint64> DeviceLib2::getDorvProxySNs() const { return m_dorvModule->getDorvProxySNs(); }
QList<quint32> DeviceLib2::getFixtureDeviceList() const { return {}; }

QList<quint32> DeviceLib2::fixtureUIDList(quint32 dorvUID) const
{
    // A uid that is not a supply's gives an empty list and no error. The loops built on this then
    // do nothing, and setColor() takes the empty list to mean that there are no fixtures to
    // colour.
    return isSupplyUid(dorvUID) ? m_dorvModule->fixtureUIDList(dorvUID) : QList<quint32>();
}

QList<quint32> DeviceLib2::fixtureUIDListByPort(quint32 dorvUID, quint8 portIndex) const
{
    return isSupplyUid(dorvUID) ? m_dorvModule->fixtureUIDListByPort(dorvUID, portIndex) : QList<quint32>();
}

QList<QNetworkInterface> DeviceLib2::validNetworkInterfaces()
{
    QList<QNetworkInterface> valid;
    for (const QNetworkInterface& entry : QNetworkInterface::allInterfaces()) {
        // Valid means only that the entry describes an interface. One that is down or has no
        // address is still listed.
        if (entry.isValid())
            valid.append(entry);
    }
    return valid;
}

// ---------------------------------------------------------- supply operations

void DeviceLib2::discoverDorvDevices()
{
    logLine(LOG_INFO, QStringLiteral("Discovering new Dorv devices..."));
    m_dorvModule->discoverDevices();
}

int DeviceLib2::dorvConnect(quint32 uid, bool wait) { return m_dorvModule->dorvConnect(uid, wait); }
int DeviceLib2::dorvDisconnect(quint32 uid, bool wait) { return m_dorvModule->dorvDisconnect(uid, wait); }
void DeviceLib2::abandonLink(quint32 uid) { m_dorvModule->abandonLink(uid); }
bool DeviceLib2::linkSettled(quint32 uid) const { return m_dorvModule->linkSettled(uid); }
bool DeviceLib2::supportsFileTransfer(quint32 uid) const { return m_dorvModule->supportsFileTransfer(uid); }
void DeviceLib2::getFileList(quint32 uid) { m_dorvModule->getFileList(uid); }

void DeviceLib2::writeFile(quint32 uid, const QIODevice* file, const QString& deviceFileName)
{
    m_dorvModule->writeFile(uid, file, deviceFileName);
}

void DeviceLib2::getFile(quint32 uid, const QString& deviceFileName, QString& localPath)
{
    m_dorvModule->getFile(uid, deviceFileName, localPath);
}

void DeviceLib2::getFile(quint32 uid, const QString& deviceFileName, QIODevice* target, int offset)
{
    m_dorvModule->getFile(uid, deviceFileName, target, offset);
}

void DeviceLib2::sendQObject(quint32 uid, const QObject* object, const QStringList& propertyNames)
{
    m_dorvModule->sendQObject(uid, object, propertyNames);
}

void DeviceLib2::getQObject(quint32 uid, const QString& name, QObject* target)
{
    m_dorvModule->getQObject(uid, name, target);
}

void DeviceLib2::getActiveEffect(quint32 uid) { m_dorvModule->getActiveEffect(uid); }
void DeviceLib2::setActiveEffect(quint32 uid, const QString& name) { m_dorvModule->setActiveEffect(uid, name); }
void DeviceLib2::enableLivePlay(quint32 uid, bool enable) { m_dorvModule->enableLivePlay(uid, enable); }
void DeviceLib2::abortFileTransfer(quint32 uid) { m_dorvModule->abortFileTransfer(uid); }

void DeviceLib2::clearQueue(int uid)
{
    if (isSupplyUid(quint32(uid)))
        m_dorvModule->clearQueue(uid);
}

bool DeviceLib2::dorv60DvProgram(quint32 dorvUID, quint8 portIndex, const QList<quint8>& data)
{
    return m_dorvModule->dorv60DvProgram(dorvUID, portIndex, data);
}

void DeviceLib2::setLatestFirmwareVerison(QString appName, quint32 major, quint32 minor, quint32 build)
{
    m_dorvModule->setLatestFirmwareVerison(appName, major, minor, build);
}

void DeviceLib2::handleSetVexnetInterface(QNetworkAddressEntry entry) { m_dorvModule->setVexnetInterface(entry); }

void DeviceLib2::getVexnetInterface(QHostAddress& ipAddress, quint32& netmask, QHostAddress& broadcastAddress)
{
    m_dorvModule->getInterface(ipAddress, netmask, broadcastAddress);
}

void DeviceLib2::setRuloProRefreshRate(int dorvUID, quint32 refreshRate)
{
    m_dorvModule->setRuloProRefreshRate(dorvUID, refreshRate);
}

void DeviceLib2::setRuloProFirmwareVersion(int dorvUID, char* fileData, int fileSize)
{
    m_dorvModule->setRuloProFirmwareVersion(dorvUID, fileData, fileSize);
}

FileTransferObject* DeviceLib2::getFileTransferObject(quint32 uid)
{
    // Held through a QPointer: when an injected object has been deleted elsewhere this reads as
    // null, and the call carries on to the supply's own transfer object.
    if (FileTransferObject* injected = m_injected.value(uid))
        return injected;
    // The cast gives null both for an unknown uid and for a supply of another class, so one test
    // covers the two cases.
    auto* supply = qobject_cast<VexNETDorvDevice*>(m_dorvModule->getDorvDeviceByUID(uid));
    if (!supply)
        return nullptr;
    return m_transferFactory->createFileTransferObject(supply->ipAddressString().toString(), uid,
                                                       supply->serialNumber());
}

void DeviceLib2::setFileTransferObject(quint32 uid, FileTransferObject* object)
{
    if (object)
        m_injected.insert(uid, object);
    else
        m_injected.remove(uid);
}

quint32 DeviceLib2::addNetworkSupply(const QString& address, quint64 serialNumber, int portCount)
{
    // Address, serial number and ports are filled in before adoptSupply(), so that the module
    // takes over a complete supply. The uid is read only after that.
    auto* supply = new VexNETDorvDevice(m_dorvModule);
    supply->setIPAddress(QHostAddress(address));
    supply->setSerialNumber(serialNumber);
    // The count is clamped: -3 makes no ports, 4 makes ports 0 to 3, and 20 makes ports 0 to 15.
    for (int i = 0; i < qBound(0, portCount, kMaxPorts); ++i)
        supply->addPort(Port::PortType(1), quint8(i));
    m_dorvModule->adoptSupply(supply);
    return supply->uid();
}

void DeviceLib2::removeSupply(quint32 uid) { m_dorvModule->removeAdoptedSupply(uid); }

// ------------------------------------------------------------------ live DMX

bool DeviceLib2::setPortDMXBuffer(quint32 dorvUID, bool allPorts, quint8 portIndex, const QVector<quint8>& buffer,
                                  bool flag, bool send, quint32 universe)
{
    // The port is checked only when a single one is addressed; with allPorts set, portIndex is not
    // looked at here.
    if (!allPorts && !m_dorvModule->portValid(dorvUID, portIndex))
        return false;
    m_dorvModule->setPortDMXBuffer(dorvUID, allPorts, portIndex, buffer, flag, send, universe);
    if (m_recordFrames && send) {
        // For a single port both bounds equal portIndex and the body runs once. With allPorts it
        // runs from 0 to 15 and skips the ports the supply lacks, so a supply with ports 0 and 1
        // adds two entries.
        for (int port = allPorts ? 0 : portIndex; port <= (allPorts ? kMaxPorts - 1 : portIndex); ++port) {
            if (!m_dorvModule->portValid(dorvUID, quint8(port)))
                continue;
            // Room is made before the append, so the list stays at 4096 entries at most and the
            // oldest frame is the one lost.
            if (m_sentFrames.size() >= kMaxSentFramesKept)
                m_sentFrames.removeFirst();
            // The buffer is read back from the module after the write above, so the record shows
            // what the port holds and not merely what the caller passed.
            m_sentFrames.append({dorvUID, port, m_dorvModule->getPortDMXBuffer(dorvUID, quint8(port)), flag, universe});
        }
    }
    return true;
}

QVector<quint8> DeviceLib2::getPortDMXBuffer(quint32 dorvUID, quint8 portIndex, bool& valid) const
{
    // The flag lets the caller tell a missing port from a port whose buffer is empty.
    valid = m_dorvModule->portValid(dorvUID, portIndex);
    return valid ? m_dorvModule->getPortDMXBuffer(dorvUID, portIndex) : QVector<quint8>();
}

void DeviceLib2::setFrameRecording(bool on)
{
    // Switching off also drops what was recorded, so the frames have to be read before that.
    // Switching on clears nothing.
    m_recordFrames = on;
    if (!on)
        m_sentFrames.clear();
}

// ---------------------------------------------------------------- properties

void DeviceLib2::getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead)
{
    if (isSupplyUid(uid)) {
        DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid);
        // Reads for a supply that is unknown or not discovered are dropped silently: the caller
        // gets no error and no value will follow.
        if (!supply || !supply->isDiscovered())
            return;
        m_dorvModule->getDeviceProperty(uid, propertyName, hardRead);
        // A hybrid supply and its fixtures are treated as one device: reading, listing and writing
        // under the supply's uid all reach its fixtures too. Keep the three methods in step.
        if (supply->rtti() == Device::Category::Hybrid) {
            for (quint32 fixtureUid : m_dorvModule->fixtureUIDList(uid))
                m_fixtureModule->getDeviceProperty(fixtureUid, propertyName, hardRead);
        }
        // Driver-chip chains are asked only on a hard read; a soft read of the supply leaves them
        // out.
        if (hardRead) {
            for (quint32 chainUid : m_dorvModule->dravicFixtureUIDList(uid))
                m_fixtureModule->getDeviceProperty(chainUid, propertyName, true);
        }
        return;
    }
    const FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(uid);
    if (isFixtureUid(uid) && fixture && fixture->isDiscovered())
        m_fixtureModule->getDeviceProperty(uid, propertyName, hardRead);
}

QStringList DeviceLib2::devicePropertiesList(quint32 uid)
{
    if (isSupplyUid(uid)) {
        // A name that both a hybrid supply and its fixture have appears twice in the result.
        // setDeviceProperty() only asks whether a name is contained, so repeats do not matter
        // there.
        QStringList names = m_dorvModule->devicePropertiesList(uid);
        DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid);
        if (supply && supply->rtti() == Device::Category::Hybrid) {
            for (quint32 fixtureUid : m_dorvModule->fixtureUIDList(uid))
                names += m_fixtureModule->devicePropertiesList(fixtureUid);
        }
        return names;
    }
    if (isFixtureUid(uid))
        return m_fixtureModule->devicePropertiesList(uid);
    return {};
}

void DeviceLib2::setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value)
{
    // This also turns away an unknown uid, whose list is empty. For a hybrid supply the joint list
    // is tested, so a name that only one of its fixtures has is still passed to the supply and to
    // each fixture.
    if (!devicePropertiesList(uid).contains(propertyName))
        return;
    if (isSupplyUid(uid)) {
        m_dorvModule->setDeviceProperty(uid, propertyName, value);
        DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(uid);
        if (supply && supply->rtti() == Device::Category::Hybrid) {
            for (quint32 fixtureUid : m_dorvModule->fixtureUIDList(uid))
                m_fixtureModule->setDeviceProperty(fixtureUid, propertyName, value);
        }
        return;
    }
    if (!isFixtureUid(uid))
        return;
    FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(uid);
    if (!fixture)
        return;
    // A fixture whose supply is missing (an orphan proxy) counts as one on the
    // placeholder supply: it is reached blind, by its serial number.
    const DorvDevice* supply = m_dorvModule->getDorvDeviceByUID(fixture->dorvUID());
    auto* serialised = qobject_cast<ZqDMXFixtureDevice*>(fixture);
    // The ordinary route is taken for a fixture on a real supply, and for one that is not a
    // ZqDMXFixtureDevice, as the blind route works by that class's serial number. So a
    // ZqDMXFixtureDevice on supply 0xFFFF, or with no supply found, is written blind; on any other
    // supply it is not.
    if ((supply && supply->serialNumber() != kPlaceholderSupplySN) || !serialised) {
        m_fixtureModule->setDeviceProperty(uid, propertyName, value);
        return;
    }
    // Made on the first blind write, so the other methods that use the timer must allow for null.
    if (!m_queueResetTimer) {
        m_queueResetTimer = ZqCommonUtils::Timer::create(this);
        m_queueResetTimer->setInterval(kQueueResetMs);
        // The timer repeats, but the slot connected below stops it, so it does not keep firing
        // after a burst of writes.
        m_queueResetTimer->setSingleShot(false);
        connect(m_queueResetTimer, &ZqCommonUtils::Timer::timeout, this, &DeviceLib2::clearQueueResetDevices);
    }
    m_queueResetTimer->start(kQueueResetMs);
    m_dorvModule->blindSetFixtureProperty(serialised->serialNumber(), propertyName, value);
}

bool DeviceLib2::isPropertyWritable(quint32 uid, const QString& propertyName)
{
    if (isSupplyUid(uid))
        return m_dorvModule->isPropertyWritable(uid, propertyName);
    if (isFixtureUid(uid))
        return m_fixtureModule->isPropertyWritable(uid, propertyName);
    return false;
}

void DeviceLib2::handlePropertyListChanged(quint32 uid, QStringList names)
{
    // as_const keeps the loop from detaching the shared string list, which would copy it. The
    // reads go out before the change is announced, and the announcement is made even if the device
    // is undiscovered and no read took place.
    for (const QString& name : std::as_const(names))
        getDeviceProperty(uid, name, true);
    emit propertyListChanged(uid, names);
}

// ----------------------------------------------------------------- queue reset

void DeviceLib2::clearQueueResetDevices()
{
    // The state is read before stop() ends it, and the module is told whether a reset was still
    // pending. With no blind write so far there is no timer and the answer is false.
    bool wasRunning = false;
    if (m_queueResetTimer) {
        wasRunning = m_queueResetTimer->isActive();
        m_queueResetTimer->stop();
    }
    m_dorvModule->clearQueueResetDevices(wasRunning);
}

void DeviceLib2::resetDevice(int uid)
{
    // Stops a pending timeout, so that clearQueueResetDevices() is not called by the timer after
    // the device has been reset.
    if (m_queueResetTimer)
        m_queueResetTimer->stop();
    m_dorvModule->resetDevice(uid);
}

// ----------------------------------------------------------------------- log

void DeviceLib2::setLogLevel(quint16 level) { Logger::instance(this)->setLogLevel(LOGPRIORITY(level)); }
quint16 DeviceLib2::getLogLevel() { return Logger::instance(this)->getLogLevel(); }
void DeviceLib2::setLogLength(quint16 length) { Logger::instance(this)->setLogLength(length); }
void DeviceLib2::clearLog() { Logger::instance(this)->clearLog(); }
void DeviceLib2::getLog(QTextStream& stream) { Logger::instance(this)->dumpLog(stream); }

void DeviceLib2::test()
{
    logLine(LOG_FINEST_TRACE, QStringLiteral("test()"));
    m_fixtureModule->test();
}

// ------------------------------------------------------------------ fixtures

void DeviceLib2::createProxyDevice(quint64 deviceIDorSN, quint32 dorvUID, quint8 portIndex)
{
    // The caller asks for the placeholder by giving its serial number, 0xFFFF, in place of a uid.
    // It is made on first use, and the serial number list keeps it from being made twice.
    if (dorvUID == kPlaceholderSupplySN && !m_dorvModule->getDorvProxySNs().contains(kPlaceholderSupplySN))
        m_dorvModule->createProxyDevice(quint32(kPlaceholderSupplySN), kNoSupply, kNoPort);

    const quint16 type = ProductTypeUtilities::productTypeFromIDorSN(deviceIDorSN);
    if (isProxySupplyType(type)) {
        // Only the low 32 bits are handed on: 0x123456789 becomes 0x23456789. The supply and port
        // arguments play no part for a supply.
        m_dorvModule->createProxyDevice(quint32(deviceIDorSN & 0xFFFFFFFFull), kNoSupply, kNoPort);
        return;
    }
    if (!FixtureModule::isProxyFixtureType(type))
        return;
    // When the port is not valid the fixture is still made, but on port 255 and without a supply.
    // If the placeholder already exists, from this call or an earlier one, the orphan is put on it
    // under its real uid, even when the caller named some other supply.
    if (!m_dorvModule->portValid(dorvUID, portIndex)) {
        logLine(LOG_FINER_TRACE, QStringLiteral("Creating an orphan fixture."));
        portIndex = kNoPort;
        dorvUID = kNoSupply;
        if (m_dorvModule->getDorvProxySNs().contains(kPlaceholderSupplySN)) {
            if (DorvDevice* placeholder = m_dorvModule->getDorvDeviceBySN(kPlaceholderSupplySN))
                dorvUID = placeholder->uid();
        }
    }
    m_fixtureModule->createProxyDevice(deviceIDorSN, dorvUID, portIndex);
}

QHash<quint32, quint64> DeviceLib2::checkDevicesExistance(QList<quint64> SNs)
{
    // Keyed by uid, because one serial number can belong to a fixture, a proxy and a supply at
    // once and then gives an entry for each. If two lookups find the same device, the second
    // insert only repeats the first.
    QHash<quint32, quint64> found;
    for (quint64 sn : std::as_const(SNs)) {
        if (FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceBySN(sn); fixture && fixture->isDiscovered())
            found.insert(fixture->uid(), sn);
        if (FixtureDevice* proxy = m_fixtureModule->getProxyFixtureDeviceBySN(sn); proxy && proxy->isDiscovered())
            found.insert(proxy->uid(), sn);
        // Unlike fixtures, a supply counts as existing whether or not it has been discovered.
        if (DorvDevice* supply = m_dorvModule->getDorvDeviceBySN(sn))
            found.insert(supply->uid(), sn);
    }
    return found;
}

quint32 DeviceLib2::getFixtureUIDforSN(quint64 sn) const
{
    FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceBySN(sn);
    // Proxies are not what this asks about.
    if (!fixture || fixture->isProxy())
        return kNoSupply;
    return fixture->uid();
}

void DeviceLib2::destroyProxyDevice(quint32 uid)
{
    if (isSupplyUid(uid))
        return; // supply proxies stay
    if (isFixtureUid(uid))
        m_fixtureModule->destroyProxyDevice(uid);
    else
        logLine(LOG_WARNING, QStringLiteral("destroyProxyDevice - invalid UID[%1]").arg(uid));
}

void DeviceLib2::destroyFixture(quint32 uid)
{
    if (!isSupplyUid(uid) && isFixtureUid(uid))
        m_fixtureModule->destroyFixture(uid);
    else
        logLine(LOG_WARNING, QStringLiteral("destroyFixture - invalid UID[%1]").arg(uid));
}

void DeviceLib2::removeDevices(QHash<quint32, quint64> snUidsHash)
{
    // The hash came in by value, so signals sent while devices are destroyed cannot change it
    // under the loop. Keys are uids and values serial numbers: the first test goes by uid, the
    // second by serial number.
    for (auto it = snUidsHash.constBegin(); it != snUidsHash.constEnd(); ++it) {
        if (m_fixtureModule->getFixtureDeviceByUID(it.key()))
            m_fixtureModule->destroyFixture(it.key());
        // Asked again after the step above, which may already have removed the device. If the
        // serial number still finds a proxy but the uid is no fixture's any more,
        // destroyProxyDevice() only logs a warning.
        if (m_fixtureModule->getProxyFixtureDeviceBySN(it.value()))
            destroyProxyDevice(it.key());
    }
}

void DeviceLib2::setDevicePropertyFromSNnoProgram(quint64 sn, const QString& propertyName, const QVariant& value)
{
    // The first match wins: supply, then proxy, then fixture. A supply takes the usual
    // setDeviceProperty() route, while a fixture is handed the value through the method that takes
    // in property data.
    if (DorvDevice* supply = m_dorvModule->getDorvDeviceBySN(sn)) {
        setDeviceProperty(supply->uid(), propertyName, value);
        return;
    }
    // A proxy that is not a ZqDMXFixtureDevice fails the cast and the search goes on to the
    // fixtures. Proxies get a second list element, -1, which the fixture branch does not pass.
    if (auto* proxy = qobject_cast<ZqDMXFixtureDevice*>(m_fixtureModule->getProxyFixtureDeviceBySN(sn))) {
        proxy->handleFixturePropertyMapByteData(propertyName, {value, -1});
        return;
    }
    if (auto* fixture = qobject_cast<ZqDMXFixtureDevice*>(m_fixtureModule->getFixtureDeviceBySN(sn)))
        fixture->handleFixturePropertyMapByteData(propertyName, {value});
}

void DeviceLib2::assignOrphanToPort(quint32 fixtureUID, quint32 dorvUID, quint8 portIndex)
{
    logLine(LOG_INFO, QStringLiteral("Assigning orphan fixture [%1] to Dorv [%2] Port [%3].")
                          .arg(fixtureUID)
                          .arg(dorvUID)
                          .arg(portIndex));
    m_fixtureModule->assignOrphanToPort(fixtureUID, dorvUID, portIndex);
}

void DeviceLib2::disconnectProxyFixture(quint32 fixtureUID)
{
    logLine(LOG_INFO, QStringLiteral("Disconnecting proxy fixture [%1].").arg(fixtureUID));
    m_fixtureModule->disconnectProxyFixture(fixtureUID);
}

void DeviceLib2::handleAssignedFixtureToPort(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, QString name)
{
    emit assignedFixtureToPort(dorvUID, portIndex, fixtureUID, name);
    // A real fixture found on a supply keeps the application's discovery going.
    if (!m_fixtureModule->proxyDeviceUIDList().contains(fixtureUID))
        emit restartAppDiscoveryTimer(int(dorvUID), true);
}

void DeviceLib2::discoverFixtureDevices(quint32 uid)
{
    // The flags are cleared before the search starts; doing it afterwards could wipe one the
    // search had just set. Until a fixture is marked again, getDeviceProperty() ignores it.
    for (quint32 fixtureUid : fixtureUIDList(uid)) {
        if (!isFixtureUid(fixtureUid))
            continue;
        if (FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(fixtureUid))
            fixture->setDiscovered(false);
    }
    m_dorvModule->discoverFixtures(uid);
}

void DeviceLib2::clearFixtureProperties(quint32 uid)
{
    // The uid is a supply's. Given a fixture's own uid the list is empty and nothing is cleared.
    for (quint32 fixtureUid : fixtureUIDList(uid)) {
        if (!isFixtureUid(fixtureUid))
            continue;
        if (FixtureDevice* fixture = m_fixtureModule->getFixtureDeviceByUID(fixtureUid))
            fixture->clearProperties();
    }
}

bool DeviceLib2::setFixtureChannelData(quint32 fixtureUID, const QVector<quint8>& bytes)
{
    return m_fixtureModule->setFixtureChannelData(fixtureUID, bytes);
}

void DeviceLib2::setFixturesChannelData(const QList<quint32>& fixtureUIDs, const QVector<quint8>& bytes)
{
    m_fixtureModule->setFixturesChannelData(fixtureUIDs, bytes);
}

void DeviceLib2::setFixturesColor(const QList<quint32>& fixtureUIDs, const QList<QColor>& colors, int startDMX,
                                  int endDMX, bool padWithBlack, bool flag)
{
    m_fixtureModule->setFixturesColorData(fixtureUIDs, colors, startDMX, endDMX, padWithBlack, flag);
}

void DeviceLib2::setColor(quint32 dorvUID, bool allPorts, int portIndex, const QList<QColor>& colors, int startDMX,
                          int endDMX, bool padWithBlack, bool flag)
{
    if (endDMX > kMaxChannel)
        return;
    // Fixtures come first: if the supply or port has at least one, they get the colours and the
    // raw buffer below is not used.
    const QList<quint32> fixtures =
        allPorts ? fixtureUIDList(dorvUID) : fixtureUIDListByPort(dorvUID, quint8(portIndex));
    if (!fixtures.isEmpty()) {
        setFixturesColor(fixtures, colors, startDMX, endDMX, padWithBlack, flag);
        return;
    }
    QVector<quint8> buffer;
    // With no colours the buffer stays empty, and it is handed to the port like that. These frames
    // go straight to the module, so frame recording does not see them.
    updateBuffer(buffer, startDMX, endDMX, padWithBlack, colors);
    // A single port is range-checked before it is narrowed to 8 bits, as 256 would otherwise turn
    // into port 0.
    if (allPorts)
        m_dorvModule->setPortDMXBuffer(dorvUID, true, quint8(portIndex), buffer, true, true, kNoSupply);
    else if (portIndex >= 0 && portIndex < kNoPort && m_dorvModule->portValid(dorvUID, quint8(portIndex)))
        m_dorvModule->setPortDMXBuffer(dorvUID, false, quint8(portIndex), buffer, true, true, kNoSupply);
}

void DeviceLib2::updateBuffer(QVector<quint8>& buffer, int startDMX, int endDMX, bool fullUniverse,
                              const QList<QColor>& colors)
{
    // The channel counter is 16 bits wide: a wider end is refused.
    if (colors.isEmpty() || endDMX > kMaxChannel)
        return;
    // Resizes and blacks out in one step: an endDMX of 5 gives 6 zero bytes, a full universe 512.
    // The lower limit of 0 matters because fill() takes a size of -1 to mean "keep the present
    // size", which an endDMX of -2 would otherwise produce.
    buffer.fill(0, fullUniverse ? 512 : qMax(0, endDMX + 1));
    if (endDMX < 1)
        return;
    int k = 0;
    // The second bound applies when endDMX lies beyond a full universe: channels from 512 up are
    // dropped. A negative start counts as 0.
    for (int c = qMax(0, startDMX); c < endDMX && c < buffer.size(); ++c) {
        if (k >= colors.size())
            k = 0;
        const QColor& color = colors.at(k);
        // The component follows the absolute channel number, not the distance from startDMX, and
        // the colour advances only after blue. With colours A and B, start 1 and end 7, channels 1
        // and 2 get A's green and blue, 3 to 5 get all of B, and 6 gets A's red.
        switch (c % 3) {
        case 0:
            buffer[c] = quint8(color.red());
            break;
        case 1:
            buffer[c] = quint8(color.green());
            break;
        default:
            buffer[c] = quint8(color.blue());
            ++k;
            break;
        }
    }
}

void DeviceLib2::highlightSerialNumber(quint32 dorvUID, quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask,
                                       bool byte4Mask, quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX)
{
    m_dorvModule->highlightSerialNumber(dorvUID, sn, byte1Mask, byte2Mask, byte3Mask, byte4Mask, ch1DMX, ch2DMX,
                                        ch3DMX);
}

// Unlike the blind branch of setDeviceProperty(), this neither checks the name against a property
// list nor starts the queue reset timer; calling clearQueueResetDevices() is left to the caller.
void DeviceLib2::blindSetFixtureProperty(quint64 sn, QString propertyName, QVariant propertyValue)
{
    m_dorvModule->blindSetFixtureProperty(sn, propertyName, propertyValue);
}

void DeviceLib2::blindFixtureAddressBySN(QHash<quint64, quint16>& snDmxPairs)
{
    m_dorvModule->blindFixtureAddressBySN(snDmxPairs);
}

} // namespace ZqDeviceLib
