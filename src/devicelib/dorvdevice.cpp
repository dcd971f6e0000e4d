#include "dorvdevice.h"

#include "devicelib/driverthread.h"
#include "devicelib/producttypeutilities.h"
#include "devicelib/signalrelay.h"
#include "devicelib/unreadpropertyvalue.h"
#include "zqcommon/timer.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QMutex>
#include <QSet>

#include <vector>

Q_LOGGING_CATEGORY(lcSupplyQueue, "lumaplot.devicelib.supplyqueue", QtWarningMsg)

namespace ZqDeviceLib {

namespace {

// Argument slots the queues read or write.
constexpr int kSlotUid = 0;
constexpr int kSlotPort = 1;
constexpr int kSlotUniverse = 4;
constexpr int kSlotWait = 5;
constexpr int kSlotName = 6;
constexpr int kSlotValue = 7;
constexpr int kSlotSerial = 8;
constexpr int kSlotNoReset = 21;
constexpr int kSlotKeepQueued = 22;
constexpr int kSlotFixtureUid = 23;

constexpr quint16 kUsbDmxInterfaceType = 0x454E;
constexpr quint16 kOs3PlayerType = 0xFD22;
constexpr int kCategoryFive = 5; // a supply kind that is read back like a hybrid

struct Version
{
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0;
};

bool atLeast(quint32 a, quint32 b, quint32 c, const Version& latest)
{
    if (a != latest.major)
        return a > latest.major;
    if (b != latest.minor)
        return b > latest.minor;
    return c >= latest.build;
}

QString codeText(const ZqCommand* cmd)
{
    return QString::number(static_cast<int>(cmd->command()));
}

// Commands handed to the driver while the supply still owns them. The supply
// may end one before the driver has let it go: a stray or secondary reply of
// the same code, a quiet time, a disconnect. Such a command is freed by the
// driver's side instead: taken back unrun when the driver reaches it, or
// freed once the driver has run it. The driver's side touches an entry only
// while its memory is alive, so addresses cannot be mistaken for each other.
class HandOver
{
public:
    enum class Take { Untracked, Run, TakenBack };

    // Supply's thread, just before the hand-over.
    void post(ZqCommand* cmd)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_entries.contains(cmd))
            m_entries.insert(cmd, State::Posted);
    }

    // Driver's thread, before running a command.
    Take take(ZqCommand* cmd)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(cmd);
        if (it == m_entries.end())
            return Take::Untracked;
        if (it.value() == State::Withdrawn) {
            m_entries.erase(it);
            lock.unlock();
            delete cmd;
            return Take::TakenBack;
        }
        it.value() = State::Running;
        return Take::Run;
    }

    // Driver's thread, after running a command take() answered Run for.
    void release(ZqCommand* cmd)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(cmd);
        if (it == m_entries.end())
            return;
        const bool ended = it.value() == State::Ended;
        m_entries.erase(it);
        lock.unlock();
        if (ended)
            delete cmd;
    }

    // Supply's thread: the supply is done with cmd. True when the driver
    // still has it and frees it; false when the caller frees it now.
    bool retire(ZqCommand* cmd)
    {
        QMutexLocker lock(&m_mutex);
        auto it = m_entries.find(cmd);
        if (it == m_entries.end())
            return false;
        if (it.value() == State::Posted)
            it.value() = State::Withdrawn;
        else if (it.value() == State::Running)
            it.value() = State::Ended;
        return true;
    }

    bool driverHolds(ZqCommand* cmd)
    {
        QMutexLocker lock(&m_mutex);
        const State state = m_entries.value(cmd, State::Ended);
        return state == State::Posted || state == State::Running;
    }

    // Once the driver has stopped: everything it never let go.
    QList<ZqCommand*> takeAll()
    {
        QMutexLocker lock(&m_mutex);
        QList<ZqCommand*> all = m_entries.keys();
        m_entries.clear();
        return all;
    }

private:
    enum class State { Posted, Running, Withdrawn, Ended };
    QMutex m_mutex;
    QHash<ZqCommand*, State> m_entries;
};

// Fire-and-forget commands the driver has been sent but may not have run.
// The driver deletes each one on its own thread when it has run it; what is
// left once the driver has stopped never reached it and is freed here.
struct PostedCommands
{
    QMutex mutex;
    QSet<ZqCommand*> commands;
};

} // namespace

struct DorvDevice::Impl
{
    struct PortQueue
    {
        QList<ZqCommand*> queue;
        bool running = false;
        // The head while the driver has it; null when the head only waits
        // (or the port is held by the set window).
        ZqCommand* inDriver = nullptr;
        // Handed out, then dropped by a clear: the driver still runs them.
        QList<ZqCommand*> detached;
    };

    struct PendingRead
    {
        QString name;
        ZqCommand* cmd = nullptr;
    };

    quint64 serialNumber = 0xFFFFFFFFFFFFFFFFull;
    DORV_INTERFACE interfaceKind = DORV_INTERFACE::Unset;
    QList<Port*> ports;
    std::vector<PortQueue> portQueues;
    DriverThread* driver = nullptr;
    bool hasLatestFirmware = true;
    Version latestOstrel;
    Version latestTranqelPro;
    Version latestRulo;
    QVariant storedNodeCount = unreadPropertyValue();
    QList<QVariant> countedFixtures;
    QList<quint32> proxyFixtureUids;

    QList<ZqCommand*> deviceQueue;
    bool deviceRunning = false;
    bool busyReported = false;
    ZqCommonUtils::Timer* setsTimer = nullptr;
    quint8 setsPort = NoSetsPort;
    ZqCommonUtils::Timer* discoveryTimer = nullptr;
    QMultiHash<int, PendingRead> pendingReads;
    bool discoveringFixtures = false;
    bool settingValue = false;
    std::shared_ptr<PostedCommands> posted = std::make_shared<PostedCommands>();
    std::shared_ptr<HandOver> handOver = std::make_shared<HandOver>();
    QMetaObject::Connection driverLink;

    // The interface's own serial number carries its manufacturer id above
    // bit 31, which gives it product type 0: its interface kind tells it too.
    bool isUsbDmxInterface() const
    {
        return ProductTypeUtilities::productTypeFromSN(serialNumber) == kUsbDmxInterfaceType
            || interfaceKind == DORV_INTERFACE::UsbDmx;
    }

    // The first queue position wrapping may touch: never the head the
    // driver is running.
    static int firstMovable(const PortQueue& q)
    {
        return (q.inDriver && !q.queue.isEmpty() && q.queue.first() == q.inDriver) ? 1 : 0;
    }

    void forgetPendingRead(ZqCommand* cmd)
    {
        for (auto it = pendingReads.begin(); it != pendingReads.end();) {
            if (it->cmd == cmd)
                it = pendingReads.erase(it);
            else
                ++it;
        }
    }

    void forgetPendingReads(int fixtureUid, const QString& name)
    {
        for (auto it = pendingReads.find(fixtureUid); it != pendingReads.end() && it.key() == fixtureUid;) {
            if (it->name == name)
                it = pendingReads.erase(it);
            else
                ++it;
        }
    }

    // Frees a command that never reached the driver.
    void destroyUnsent(ZqCommand* cmd)
    {
        forgetPendingRead(cmd);
        delete cmd;
    }

    // Only a linked driver takes commands through the hand-over; without
    // one, whoever listens to sendCommand merely looks.
    void postToDriver(ZqCommand* cmd)
    {
        if (driverLink)
            handOver->post(cmd);
    }

    // The supply is done with a command that may have gone to the driver:
    // freed now, or by the driver's side once it lets go.
    void retire(ZqCommand* cmd)
    {
        if (!handOver->retire(cmd))
            delete cmd;
    }

    // A command about to be used again (a read-back): itself when the driver
    // has let it go, else a copy, the original retired.
    ZqCommand* reclaim(ZqCommand* cmd)
    {
        if (!handOver->driverHolds(cmd))
            return cmd;
        ZqCommand* copy = DorvDevice::copyCommand(cmd);
        retire(cmd);
        return copy;
    }

    // Empties a port's queue and releases the port. The head the driver is
    // running is kept aside until its end report.
    void dropPortQueue(PortQueue& q)
    {
        for (ZqCommand* cmd : std::as_const(q.queue)) {
            if (cmd == q.inDriver)
                q.detached.append(cmd);
            else
                destroyUnsent(cmd);
        }
        q.queue.clear();
        q.inDriver = nullptr;
        q.running = false;
    }

    void trackPosted(ZqCommand* cmd)
    {
        std::shared_ptr<PostedCommands> tracker = posted;
        {
            QMutexLocker lock(&tracker->mutex);
            tracker->commands.insert(cmd);
        }
        QObject::connect(cmd, &QObject::destroyed, [tracker, cmd] {
            QMutexLocker lock(&tracker->mutex);
            tracker->commands.remove(cmd);
        });
    }

    // Once the driver has stopped. A command can be in a queue and in the
    // hand-over at once: each is freed once.
    void freeEverything()
    {
        QSet<ZqCommand*> left;
        for (PortQueue& q : portQueues) {
            for (ZqCommand* cmd : std::as_const(q.queue))
                left.insert(cmd);
            for (ZqCommand* cmd : std::as_const(q.detached))
                left.insert(cmd);
            q.queue.clear();
            q.detached.clear();
            q.inDriver = nullptr;
        }
        for (ZqCommand* cmd : std::as_const(deviceQueue))
            left.insert(cmd);
        deviceQueue.clear();
        pendingReads.clear();
        for (ZqCommand* cmd : handOver->takeAll())
            left.insert(cmd);
        {
            QMutexLocker lock(&posted->mutex);
            left.unite(posted->commands);
            posted->commands.clear();
        }
        qDeleteAll(left);
    }
};

DorvDevice::DorvDevice(QObject* parent) : Device(parent), d(new Impl)
{
    ZqCommand::registerMetaType();
    qRegisterMetaType<FixtureDevice::FixtureType>("FixtureDevice::FixtureType");
    qRegisterMetaType<QVector<QVariant>>("QVector<QVariant>");

    d->setsTimer = ZqCommonUtils::Timer::create(this);
    setObjectName(QStringLiteral("DorvDevice UID[%1]").arg(uid()));
    setDeviceCategory(Category::Dorv);
    connect(d->setsTimer, &ZqCommonUtils::Timer::timeout, this, &DorvDevice::stopReceivingSets);

    SignalRelay::relayDeclared(this, parent,
                               {SIGNAL(createdDorvPort(quint32,quint8)),
                                SIGNAL(discoveredFixture(quint32,quint8,quint64)),
                                SIGNAL(discoveredPixelChain(quint32,quint8,quint32,quint32)),
                                SIGNAL(emptyQueue()),
                                SIGNAL(doneDiscoveringFixture(int)),
                                SignalRelay::assignedFixtureToPort(),
                                SIGNAL(settingValues(int)),
                                SignalRelay::disconnectedFixtureFromPort(),
                                SignalRelay::destroyedFixture(),
                                SIGNAL(dorvBusy(quint32,bool)),
                                SIGNAL(discoveryTimerStart(int,bool))});
    connect(this,
            qOverload<quint32, quint8, quint32, QString, FixtureDevice::FixtureType>(
                &DorvDevice::assignedFixtureToPort),
            this, &DorvDevice::handleAssignedFixtureToPort);
}

DorvDevice::~DorvDevice()
{
    shutdownDriver();
    d->freeEverything();
}

// ------------------------------------------------------------------ identity

void DorvDevice::setSerialNumber(quint64 sn) { d->serialNumber = sn; }
quint64 DorvDevice::serialNumber() const { return d->serialNumber; }

QString DorvDevice::serialNumberString(bool shortForm) const
{
    return QString::number(d->serialNumber, 16).toUpper().rightJustified(shortForm ? 8 : 16, QLatin1Char('0'));
}

void DorvDevice::setDorvInterface(DORV_INTERFACE kind) { d->interfaceKind = kind; }
quint8 DorvDevice::dorvInterface() const { return static_cast<quint8>(d->interfaceKind); }

// --------------------------------------------------------------------- ports

void DorvDevice::addPort(Port::PortType type, quint8 index)
{
    auto* port = new Port(this, uid(), index);
    port->setPortType(type);
    d->ports.append(port);
    d->portQueues.emplace_back();
    emit createdDorvPort(uid(), index);
    logLine(LOG_FINEST_TRACE, QStringLiteral("Attached port type %1.").arg(int(type)));
}

quint8 DorvDevice::portCount() const { return static_cast<quint8>(d->ports.size() & 0xFF); }

Port* DorvDevice::getPort(quint8 index) const
{
    return index < d->ports.size() ? d->ports.at(index) : nullptr;
}

QList<quint32> DorvDevice::fixtureUIDList() const
{
    QList<quint32> uids;
    for (const Port* port : d->ports)
        uids += port->fixtureUIDList();
    return uids;
}

QList<quint32> DorvDevice::fixtureUIDListByPort(quint8 index) const
{
    const Port* port = getPort(index);
    return port ? port->fixtureUIDList() : QList<quint32>();
}

QList<quint32> DorvDevice::dravicFixtureUIDList() const
{
    QList<quint32> uids;
    for (const Port* port : d->ports)
        uids += port->dravicFixtureUIDList();
    return uids;
}

QList<quint32> DorvDevice::proxyFixtureUIDList() const { return d->proxyFixtureUids; }

void DorvDevice::appendProxyFixtureUid(quint32 fixtureUid)
{
    d->proxyFixtureUids.append(fixtureUid);
    const int count = int(fixtureUIDList().size() + d->proxyFixtureUids.size());
    emit devicePropertyValue(rtti(), uid(), QStringLiteral("dorv_node_count"), count);
}

void DorvDevice::removeProxyFixtureUid(quint32 fixtureUid) { d->proxyFixtureUids.removeAll(fixtureUid); }

QVariant DorvDevice::nodeCount() const
{
    if (d->ports.size() != 1)
        return unreadPropertyValue();
    const QList<quint32> dravic = dravicFixtureUIDList();
    if (!dravic.isEmpty())
        return int(dravic.size());
    return d->storedNodeCount;
}

void DorvDevice::handleFixtureAlreadyExists(int fixtureUid)
{
    const QVariant key(fixtureUid);
    if (!d->countedFixtures.contains(key)) {
        d->countedFixtures.append(key);
        d->storedNodeCount = int(d->countedFixtures.size());
    }
    emit devicePropertyValue(rtti(), uid(), QStringLiteral("dorv_node_count"), d->storedNodeCount);
}

void DorvDevice::handleAssignedFixtureToPort(quint32, quint8, quint32 fixtureUID, QString,
                                             FixtureDevice::FixtureType type)
{
    // Driver-chip chains are counted by the ports' own lists.
    if (type == FixtureDevice::TypeDravicString)
        return;
    handleFixtureAlreadyExists(int(fixtureUID));
}

void DorvDevice::highlightSerialNumber(quint64 sn, bool byte1Mask, bool byte2Mask, bool byte3Mask,
                                       bool byte4Mask, quint8 ch1DMX, quint8 ch2DMX, quint8 ch3DMX,
                                       quint32 universe)
{
    const QList<Port*> ports = d->ports;
    for (Port* port : ports)
        port->highlightSerialNumber(sn, byte1Mask, byte2Mask, byte3Mask, byte4Mask, ch1DMX, ch2DMX, ch3DMX,
                                    universe);
}

void DorvDevice::blindFixtureAddressBySN(const QHash<quint64, quint16>&) {}

// ------------------------------------------------------------------ firmware

void DorvDevice::setLatestOstrelFirmwareVersion(quint32 major, quint32 minor, quint32 build)
{
    d->latestOstrel = {major, minor, build};
}

void DorvDevice::setLatestTranqelPRoFirmware(quint32 major, quint32 minor, quint32 build)
{
    d->latestTranqelPro = {major, minor, build};
}

void DorvDevice::setRuloLatestFirmware(quint32 major, quint32 minor, quint32 build)
{
    d->latestRulo = {major, minor, build};
}

bool DorvDevice::getHasLatestFirmware()
{
    const quint16 type = ProductTypeUtilities::productTypeFromSN(d->serialNumber);
    if (d->isUsbDmxInterface()) {
        const quint16 v = getFirmwareVersion();
        d->hasLatestFirmware = atLeast(quint32(v >> 8), quint32(v & 0xFF), 0, d->latestRulo);
    } else if (type == kOs3PlayerType) {
        // The player's 16-bit form lacks the major: compare the whole version.
        const quint32 v = packedFirmwareVersion();
        d->hasLatestFirmware = atLeast((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, d->latestOstrel);
    }
    return d->hasLatestFirmware;
}

void DorvDevice::checkLatestFirmware(quint32 packed, quint32 major, quint32 minor, quint32 build)
{
    d->hasLatestFirmware =
        atLeast((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF, Version{major, minor, build});
}

// --------------------------------------------------------------------- hooks

void DorvDevice::setDriverThread(DriverThread*)
{
    // Said even while a factory has the supply's signals blocked.
    const bool wasBlocked = blockSignals(false);
    logLine(LOG_WARNING, QStringLiteral("setDriverThread() not reimplemented for this device."));
    blockSignals(wasBlocked);
}

bool DorvDevice::deviceSpecificDeviceCommandExecutor(ZqCommand*)
{
    logLine(LOG_WARNING, QStringLiteral("deviceSpecificDeviceCommandExecutor() not reimplemented for this device."));
    return true;
}

bool DorvDevice::deviceSpecificPortCommandExecutor(quint8, ZqCommand*)
{
    logLine(LOG_WARNING, QStringLiteral("deviceSpecificPortCommandExecutor() not reimplemented for this device."));
    return false;
}

void DorvDevice::unqueueCommand(bool)
{
    logLine(LOG_WARNING, QStringLiteral("unqueueCommand() not reimplemented for this device."));
}

bool DorvDevice::driverOwnsDeviceCommand(const ZqCommand*) const { return false; }

ZqCommand* DorvDevice::copyCommand(const ZqCommand* cmd)
{
    Q_ASSERT_X(!cmd->zqdmxPacket(), "DorvDevice::copyCommand", "a command with a packet is never copied");
    auto* copy = new ZqCommand;
    copy->setCommand(cmd->command());
    copy->arguments() = cmd->arguments();
    copy->miscData() = cmd->miscData();
    copy->byteArray() = cmd->byteArray();
    return copy;
}

bool DorvDevice::connected() const { return false; }
void DorvDevice::usbDisconnect(bool) {}

void DorvDevice::abandonLink()
{
    usbDisconnect(true);
}

bool DorvDevice::linkSettled() const { return true; }

quint16 DorvDevice::getFirmwareVersion()
{
    logLine(LOG_WARNING, QStringLiteral("getFirmwareVersion() not reimplemented for this device."));
    return 0;
}

quint32 DorvDevice::packedFirmwareVersion()
{
    return quint32(getFirmwareVersion()) << 8;
}

void DorvDevice::reset()
{
    logLine(LOG_WARNING, QStringLiteral("reset() not reimplemented for this device."));
}

QVariant DorvDevice::universe() const { return QVariant(); }
void DorvDevice::handleDiscoverTimeout() {}

DriverThread* DorvDevice::driverThread() const { return d->driver; }
void DorvDevice::setDriver(DriverThread* driver) { d->driver = driver; }

void DorvDevice::shutdownDriver()
{
    DriverThread* driver = d->driver;
    d->driver = nullptr;
    if (driver)
        driver->shutdown();
}

bool DorvDevice::logWanted() const
{
    static const QMetaMethod logSignal = QMetaMethod::fromSignal(&Device::log);
    return isSignalConnected(logSignal);
}

void DorvDevice::stopDiscoveryTimer()
{
    if (d->discoveryTimer && d->discoveryTimer->isActive())
        d->discoveryTimer->stop();
}

bool DorvDevice::hasDiscoveryTimer() const { return d->discoveryTimer != nullptr; }
bool DorvDevice::discoveryTimerRunning() const { return d->discoveryTimer && d->discoveryTimer->isActive(); }

void DorvDevice::destroyDiscoveryTimer()
{
    ZqCommonUtils::Timer* timer = d->discoveryTimer;
    if (!timer)
        return;
    d->discoveryTimer = nullptr;
    timer->disconnect(this);
    timer->stop();
    // Often called from the timer's own time-out.
    timer->deleteLater();
}

void DorvDevice::clearNodeCount()
{
    d->countedFixtures.clear();
    d->storedNodeCount = unreadPropertyValue();
}

void DorvDevice::linkDriver(Qt::ConnectionType type)
{
    DriverThread* driver = d->driver;
    if (!driver)
        return;
    disconnect(d->driverLink);
    // Every command reaches the driver through the hand-over, so one the
    // supply ended meanwhile is never run or freed under the driver.
    std::shared_ptr<HandOver> handOver = d->handOver;
    d->driverLink = connect(
        this, &DorvDevice::sendCommand, driver,
        [driver, handOver](ZqCommand* cmd) {
            const HandOver::Take take = handOver->take(cmd);
            if (take == HandOver::Take::TakenBack)
                return;
            driver->receiveCommand(cmd);
            if (take == HandOver::Take::Run)
                handOver->release(cmd);
        },
        type);
}

void DorvDevice::setDiscoveringFixtures(bool on) { d->discoveringFixtures = on; }
void DorvDevice::setSettingValue(bool on) { d->settingValue = on; }

// -------------------------------------------------------------------- queues

bool DorvDevice::portCommandQueueFull(quint8 portIndex)
{
    if (portIndex >= d->portQueues.size() || d->portQueues[portIndex].queue.size() < QueueLimit)
        return false;
    logLine(LOG_SEVERE, QStringLiteral("PORT %1 COMMAND QUEUE IS FULL!").arg(portIndex));
    return true;
}

bool DorvDevice::deviceCommandQueueFull()
{
    if (d->deviceQueue.size() < QueueLimit)
        return false;
    logLine(LOG_SEVERE, QStringLiteral("DEVICE COMMAND QUEUE IS FULL!"));
    return true;
}

bool DorvDevice::portCommandRequested(quint8 portIndex) const
{
    return portIndex < d->portQueues.size() && !d->portQueues[portIndex].queue.isEmpty();
}

bool DorvDevice::deviceCommandRequested() const { return !d->deviceQueue.isEmpty(); }

bool DorvDevice::portsBusy() const
{
    for (const Impl::PortQueue& q : d->portQueues) {
        if (q.running)
            return true;
    }
    return false;
}

QList<ZqCommand*> DorvDevice::portQueue(quint8 portIndex) const
{
    return portIndex < d->portQueues.size() ? d->portQueues[portIndex].queue : QList<ZqCommand*>();
}

QList<ZqCommand*> DorvDevice::deviceQueue() const { return d->deviceQueue; }

bool DorvDevice::isPortRunning(quint8 portIndex) const
{
    return portIndex < d->portQueues.size() && d->portQueues[portIndex].running;
}

bool DorvDevice::isDeviceRunning() const { return d->deviceRunning; }
bool DorvDevice::isReceivingSets() const { return d->setsTimer->isActive(); }

void DorvDevice::appendDeviceCommand(ZqCommand* cmd)
{
    d->deviceQueue.append(cmd);
    commandExecutor();
}

void DorvDevice::enqueueDeviceCommand(ZqCommand* cmd) { d->deviceQueue.append(cmd); }

ZqCommand* DorvDevice::takePortCommand(quint8 portIndex)
{
    if (portIndex >= d->portQueues.size() || d->portQueues[portIndex].queue.isEmpty())
        return nullptr;
    Impl::PortQueue& q = d->portQueues[portIndex];
    ZqCommand* cmd = q.queue.takeFirst();
    if (q.inDriver == cmd)
        q.inDriver = nullptr;
    d->forgetPendingRead(cmd);
    return cmd;
}

void DorvDevice::setPortRunning(quint8 portIndex, bool running)
{
    if (portIndex < d->portQueues.size())
        d->portQueues[portIndex].running = running;
}

void DorvDevice::handOutPortHead(quint8 portIndex)
{
    setPortRunning(portIndex, false);
    takePortCommand(portIndex);
}

void DorvDevice::dropPortHead(quint8 portIndex)
{
    delete takePortCommand(portIndex);
    setPortRunning(portIndex, false);
}

void DorvDevice::followAdvancedMode(quint8 portIndex, const ZqCommand* cmd)
{
    if (Port* port = getPort(portIndex))
        port->setInAdvancedMode(cmd->command() == ASYNCCMD::AdvancedModeEntry);
}

bool DorvDevice::isInAdvancedMode()
{
    for (const Port* port : std::as_const(d->ports)) {
        if (port->isInAdvancedMode())
            return true;
    }
    return false;
}

void DorvDevice::restartDiscoveryTimer(int ms)
{
    if (!d->discoveryTimer) {
        // A child, unlike a bare timer, goes with the supply.
        d->discoveryTimer = ZqCommonUtils::Timer::create(this);
        connect(d->discoveryTimer, &ZqCommonUtils::Timer::timeout, this, &DorvDevice::handleDiscoverTimeout);
    }
    d->discoveryTimer->setSingleShot(false);
    d->discoveryTimer->start(ms);
}

void DorvDevice::receivePortCommand(quint8 portIndex, ZqCommand* portCmd)
{
    if (!portCmd)
        return;
    if (portIndex >= d->portQueues.size()) {
        logLine(LOG_SEVERE, QStringLiteral("Dorv[%1] Port[%2] receivePortCommand() - %3 NO SUCH PORT")
                                .arg(uid()).arg(portIndex).arg(codeText(portCmd)));
        delete portCmd;
        return;
    }
    const bool usbLink = d->interfaceKind == DORV_INTERFACE::UsbDmx || d->interfaceKind == DORV_INTERFACE::UsbPlayer;
    if (!isDiscovered() || (usbLink && !connected())) {
        delete portCmd;
        return;
    }
    const ASYNCCMD code = portCmd->command();
    // A clear must get through a full queue: it is how a stuck port is freed.
    const bool clearsQueue = code == ASYNCCMD::ClearQueue
        || (code == ASYNCCMD::ClearQueueAndReset && !portCmd->arguments().at(kSlotKeepQueued).toBool());
    if (!clearsQueue && portCommandQueueFull(portIndex)) {
        logLine(LOG_SEVERE, QStringLiteral("Dorv[%1] Port[%2] receivePortCommand() - %3 QUEUE IS FULL")
                                .arg(uid()).arg(portIndex).arg(codeText(portCmd)));
        delete portCmd;
        return;
    }
    Impl::PortQueue& q = d->portQueues[portIndex];
    if ((code == ASYNCCMD::SendZqDMX || code == ASYNCCMD::HighlightSerialNumber) && (d->deviceRunning || q.running)) {
        // Live output never builds a backlog behind slow work.
        delete portCmd;
        return;
    }
    if (logWanted())
        logLine(LOG_FINEST_TRACE, QStringLiteral("Dorv[%1] Port[%2] receivePortCommand() - %3")
                                      .arg(uid()).arg(portIndex).arg(codeText(portCmd)));

    auto newQueueCommand = [this, portIndex](ASYNCCMD c) {
        auto* cmd = new ZqCommand;
        cmd->setCommand(c);
        // The driver's reply names the supply by slot 0.
        cmd->arguments()[kSlotUid] = uid();
        cmd->arguments()[kSlotPort] = int(portIndex);
        return cmd;
    };

    switch (code) {
    case ASYNCCMD::ClearQueue:
        // Only this port is released: device work keeps running.
        d->dropPortQueue(q);
        delete portCmd;
        return;
    case ASYNCCMD::ClearQueueAndReset: {
        ZqCommand* reset = newQueueCommand(ASYNCCMD::AdvancedModeReset);
        reset->arguments()[kSlotUniverse] = universe();
        if (!portCmd->arguments().at(kSlotKeepQueued).toBool())
            d->dropPortQueue(q);
        q.queue.append(reset);
        delete portCmd;
        break;
    }
    case ASYNCCMD::FixturePropertySet:
        if (portCmd->arguments().at(kSlotWait).toInt() != 0) {
            q.queue.append(portCmd);
            break;
        }
        {
            d->setsPort = portIndex;
            d->setsTimer->setSingleShot(true);
            d->setsTimer->start(SetsWindowMs);
            if (!isInAdvancedMode())
                q.queue.append(newQueueCommand(ASYNCCMD::AdvancedModeEntry));
            // Wrapping never moves or drops the command the driver runs.
            const int from = Impl::firstMovable(q);
            int at = q.queue.size();
            for (int i = from; i < q.queue.size(); ++i) {
                if (q.queue.at(i)->command() == ASYNCCMD::AdvancedModeReset) {
                    at = i;
                    break;
                }
            }
            q.queue.insert(at, portCmd);
            if (portCmd->arguments().at(kSlotNoReset).toBool())
                break;
            if (q.queue.last()->command() == ASYNCCMD::AdvancedModeReset)
                break;
            for (int i = q.queue.size() - 1; i >= from; --i) {
                if (q.queue.at(i)->command() == ASYNCCMD::AdvancedModeReset)
                    d->destroyUnsent(q.queue.takeAt(i));
            }
            // The reset closes the bracket: after the write, in front of the
            // first read behind it.
            int readAt = q.queue.size();
            for (int i = int(q.queue.indexOf(portCmd)) + 1; i < q.queue.size(); ++i) {
                if (q.queue.at(i)->command() == ASYNCCMD::FixturePropertyGet) {
                    readAt = i;
                    break;
                }
            }
            q.queue.insert(readAt, newQueueCommand(ASYNCCMD::AdvancedModeReset));
        }
        break;
    case ASYNCCMD::FixturePropertyGet: {
        const int fixtureUid = portCmd->arguments().at(kSlotFixtureUid).toInt();
        const QString name = portCmd->arguments().at(kSlotName).toString();
        for (auto it = d->pendingReads.find(fixtureUid); it != d->pendingReads.end() && it.key() == fixtureUid;) {
            if (it->name != name) {
                ++it;
                continue;
            }
            ZqCommand* older = it->cmd;
            it = d->pendingReads.erase(it);
            // A pending read has not started (it leaves this list when it
            // does), so it is free to go.
            if (q.queue.removeAll(older) > 0)
                d->destroyUnsent(older);
        }
        d->pendingReads.insert(fixtureUid, Impl::PendingRead{name, portCmd});
        q.queue.append(portCmd);
        break;
    }
    default:
        q.queue.append(portCmd);
        break;
    }

    // Start execution.
    const Impl::PortQueue& started = d->portQueues[portIndex];
    if (d->setsTimer->isActive() && !started.queue.isEmpty()
        && started.queue.first()->command() != ASYNCCMD::AdvancedModeEntry)
        return;
    if (d->discoveryTimer && d->discoveryTimer->isActive())
        return;
    commandExecutor();
}

void DorvDevice::commandExecutor()
{
    // Device work first; port work waits while it runs.
    while (!d->deviceQueue.isEmpty()) {
        if (d->deviceRunning || portsBusy())
            return;
        ZqCommand* cmd = d->deviceQueue.first();
        Q_ASSERT_X(cmd, "DorvDevice::commandExecutor", "NULL != cmd");
        const bool wait = cmd->arguments().at(kSlotWait).toBool();
        if (wait)
            unqueueCommand(false);
        if (!deviceSpecificDeviceCommandExecutor(cmd)) {
            if (wait)
                unqueueCommand(true);
            if (!d->deviceQueue.isEmpty() && d->deviceQueue.first() == cmd)
                delete d->deviceQueue.takeFirst();
            continue;
        }
        d->deviceRunning = true;
        if (!d->busyReported) {
            d->busyReported = true;
            emit dorvBusy(uid(), true);
        }
        ZqCommand* out = cmd;
        if (driverOwnsDeviceCommand(cmd)) {
            // The supply ends this one itself, maybe before the driver has
            // run it: the driver gets a copy of its own to delete.
            out = copyCommand(cmd);
            d->trackPosted(out);
        } else {
            d->postToDriver(cmd);
        }
        emit sendCommand(out);
        if (wait)
            unqueueCommand(true);
        break;
    }

    if (d->deviceQueue.isEmpty()) {
        for (int i = 0; i < int(d->portQueues.size()); ++i) {
            if (d->portQueues[i].queue.isEmpty())
                continue;
            if (d->portQueues[i].running)
                break;
            d->portQueues[i].running = true;
            if (!d->busyReported) {
                d->busyReported = true;
                emit dorvBusy(uid(), true);
            }
            ZqCommand* cmd = d->portQueues[i].queue.first();
            Q_ASSERT_X(cmd, "DorvDevice::commandExecutor", "NULL != cmd");
            const ASYNCCMD code = cmd->command();
            if (code == ASYNCCMD::FixturePropertyGet)
                d->forgetPendingReads(cmd->arguments().at(kSlotFixtureUid).toInt(),
                                      cmd->arguments().at(kSlotName).toString());
            // While the set window is open only entries go out, to ports
            // not yet in programming mode; the rest wait with the port held.
            if (d->setsTimer->isActive()
                && !(code == ASYNCCMD::AdvancedModeEntry && !d->ports.at(i)->isInAdvancedMode()))
                continue;

            const bool unq = cmd->arguments().at(kSlotWait).toBool() || code == ASYNCCMD::AdvancedModeEntry;
            if (unq)
                unqueueCommand(false);
            const qsizetype queuedBefore = d->portQueues[i].queue.size();
            const bool handedOut = deviceSpecificPortCommandExecutor(quint8(i), cmd);
            if (handedOut) {
                const QVariant u = universe();
                if (u.isValid())
                    cmd->arguments()[kSlotUniverse] = u;
                Impl::PortQueue& q = d->portQueues[i];
                if (!q.queue.isEmpty() && q.queue.first() == cmd) {
                    q.inDriver = cmd;
                    d->postToDriver(cmd);
                } else {
                    d->trackPosted(cmd);
                }
                // The command may be gone once sent (a direct receiver).
                emit sendCommand(cmd);
                if (code == ASYNCCMD::FixturePropertySet)
                    emit devicePropertyValue(rtti(), uid(), QStringLiteral("update"), QVariant());
            }
            if (unq)
                unqueueCommand(true);
            // A hook that dropped the head and let the port go: the next
            // head is served now, not left until something else runs us.
            const Impl::PortQueue& after = d->portQueues[i];
            if (!handedOut && !after.running && !after.queue.isEmpty() && after.queue.size() < queuedBefore)
                --i;
        }
    }

    if (d->busyReported && !portsBusy() && !d->deviceRunning) {
        d->busyReported = false;
        emit dorvBusy(uid(), false);
    }
}

void DorvDevice::stopReceivingSets()
{
    d->setsTimer->stop();
    d->setsPort = NoSetsPort;
    // Release every port the window held; a port whose head the driver runs
    // stays busy until that head's end report.
    for (Impl::PortQueue& q : d->portQueues) {
        if (q.running && !q.inDriver)
            q.running = false;
    }
    commandExecutor();
}

void DorvDevice::endPortCommand(quint8 portIndex, ASYNCCMD code)
{
    if (portIndex >= d->portQueues.size()) {
        logLine(LOG_SEVERE, QStringLiteral("End of command %1 for port %2, which this supply does not have.")
                                .arg(int(code)).arg(portIndex));
        return;
    }
    {
        // A command a clear dropped while the driver ran it ends first.
        Impl::PortQueue& q = d->portQueues[portIndex];
        for (int i = 0; i < q.detached.size(); ++i) {
            if (q.detached.at(i)->command() == code) {
                d->retire(q.detached.takeAt(i));
                return;
            }
        }
        if (q.queue.isEmpty())
            return;
    }
    Impl::PortQueue& q = d->portQueues[portIndex];
    ZqCommand* cmd = q.queue.first();
    Q_ASSERT_X(cmd, "DorvDevice::endPortCommand", "NULL != cmd");
    if (cmd->command() != code) {
        logLine(LOG_SEVERE, QStringLiteral("COMMAND COMPLETION MISMATCH!!!"));
        return;
    }
    q.queue.removeFirst();
    if (q.inDriver == cmd)
        q.inDriver = nullptr;
    d->forgetPendingRead(cmd);
    qCDebug(lcSupplyQueue, "Dorv:[%u] Port:[%d] Queue size = %lld", uid(), int(portIndex),
            static_cast<long long>(q.queue.size()));

    bool readBack = false;
    if (code == ASYNCCMD::FixturePropertySet) {
        const QString name = cmd->arguments().at(kSlotName).toString();
        const QVariant value = cmd->arguments().at(kSlotValue);
        const int category = int(rtti());
        const bool noReadBack = category == int(Category::Hybrid) || category == kCategoryFive
            || d->interfaceKind == DORV_INTERFACE::UsbDmx || d->interfaceKind == DORV_INTERFACE::UsbPlayer;
        if (name == QLatin1String("led_mode") && value.toInt() == 1) {
            emit fixturePropertyMapByteData(quint32(cmd->arguments().at(kSlotSerial).toULongLong() & 0xFFFFFFFFu),
                                            name, QVector<QVariant>{1});
        } else if (name == QLatin1String("led_mode") || !noReadBack) {
            cmd = d->reclaim(cmd);
            cmd->setCommand(ASYNCCMD::FixturePropertyGet);
            q.queue.append(cmd);
            readBack = true;
        }
    }
    if (!readBack)
        d->retire(cmd);

    d->portQueues[portIndex].running = false;
    commandExecutor();
    if (d->portQueues[portIndex].queue.isEmpty() && !readBack && !d->discoveringFixtures)
        emit emptyQueue();
}

void DorvDevice::endDeviceCommand(ASYNCCMD code)
{
    if (d->deviceQueue.isEmpty())
        return;
    ZqCommand* cmd = d->deviceQueue.first();
    Q_ASSERT_X(cmd, "DorvDevice::endDeviceCommand", "NULL != currentCommand");
    if (cmd->command() != code) {
        logLine(LOG_SEVERE, QStringLiteral("COMMAND COMPLETION MISMATCH!!!"));
        return;
    }
    d->deviceQueue.removeFirst();
    bool done = true;
    const bool usbDmxInterface = d->isUsbDmxInterface();
    switch (code) {
    case ASYNCCMD::DiscoverFixtures:
        d->retire(cmd);
        emit doneDiscoveringFixture(int(uid()));
        d->discoveringFixtures = false;
        if (!d->ports.isEmpty() || !d->deviceQueue.isEmpty())
            commandExecutor();
        break;
    case ASYNCCMD::RdmPropertyGet:
        // The interface answers a read in further reports of its own.
        done = !usbDmxInterface;
        d->retire(cmd);
        break;
    case ASYNCCMD::RdmPropertySet:
        if (usbDmxInterface) {
            cmd = d->reclaim(cmd);
            cmd->setCommand(ASYNCCMD::RdmPropertyGet);
            d->deviceQueue.append(cmd);
            done = false;
        } else {
            d->retire(cmd);
        }
        break;
    default:
        d->retire(cmd);
        break;
    }
    d->deviceRunning = false;
    // After a connect its caller goes on by queueing the next request. Requests
    // already waiting behind a connect or a disconnect go on (a disconnect and
    // the next connect behind a connect the user called off; requests the
    // driver answers without a link): no later request may come to move them.
    const bool link = code == ASYNCCMD::UsbConnect || code == ASYNCCMD::UsbDisconnect;
    if (!link || !d->deviceQueue.isEmpty())
        commandExecutor();
    if (!d->deviceQueue.isEmpty() || !done || code == ASYNCCMD::UsbEnableLivePlay)
        return;
    if (rtti() == Category::Dorv) {
        if (!d->settingValue && !d->discoveringFixtures)
            emit emptyQueue();
        return;
    }
    for (const Impl::PortQueue& q : d->portQueues) {
        if (!q.queue.isEmpty())
            return;
    }
    emit emptyQueue();
}

void DorvDevice::handleUnidirectionalCommandReply(quint32 dorvUID, quint8 portIndex, quint32 cmdType)
{
    if (dorvUID != uid())
        return;
    endPortCommand(portIndex, static_cast<ASYNCCMD>(cmdType));
}

void DorvDevice::handleEndLastCommand(int deviceUid)
{
    if (quint32(deviceUid) != uid() || d->deviceQueue.isEmpty())
        return;
    // The driver reports it is done with the head: it can go once the
    // driver has let it go.
    ZqCommand* head = d->deviceQueue.takeFirst();
    const bool failedConnect = head->command() == ASYNCCMD::UsbConnect;
    d->retire(head);
    d->deviceRunning = false;
    // A connect that failed: what waits behind it (the disconnect and the
    // next connect of a connect the user called off) goes on, as behind one
    // that succeeded.
    if (failedConnect && !d->deviceQueue.isEmpty())
        commandExecutor();
}

void DorvDevice::handleDorvDeviceFault(quint32 dorvUID, quint32)
{
    if (dorvUID != uid() || !linkSettled())
        return;
    setDiscovered(false);
    abandonLink();
}

} // namespace ZqDeviceLib
