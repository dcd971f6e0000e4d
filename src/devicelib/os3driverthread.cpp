#include "os3driverthread.h"

#include "devicelib/os3usbinterface.h"
#include "devicelib/zqcommand.h"
#include "zqcommon/clock.h"
#include "zqdmx/zqdmx.h"

#include <vector>

namespace ZqDeviceLib {

namespace {

constexpr quint32 UnreachableFault = 1;
constexpr int BeepGapMs = 100;

const QString& connectedProperty()
{
    static const QString name = QStringLiteral("usb_connected");
    return name;
}

void sleepMs(int ms)
{
    ZqCommonUtils::Clock::instance()->sleepMs(ms);
}

} // namespace

Os3DriverThread::Os3DriverThread(QObject* parent)
    : DriverThread(parent)
    , m_libraryVersion(QString::fromLatin1(COs3USBInterface::getLibraryVersion()))
{
    setObjectName(QStringLiteral("Os3DriverThread"));
    setDriverType(Os3Driver);
    logLine(LOG_FINEST_TRACE, QStringLiteral("Thread created by %1.").arg(parent ? parent->objectName() : QString()));
}

Os3DriverThread::~Os3DriverThread()
{
    // Owners end drivers through shutdown(): the worker has stopped, so the
    // link is no longer in use on it.
    delete m_interface;
}

void Os3DriverThread::associateWithSN(quint64 serialNumber)
{
    m_serialNumber = serialNumber;
}

void Os3DriverThread::receiveCommand(ZqCommand* command)
{
    if (!command)
        return;
    const ASYNCCMD code = command->command();
    logLine(LOG_FINEST_TRACE, QStringLiteral("Received command %1.").arg(static_cast<int>(code)));
    const QVector<QVariant> arguments = command->arguments();
    const int uid = int(arguments.value(0).toUInt());
    switch (code) {
    case ASYNCCMD::DiscoverDevices:
        commandDiscoverDorv();
        break;
    case ASYNCCMD::UsbConnect:
        commandUSBConnect(uid);
        break;
    case ASYNCCMD::UsbDisconnect:
        commandUSBDisconnect(uid);
        break;
    case ASYNCCMD::DvDorvProgram:
        sendSupplyProgram(arguments, command->zqdmxPacket());
        break;
    case ASYNCCMD::HighlightSerialNumber:
        zqdmxHighlightSerialNumber(arguments);
        break;
    default:
        runLinePortCommand(command);
        break;
    }
}

COs3USBInterface* Os3DriverThread::getDeviceInterface()
{
    if (m_serialNumber >> 32)
        return nullptr;
    std::vector<COs3USBInterface*> players;
    COs3USBInterface::getControllerList(players);
    COs3USBInterface* found = nullptr;
    for (COs3USBInterface* player : players) {
        if (player->getSerialNumber() == quint32(m_serialNumber)) {
            delete found;
            found = player;
        } else {
            delete player;
        }
    }
    return found;
}

void Os3DriverThread::reportConnected(int uid, bool connected)
{
    emit devicePropertyValue(quint32(uid), connectedProperty(), connected);
}

void Os3DriverThread::connectFailed(int uid)
{
    reportConnected(uid, false);
    emit endLastCommand(uid);
    emit dorvDeviceFault(quint32(uid), UnreachableFault);
}

void Os3DriverThread::commandUSBConnect(int uid)
{
    if (m_interface || m_serialNumber == NoSerialNumber) {
        logLine(LOG_WARNING, QStringLiteral("commandUSBConnect(): Ostrel 3 already connected."));
        reportConnected(uid, true);
        return;
    }
    logLine(LOG_FINEST_TRACE, QStringLiteral("commandUSBConnect()"));
    // No discovery probe may catch the player between finding and connecting it.
    const Os3BusTurn turn;
    m_interface = getDeviceInterface();
    if (!m_interface) {
        connectFailed(uid);
        return;
    }
    if (m_interface->connect() != COs3USBInterface::Success) {
        m_interface->disconnect();
        delete m_interface;
        m_interface = nullptr;
        connectFailed(uid);
        return;
    }
    m_interface->testSpeaker(); // one beep: connected
    reportConnected(uid, true);
}

void Os3DriverThread::commandUSBDisconnect(int uid)
{
    if (!m_interface) {
        // Answered all the same: the supply waits for this answer before its
        // device queue moves on, and a second disconnect queued behind a
        // first one finds the player already gone.
        reportConnected(uid, false);
        return;
    }
    logLine(LOG_FINEST_TRACE, QStringLiteral("commandUSBDisconnect()"));
    // Two beeps: disconnected.
    m_interface->testSpeaker();
    sleepMs(BeepGapMs);
    m_interface->testSpeaker();
    sleepMs(BeepGapMs);
    m_interface->disconnect();
    delete m_interface;
    m_interface = nullptr;
    reportConnected(uid, false);
}

void Os3DriverThread::commandDiscoverDorv()
{
    if (m_serialNumber != NoSerialNumber)
        return;
    logLine(LOG_FINEST_TRACE, QStringLiteral("Searching for Os3 devices..."));
    // Held for the whole pass: a connect from another thread waits until the
    // pass has let every player go, rather than finding one held.
    const Os3BusTurn turn;
    std::vector<COs3USBInterface*> players;
    COs3USBInterface::getControllerList(players);
    for (COs3USBInterface* player : players) {
        const quint64 serialNumber = player->getSerialNumber();
        // A player that does not connect is still reported, with firmware 0.
        player->connect();
        unsigned firmware = 0;
        if (player->getFirmwareVersion(&firmware) != COs3USBInterface::Success)
            firmware = 0;
        const char* driver = player->getDriverVersion();
        const QString driverText = driver ? QString::fromLatin1(driver) : QString();
        player->disconnect();
        emit discoveredDevice(serialNumber, firmware, driverText);
        delete player;
    }
}

void Os3DriverThread::sendZqDMX(QVector<QVariant> arguments, ZqDMX* packet)
{
    if (!m_interface || !packet)
        return;
    const int status = m_interface->dmxFrame(quint8(arguments.value(1).toUInt()), packet->startCode(),
                                             packet->constData(), packet->payloadSize());
    if (status != COs3USBInterface::Success)
        emit dorvDeviceFault(arguments.value(0).toUInt(), UnreachableFault);
}

} // namespace ZqDeviceLib
