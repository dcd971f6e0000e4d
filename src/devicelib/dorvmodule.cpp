/*
 * Routes requests to supplies by uid: a lookup asks the two player factories and then the adopted
 * list, and the supply found, one of its ports or its USB side gets the call. Bulk work instead
 * walks the full uid list and resolves each uid again, so a listed uid has to stay resolvable
 * while a loop runs. Hybrid supplies and simple chain supplies are treated apart there, the first
 * through port 0 alone, the second not at all. Reports travel the other way, from the factories
 * through this object's signals to the parent.
 */
#include "dorvmodule.h"

#include "devicelib/brxfactory.h"
#include "devicelib/dorvdevice.h"
#include "devicelib/os3factory.h"
#include "devicelib/port.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/signalrelay.h"
#include "devicelib/usbdorvdevice.h"
#include "devicelib/zqcommand.h"
#include "zqcolor/zqcolor.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAddressEntry>

// The category starts at warning level, so the qCDebug line in skipsBlindWork stays hidden until a
// logging rule enables debug output for it.
Q_LOGGING_CATEGORY(lcDorvModule, "lumaplot.devicelib.dorvmodule", QtWarningMsg)

namespace ZqDeviceLib {

namespace {
// The one product type createProxyDevice acts on.
constexpr quint32 kOs3ProductType = 0xFD22;
// Upper bound of the walk in portRange; allPortsOf goes by the supply's own port count instead.
constexpr int kMaxPorts = 16;
// Together with kNoPort this marks a fixture that hangs on no supply; handleDestroyProxyFixture
// tests for the pair.
constexpr quint32 kNoSupply = 0xFFFFFFFF;
constexpr quint8 kNoPort = 255;
// Index in a command's argument list that handleFixtureCommand overwrites with the supply's
// universe.
constexpr int kSlotUniverse = 4;
// A supply whose special identifier equals this is itself reset by resetDevice, before its ports
// are.
constexpr quint8 kResetSelfIdentifier = 7;

// The wide product type of a supply's serial number, which the family
// questions (hybrid, simple chain) are asked of.
quint32 familyType(const DorvDevice* supply)
{
    // The pointer is used unchecked, so callers must have ruled out null.
    return ProductTypeUtilities::productType32BitsFromSN(supply->serialNumber());
}
}

DorvModule::DorvModule(QObject* parent) : DeviceModule(parent)
{
    setObjectName(QStringLiteral("DorvModule"));
    SignalRelay::relay(this, parent,
                       {SIGNAL(emptyQueue()), SIGNAL(doneDiscoveringFixture(int)),
                        SIGNAL(createdDorvPort(quint32,quint8)), SignalRelay::disconnectedFixtureFromPort(),
                        SignalRelay::destroyedFixture(), SIGNAL(dorvBusy(quint32,bool)),
                        SIGNAL(discoveryTimerStart(int,bool)), SIGNAL(alreadyExists(quint32,Device::Category,QString)),
                        SIGNAL(settingValues(int))});
    // Assignments go to a slot of the parent and are therefore left out of the relay list above.
    // The connection is made by name at run time, so the parent must declare a slot with exactly
    // this signature.
    if (parent)
        connect(this, SIGNAL(assignedFixtureToPort(quint32,quint8,quint32,QString)), parent,
                SLOT(handleAssignedFixtureToPort(quint32,quint8,quint32,QString)));

    if (!m_os3) {
        logLine(LOG_INFO, QStringLiteral("Creating Os3 factory..."));
        // Being a child, the factory is destroyed with the module. Both factories must exist
        // before the first lookup, because owningFactory uses the two pointers without a null
        // check.
        m_os3 = new Os3Factory(this);
        // Faults pass through a handler instead of being connected signal to signal, because the
        // uid must leave the currently discovered lists before the fault is announced.
        connect(m_os3, &PlayerFactory::dorvDeviceFault, this, &DorvModule::handleDorvDeviceFault);
    }
    if (!m_brx) {
        logLine(LOG_INFO, QStringLiteral("Creating Brx factory..."));
        m_brx = new BrxFactory(this);
        connect(m_brx, &PlayerFactory::dorvDeviceFault, this, &DorvModule::handleDorvDeviceFault);
        connect(m_brx, &BrxFactory::fileTransferProgress, this, &DorvModule::fileTransferProgress);
    }
    logLine(LOG_INFO, QStringLiteral("Ready."));
}

// Nothing to free by hand: factories and adopted supplies are QObject children and go with the
// base class.
DorvModule::~DorvModule() = default;

Os3Factory* DorvModule::os3Factory() const { return m_os3; }
BrxFactory* DorvModule::brxFactory() const { return m_brx; }

void DorvModule::adoptSupply(DorvDevice* supply)
{
    // Duplicates are recognised by pointer, not by uid. Of two different objects with the same
    // uid, adoptedSupply returns the one adopted first.
    if (!supply || m_adopted.contains(supply))
        return;
    // Reparenting is what transfers ownership; from here on the previous parent no longer deletes
    // the supply.
    supply->setParent(this);
    m_adopted.append(supply);
}

void DorvModule::removeAdoptedSupply(quint32 uid)
{
    if (DorvDevice* supply = adoptedSupply(uid)) {
        // Taken off the list before deletion so that no lookup meets a dangling pointer. The list
        // holds raw pointers, so an adopted supply must be removed through this method and not
        // deleted elsewhere. Deletion is immediate, so do not call this from a slot that the same
        // supply's signal is running.
        m_adopted.removeOne(supply);
        delete supply;
    }
}

DorvDevice* DorvModule::adoptedSupply(quint32 uid) const
{
    for (DorvDevice* supply : m_adopted) {
        if (supply->uid() == uid)
            return supply;
    }
    return nullptr;
}

// ------------------------------------------------------------------ lookups

PlayerFactory* DorvModule::owningFactory(quint32 uid) const
{
    // The order decides which factory answers should both claim a uid.
    if (m_os3->ownsUID(uid))
        return m_os3;
    if (m_brx->ownsUID(uid))
        return m_brx;
    return nullptr;
}

DorvDevice* DorvModule::getDorvDeviceByUID(quint32 uid) const
{
    PlayerFactory* factory = owningFactory(uid);
    // A factory that claims the uid has the last word, even if it returns null; the adopted list
    // is consulted when neither factory claims it.
    return factory ? factory->getDorvDevice(uid) : adoptedSupply(uid);
}

DorvDevice* DorvModule::getDorvDeviceBySN(quint64) const { return nullptr; }

USBDorvDevice* DorvModule::usbSupply(quint32 uid) const
{
    // Null means either an unknown uid or a supply that is not a USB one, and callers cannot tell
    // which. dorvConnect therefore also answers -2 for a supply that exists but has no USB side.
    return qobject_cast<USBDorvDevice*>(getDorvDeviceByUID(uid));
}

Port* DorvModule::getPortByIndex(quint32 uid, quint8 index) const
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    // The index is checked before getPort is called: a supply with 4 ports accepts 0 to 3, while 4
    // gives null. An unknown uid gives null as well.
    return supply && index < supply->portCount() ? supply->getPort(index) : nullptr;
}

bool DorvModule::portValid(quint32 uid, quint8 index) const { return getPortByIndex(uid, index) != nullptr; }

bool DorvModule::isProxyDevice(DorvDevice* device) const
{
    if (!device)
        return false;
    // Membership is decided by uid, not by the object, and both factories are asked.
    return m_os3->proxyDeviceList().contains(device->uid()) || m_brx->proxyDeviceList().contains(device->uid());
}

QList<quint32> DorvModule::deviceUIDList()
{
    // Discovered supplies come first, then proxies, then adopted ones. Duplicates are not
    // filtered, so a uid found in two of these lists would be visited twice by the bulk loops.
    QList<quint32> uids = m_brx->discoveredDeviceList() + m_os3->discoveredDeviceList() + m_brx->proxyDeviceList()
        + m_os3->proxyDeviceList();
    for (const DorvDevice* supply : std::as_const(m_adopted))
        uids.append(supply->uid());
    return uids;
}

QList<quint32> DorvModule::currentlyAvailableDeviceUIDList() const
{
    // Narrower than deviceUIDList: proxies and adopted supplies are not added here.
    return m_brx->currentlyDiscoveredList() + m_os3->currentlyDiscoveredList();
}

QList<quint32> DorvModule::proxyDeviceUIDList() const
{
    return m_brx->proxyDeviceList() + m_os3->proxyDeviceList();
}

// Asks the same factory that createProxyDevice uses.
QList<quint64> DorvModule::getDorvProxySNs() { return m_os3->proxyDeviceSNs(); }

QList<quint32> DorvModule::fixtureUIDList(quint32 uid) const
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    if (!supply)
        return {};
    // A proxy answers with its proxy fixture uids, the set that handleCreatedFixtureDevice adds to
    // and handleDestroyProxyFixture removes from.
    return isProxyDevice(supply) ? supply->proxyFixtureUIDList() : supply->fixtureUIDList();
}

QList<quint32> DorvModule::fixtureUIDListByPort(quint32 uid, quint8 portIndex) const
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    return supply ? supply->fixtureUIDListByPort(portIndex) : QList<quint32>();
}

QList<quint32> DorvModule::dravicFixtureUIDList(quint32 uid) const
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    return supply ? supply->dravicFixtureUIDList() : QList<quint32>();
}

QStringList DorvModule::devicePropertiesList(quint32 uid)
{
    if (PlayerFactory* factory = owningFactory(uid))
        return factory->devicePropertiesList(uid);
    QStringList names;
    // An adopted supply has no factory to ask, so it collects the names itself, starting from its
    // actual class. An unknown uid leaves the list empty.
    if (DorvDevice* supply = adoptedSupply(uid))
        supply->appendPropertiesUpToClass(names, supply->metaObject());
    return names;
}

void DorvModule::getDeviceProperty(quint32 uid, const QString& propertyName, bool hardRead)
{
    if (PlayerFactory* factory = owningFactory(uid))
        factory->getDeviceProperty(uid, propertyName, hardRead);
    else if (DorvDevice* supply = adoptedSupply(uid))
        supply->getProperty(propertyName, hardRead);
}

void DorvModule::setDeviceProperty(quint32 uid, const QString& propertyName, const QVariant& value)
{
    // Only the USB show player has writable properties (its active effect).
    if (m_brx->ownsUID(uid))
        m_brx->setDeviceProperty(uid, propertyName, value);
}

bool DorvModule::supportsFileTransfer(quint32 uid) const
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    // This is a different question from the one directTransferPlayer asks
    // (supportsDirectFileTransfer), so true here does not promise that the file requests below are
    // accepted.
    return supply && supply->supportsFileTransfer();
}

QVector<quint8> DorvModule::getPortDMXBuffer(quint32 uid, quint8 portIndex) const
{
    Port* port = getPortByIndex(uid, portIndex);
    // An empty vector stands for a missing port, so a caller that must tell that from an empty
    // buffer should ask portValid first.
    return port ? port->dmxBuffer() : QVector<quint8>();
}

QList<Port*> DorvModule::portRange(quint32 uid, bool allPorts, quint8 portIndex) const
{
    QList<Port*> ports;
    // For a single port the result holds one entry, or none if the port does not exist, so callers
    // can loop without checking.
    if (!allPorts) {
        if (Port* port = getPortByIndex(uid, portIndex))
            ports.append(port);
        return ports;
    }
    // With 4 ports, indexes 0 to 3 are collected and the 12 further tries give null and are
    // skipped. Each try looks the uid up afresh, so an unknown uid simply ends in an empty list.
    for (int i = 0; i < kMaxPorts; ++i) {
        if (Port* port = getPortByIndex(uid, quint8(i)))
            ports.append(port);
    }
    return ports;
}

QList<Port*> DorvModule::allPortsOf(DorvDevice* supply)
{
    QList<Port*> ports;
    for (int i = 0; i < supply->portCount(); ++i) {
        Port* port = supply->getPort(quint8(i));
        // Checked in debug builds alone. Callers use every entry without a null test, so getPort
        // must return a port for each index below portCount, and the supply passed in must not be
        // null.
        Q_ASSERT_X(port, "DorvModule", "NULL != port");
        ports.append(port);
    }
    return ports;
}

// ---------------------------------------------------------- discovery, proxies

void DorvModule::discoverDevices()
{
    logLine(LOG_FINE_TRACE, QStringLiteral("Discovering devices."));
    m_os3->discoverDevices();
    m_brx->discoverDevices();
}

void DorvModule::discoverFixtures(quint32) {}
void DorvModule::discoverHybridNodeCount(quint32) {}

void DorvModule::createProxyDevice(quint32 productType, quint32, quint8)
{
    // Other product types are ignored without a message, and the two unnamed parameters play no
    // part.
    if (productType == kOs3ProductType)
        m_os3->createProxyDevice(QVariant(kOs3ProductType));
}

void DorvModule::setLatestFirmwareVerison(const QString& appName, quint32 major, quint32 minor, quint32 build)
{
    // A case-sensitive substring test: "Ostrel3 Player" matches, "ostrel3" does not. Versions for
    // other names are dropped.
    if (appName.contains(QLatin1String("Ostrel3"), Qt::CaseSensitive))
        m_os3->setLatestFirmwareVerison(major, minor, build);
}

void DorvModule::test() { logLine(LOG_FINEST_TRACE, QStringLiteral("test()")); }

// ------------------------------------------------------------- one supply

int DorvModule::dorvConnect(quint32 uid, bool wait)
{
    USBDorvDevice* supply = usbSupply(uid);
    if (!supply)
        return -2;
    supply->usbConnect(wait);
    // Zero says that a USB supply was found and asked; it does not report how the connection
    // turned out.
    return 0;
}

int DorvModule::dorvDisconnect(quint32 uid, bool wait)
{
    USBDorvDevice* supply = usbSupply(uid);
    if (!supply)
        return -2;
    supply->usbDisconnect(wait);
    return 0;
}

void DorvModule::abandonLink(quint32 uid)
{
    if (USBDorvDevice* supply = usbSupply(uid))
        supply->abandonLink();
}

bool DorvModule::linkSettled(quint32 uid) const
{
    const USBDorvDevice* supply = usbSupply(uid);
    // A uid without a USB supply counts as settled, so a caller polling for this is not held up by
    // a supply that has gone.
    return !supply || supply->linkSettled();
}

bool DorvModule::dorv60DvProgram(quint32 uid, quint8 portIndex, const QList<quint8>& data)
{
    USBDorvDevice* supply = usbSupply(uid);
    if (!supply)
        return false;
    supply->dorv60DvProgram(portIndex, data);
    // True means the data was handed to a supply; the programming result is not reported here.
    return true;
}

void DorvModule::highlightSerialNumber(quint32 dorvUID, quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask,
                                       bool byte4Mask, quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX)
{
    // The universe is the supply's own, whereas setPortDMXBuffer takes it from the caller.
    if (DorvDevice* supply = getDorvDeviceByUID(dorvUID))
        supply->highlightSerialNumber(sn, byte1Mask, byte2Mask, byte3Mask, byte4Mask, ch1DMX, ch2DMX, ch3DMX,
                                      quint32(supply->universe().toInt()));
}

void DorvModule::setPortDMXBuffer(quint32 dorvUID, bool allPorts, quint8 portIndex, const QVector<quint8>& buffer,
                                  bool flag, bool send, quint32 universe)
{
    for (Port* port : portRange(dorvUID, allPorts, portIndex))
        port->setDMXBuffer(buffer, flag, send, universe);
}

void DorvModule::clearQueue(int uid)
{
    // The uid arrives signed and is converted: -1 becomes 0xFFFFFFFF, the value of kNoSupply. The
    // warning prints the signed number as it came in.
    DorvDevice* supply = getDorvDeviceByUID(quint32(uid));
    if (!supply) {
        logLine(LOG_WARNING, QStringLiteral("clearQueue(): no supply with UID[%1].").arg(uid));
        return;
    }
    for (Port* port : allPortsOf(supply))
        port->clearQueue();
}

// ------------------------------------------------- files, effects, live play

USBDorvDevice* DorvModule::directTransferPlayer(quint32 uid, const char* request)
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    // Scripts reach these with any uid: refuse, never abort.
    if (!supply || !supply->supportsDirectFileTransfer()) {
        // The first arg fills %1 and the second %2, so a refused request reads like
        // "getFileList(): UID[12] is no player that takes files over USB."
        logLine(LOG_WARNING, QStringLiteral("%1(): UID[%2] is no player that takes files over USB.")
                                 .arg(QLatin1String(request))
                                 .arg(uid));
        return nullptr;
    }
    // This exit logs nothing, unlike the one above: the supply does take direct transfers, but
    // over an interface other than the USB player's.
    if (supply->dorvInterface() != quint8(DORV_INTERFACE::UsbPlayer))
        return nullptr;
    return qobject_cast<USBDorvDevice*>(supply);
}

void DorvModule::getFileList(quint32 uid)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "getFileList"))
        player->getFileList(false);
}

void DorvModule::writeFile(quint32 uid, const QIODevice* source, const QString& name)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "writeFile"))
        player->writeFile(const_cast<QIODevice*>(source), name, false);
}

void DorvModule::getFile(quint32 uid, const QString& name, QString& localPath)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "getFile"))
        player->getFile(name, localPath, false);
}

void DorvModule::getFile(quint32 uid, const QString& name, QIODevice* target, int offset)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "getFile"))
        player->getFile(name, target, offset, false);
}

void DorvModule::sendQObject(quint32 uid, const QObject* object, const QStringList& properties)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "sendQObject"))
        player->sendQObject(const_cast<QObject*>(object), properties, false);
}

void DorvModule::getQObject(quint32 uid, const QString& name, QObject* object)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "getQObject"))
        player->getQObject(object, name, false);
}

void DorvModule::getActiveEffect(quint32 uid)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "getActiveEffect"))
        player->getActiveEffect(false);
}

void DorvModule::setActiveEffect(quint32 uid, const QString& name)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "setActiveEffect"))
        player->setActiveEffect(name, false);
}

void DorvModule::abortFileTransfer(quint32 uid)
{
    if (USBDorvDevice* player = directTransferPlayer(uid, "abortFileTransfer"))
        player->abortFileTransfer();
}

void DorvModule::enableLivePlay(quint32 uid, bool on)
{
    DorvDevice* supply = getDorvDeviceByUID(uid);
    // The same conditions as in directTransferPlayer, written out here so that an unsuitable uid
    // is passed over without a warning.
    if (!supply || !supply->supportsDirectFileTransfer()
        || supply->dorvInterface() != quint8(DORV_INTERFACE::UsbPlayer))
        return;
    if (auto* player = qobject_cast<USBDorvDevice*>(supply))
        player->enableLivePlay(on, false);
}

// --------------------------------------------------------- blind work, resets

bool DorvModule::skipsBlindWork(DorvDevice* supply) const
{
    // Besides answering, this logs each skipped supply, so call it once per supply and after the
    // hybrid test.
    if (!ProductTypeUtilities::isSimpleDravicChainDorv(familyType(supply)))
        return false;
    qCDebug(lcDorvModule).noquote() << supply->name() << supply->serialNumberString(false) << "does not blind add.";
    return true;
}

void DorvModule::blindSetFixtureProperty(quint64 sn, const QString& propertyName, const QVariant& propertyValue)
{
    for (quint32 uid : deviceUIDList()) {
        DorvDevice* supply = getDorvDeviceByUID(uid);
        // Holds as long as each uid from deviceUIDList is still resolved by getDorvDeviceByUID.
        Q_ASSERT_X(supply, "DorvModule::blindSetFixtureProperty", "NULL != dorv");
        // A hybrid is addressed through port 0 by property code, and only when the serial number
        // is its own. With sn 500, hybrid 500 gets the call and hybrid 600 nothing.
        if (ProductTypeUtilities::isHybridDevice(familyType(supply))) {
            if (supply->serialNumber() == sn) {
                Port* port = supply->getPort(0);
                Q_ASSERT_X(port, "DorvModule::blindSetFixtureProperty", "NULL != port");
                port->blindSetFixtureProperty(Port::AccessByPropertyCode, sn, propertyName, propertyValue);
            }
            continue;
        }
        if (skipsBlindWork(supply))
            continue;
        // Which port the fixture hangs on is not known here, so every port sends. This happens
        // even if a hybrid already matched, since the loop does not stop at a match.
        for (Port* port : allPortsOf(supply))
            port->blindSetFixtureProperty(Port::AccessByEeprom, sn, propertyName, propertyValue);
    }
}

void DorvModule::blindFixtureAddressBySN(QHash<quint64, quint16>& snDmxPairs)
{
    // One snapshot serves both passes, so they work on the same supplies in the same order.
    const QList<quint32> uids = deviceUIDList();
    // A hybrid supply is itself the fixture: its address goes to it alone.
    for (quint32 uid : uids) {
        DorvDevice* supply = getDorvDeviceByUID(uid);
        Q_ASSERT_X(supply, "DorvModule::blindFixtureAddressBySN", "NULL != dorv");
        if (!ProductTypeUtilities::isHybridDevice(familyType(supply)))
            continue;
        // Worked example: with the table {100: 1, 200: 21} and a hybrid of serial number 100, this
        // pass sends address 1 to the hybrid and leaves {200: 21}; the second pass sends 21
        // through every port of the remaining supplies.
        const auto entry = snDmxPairs.constFind(supply->serialNumber());
        if (entry == snDmxPairs.constEnd())
            continue;
        Port* port = supply->getPort(0);
        Q_ASSERT_X(port, "DorvModule::blindFixtureAddressBySN", "NULL != port");
        port->blindFixtureAddressBySN(Port::AccessByPropertyCode, entry.key(), entry.value());
        // Must follow the port call, because removal invalidates the iterator that supplies key
        // and value. The table is the caller's own, so the caller sees the entry disappear.
        snDmxPairs.remove(supply->serialNumber());
    }
    // This has to be a separate pass. In a single loop, an ordinary supply listed ahead of a
    // hybrid would still send out the hybrid's entry.
    for (quint32 uid : uids) {
        DorvDevice* supply = getDorvDeviceByUID(uid);
        Q_ASSERT_X(supply, "DorvModule::blindFixtureAddressBySN", "NULL != dorv");
        // The hybrid test comes first, so short-circuiting keeps hybrids out of the skip log.
        if (ProductTypeUtilities::isHybridDevice(familyType(supply)) || skipsBlindWork(supply))
            continue;
        for (Port* port : allPortsOf(supply)) {
            // Each port gets every remaining pair: 2 ports and 3 pairs make 6 calls. The pairs
            // stay in the table afterwards.
            for (auto it = snDmxPairs.constBegin(); it != snDmxPairs.constEnd(); ++it)
                port->blindFixtureAddressBySN(Port::AccessByEeprom, it.key(), it.value());
        }
    }
}

void DorvModule::clearQueueResetDevices(bool keepQueued)
{
    for (quint32 uid : deviceUIDList()) {
        DorvDevice* supply = getDorvDeviceByUID(uid);
        Q_ASSERT_X(supply, "DorvModule::clearQueueResetDevices", "NULL != dorv");
        if (ProductTypeUtilities::isHybridDevice(familyType(supply))) {
            Port* port = supply->getPort(0);
            Q_ASSERT_X(port, "DorvModule::clearQueueResetDevices", "NULL != port");
            port->clearQueueAndReset(keepQueued);
            continue;
        }
        // The family is tested directly instead of through skipsBlindWork, so these supplies are
        // passed over without a log line.
        if (ProductTypeUtilities::isSimpleDravicChainDorv(familyType(supply)))
            continue;
        for (Port* port : allPortsOf(supply))
            port->clearQueueAndReset(keepQueued);
    }
}

void DorvModule::resetDevice(int uid)
{
    DorvDevice* supply = getDorvDeviceByUID(quint32(uid));
    if (!supply) {
        logLine(LOG_WARNING, QStringLiteral("resetDevice(): no supply with UID[%1].").arg(uid));
        return;
    }
    if (ProductTypeUtilities::isHybridDevice(familyType(supply))) {
        // A missing port 0 is tolerated here, where the bulk loops assert it. The return below
        // also means that a hybrid never reaches the special identifier test.
        if (Port* port = supply->getPort(0))
            port->clearQueueAndReset(false);
        return;
    }
    if (skipsBlindWork(supply))
        return;
    if (supply->specialIdentifier() == kResetSelfIdentifier)
        supply->reset();
    // False means queued work is not kept, the same flag that clearQueueResetDevices lets its
    // caller choose.
    for (Port* port : allPortsOf(supply))
        port->clearQueueAndReset(false);
}

// ------------------------------------------------------------- empty hooks

void DorvModule::setVexnetInterface(QNetworkAddressEntry&) {}
// The output arguments are left untouched, so callers must initialise them beforehand.
void DorvModule::getInterface(QHostAddress&, quint32&, QHostAddress&) const {}
void DorvModule::setRuloProRefreshRate(int, quint32) {}
void DorvModule::setRuloProFirmwareVersion(int, char*, int) {}

// ---------------------------------------------------- the fixture module's requests

void DorvModule::handleFixtureCommand(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID, ZqCommand* cmd)
{
    Port* port = getPortByIndex(dorvUID, portIndex);
    if (!port) {
        // Without a port nobody else would receive the command, so it is freed here. Otherwise the
        // pointer is handed to the port and must not be used or deleted afterwards in this method.
        delete cmd;
        return;
    }
    // Whatever universe the sender put in is replaced, so the command must carry at least 5
    // arguments. The supply needs no null check, because the port was just found through the same
    // uid.
    cmd->arguments()[kSlotUniverse] = getDorvDeviceByUID(dorvUID)->universe().toInt();
    port->handleFixtureCommand(fixtureUID, cmd);
}

void DorvModule::fillBufferWithDataLight(quint32 dorvUID, bool allPorts, quint8 portIndex, int startDMX, int endDMX,
                                         bool padWithBlack, ZqColor color)
{
    // Each port is given its own temporary copy of the colour.
    for (Port* port : portRange(dorvUID, allPorts, portIndex))
        port->fillBufferWithDataLight(ZqColor(color), startDMX, endDMX, padWithBlack);
}

void DorvModule::handleFixturesLightDataCommands(quint32 dorvUID, quint8 portIndex, int startDMX, int endDMX,
                                                 bool pad, QList<ZqCommand*> cmdList)
{
    DorvDevice* supply = getDorvDeviceByUID(dorvUID);
    Port* port = getPortByIndex(dorvUID, portIndex);
    // The universe travels as a separate argument here; the commands' own argument lists are not
    // touched as they are in handleFixtureCommand.
    if (supply && port)
        port->mergeLightDataCommands(cmdList, startDMX, endDMX, pad, quint32(supply->universe().toInt()));
}

void DorvModule::handleAssignFixtureToPort(FixtureDevice::FixtureType type, quint32 dorvUID, quint8 portIndex,
                                           quint32 fixtureUID, QString name)
{
    // A port found for this uid implies that the supply lookup succeeds too, so rtti() can be
    // called directly.
    if (Port* port = getPortByIndex(dorvUID, portIndex))
        port->assignFixture(getDorvDeviceByUID(dorvUID)->rtti(), fixtureUID, name, type);
}

void DorvModule::handleDravicStringFound(quint32 dorvUID, quint32 fixtureUid, quint8 portIndex, quint32)
{
    if (Port* port = getPortByIndex(dorvUID, portIndex))
        port->dravicStringFound(fixtureUid);
}

void DorvModule::handleCreatedFixtureDevice(quint32 dorvUID, quint32 fixtureUID, Device::Category, QString)
{
    if (DorvDevice* supply = getDorvDeviceByUID(dorvUID))
        supply->appendProxyFixtureUid(fixtureUID);
}

void DorvModule::handleDisconnectProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID)
{
    if (Port* port = getPortByIndex(dorvUID, portIndex))
        port->disconnectProxyFixture(fixtureUID);
}

void DorvModule::handleDestroyProxyFixture(quint32 dorvUID, quint8 portIndex, quint32 fixtureUID)
{
    // Done before the port is looked at, so the supply forgets the fixture even if the port index
    // is invalid.
    if (DorvDevice* supply = getDorvDeviceByUID(dorvUID))
        supply->removeProxyFixtureUid(fixtureUID);
    if (dorvUID == kNoSupply && portIndex == kNoPort) {
        // A fixture that hangs on no supply.
        emit destroyedFixture(dorvUID, portIndex, fixtureUID);
        return;
    }
    Port* port = getPortByIndex(dorvUID, portIndex);
    if (!port) {
        // Still announced, so that listeners hear of the removal. For example, port 5 of a 2-port
        // supply ends here, while an existing port gets the request below and nothing is emitted
        // by this method.
        emit destroyedFixture(dorvUID, portIndex, fixtureUID);
        return;
    }
    port->destroyProxyFixture(fixtureUID);
}

void DorvModule::handleFixtureAlreadyExists(int dorvUid, int fixtureUid)
{
    if (DorvDevice* supply = getDorvDeviceByUID(quint32(dorvUid)))
        supply->handleFixtureAlreadyExists(fixtureUid);
    // Emitted even if no supply has the uid.
    emit restartAppDiscoveryTimer(dorvUid, false);
}

void DorvModule::handleRdmHardPropertyGet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString name)
{
    USBDorvDevice* supply = usbSupply(dorvUID);
    // RDM access is limited to the USB DMX interface; a USB player passes the cast but is ignored
    // here. The enum is cast because dorvInterface is compared as a plain quint8.
    if (supply && supply->dorvInterface() == quint8(DORV_INTERFACE::UsbDmx))
        supply->getRDMProperty(fixtureUID, sn, name);
}

void DorvModule::handleRdmHardPropertySet(quint32 dorvUID, quint32 fixtureUID, quint64 sn, QString name,
                                          QVariant value)
{
    USBDorvDevice* supply = usbSupply(dorvUID);
    if (supply && supply->dorvInterface() == quint8(DORV_INTERFACE::UsbDmx))
        supply->setRDMProperty(fixtureUID, sn, name, value);
}

void DorvModule::handleDorvDeviceFault(quint32 uid, quint32 faultID)
{
    // Both factories are told, since the fault does not say which one it came from. The removal
    // precedes the signal so that a directly connected listener asking for the currently available
    // supplies no longer finds this one. The supply object itself is not deleted here.
    m_brx->removeFromCurrentlyDiscovered(uid);
    m_os3->removeFromCurrentlyDiscovered(uid);
    emit dorvDeviceFault(uid, faultID);
}

} // namespace ZqDeviceLib
