/*
 * Runs a driver object on its own worker thread and provides the timed packet sequences for
 * programming fixtures. The constructor starts the worker and moves the object there, so queued
 * calls run on it one after another. A derived driver can hand a command to runLinePortCommand,
 * which picks the sequence; the sequences send through the virtual sendZqDMX and sleep where the
 * device needs time. Arguments travel as a positional list, so whoever builds a command must keep
 * to the indexes read here. The owner ends the driver with shutdown.
 */
#include "driverthread.h"

#include "devicelib/signalrelay.h"
#include "devicelib/zqcommand.h"
#include "zqcommon/clock.h"
#include "zqdmx/zqdmx_advancedmodeentry.h"
#include "zqdmx/zqdmx_advancedmodereset.h"
#include "zqdmx/zqdmx_advancedmodesavesector.h"
#include "zqdmx/zqdmx_advancedmodewrite.h"
#include "zqdmx/zqdmx_serialnumberreadmode.h"

namespace ZqDeviceLib {

namespace {
// Entry holds the driver thread for 5 x 50 + 500 = 750 ms besides the sends, and queued commands
// wait that long.
constexpr int EntryRepeats = 5;
constexpr int EntryGapMs = 50;
constexpr int EntrySettleMs = 500;
constexpr int ResetSettleMs = 4500;
constexpr int SaveSectorSettleMs = 200;
constexpr int WriteByteGapMs = 100;
constexpr int MaxWriteWidth = 4;
constexpr int SupplyProgramSettleMs = 500;

void sleepMs(int ms)
{
    ZqCommonUtils::Clock::instance()->sleepMs(ms);
}
}

DriverThread::DriverThread(QObject* parent) : QObject(nullptr)
{
    // Queued signals copy their arguments through Qt's meta-type system, so these types have to be
    // registered before the first one crosses threads.
    registerLogMetaTypes();
    ZqCommand::registerMetaType();
    setObjectName(QStringLiteral("DriverThread"));
    SignalRelay::relay(this, parent, {SignalRelay::log()});
    m_worker.start(QThread::InheritPriority);
    // Comes last, when the set-up on the creating thread is done. Qt refuses to move an object
    // that has a parent, which is why QObject gets nullptr above. The QThread object itself stays
    // with the creating thread.
    moveToThread(&m_worker);
}

DriverThread::~DriverThread()
{
    // Owners go through shutdown(); this only keeps a forgotten worker from
    // outliving its QThread object.
    if (m_worker.isRunning()) {
        Q_ASSERT_X(QThread::currentThread() != &m_worker, "DriverThread",
                   "a driver must not be deleted on its own worker thread");
        m_worker.quit();
        m_worker.wait();
    }
}

void DriverThread::setDriverType(DriverType type) { m_driverType = type; }
DriverThread::DriverType DriverThread::rtti() const { return m_driverType; }
QThread* DriverThread::workerThread() { return &m_worker; }

void DriverThread::quit()
{
    m_worker.quit();
}

void DriverThread::shutdown()
{
    Q_ASSERT_X(QThread::currentThread() != &m_worker, "DriverThread::shutdown",
               "call from the owner's thread, not from the driver itself");
    // Must come before quit(): the event loop sees the quit only after the running call returns,
    // so wait() would otherwise last as long as a blocked device request. It also has to be here
    // and not in the destructor, where the virtual call would reach only the empty base version.
    cutShort();
    m_worker.quit();
    m_worker.wait();
    // The worker has finished, so no event can reach the object while it is destroyed, and the
    // destructor finds nothing left to stop.
    delete this;
}

void DriverThread::interruptRequest()
{
    // Runs on the caller's thread while the worker may be busy, so an override of cutShort has to
    // be thread-safe. The worker keeps running, unlike after shutdown().
    cutShort();
}

void DriverThread::handleAbortFileTransfer() {}

void DriverThread::receiveCommand(ZqCommand* command)
{
    // The receiver owns the command; an override takes over the duty to delete it.
    delete command;
    logLine(LOG_WARNING, QStringLiteral("receiveCommand() not reimplemented for this driver thread."));
}

void DriverThread::cmdDiscoverDorv()
{
    logLine(LOG_WARNING, QStringLiteral("commandDiscoverDorv() not reimplemented for this driver thread."));
}

void DriverThread::sendZqDMX(QVector<QVariant>, ZqDMX*)
{
    logLine(LOG_WARNING, QStringLiteral("sendZqDMX() not reimplemented for this driver thread."));
}

void DriverThread::zqdmxAdvancedModeEntry(QVector<QVariant> arguments)
{
    ZqDMX_AdvancedModeEntry packet;
    if (!packet.hasAccessCode()) {
        // Without the fixtures' code the entry is pointless; the reply still
        // goes out so the supply's queue moves on.
        logLine(LOG_WARNING, QStringLiteral("Advanced mode entry not sent: the fixture access code setting "
                                            "(%1) is missing or not 12 hex digits.")
                                 .arg(ZqDMX_AdvancedModeEntry::accessCodeSettingKey()));
    } else {
        for (int i = 0; i < EntryRepeats; ++i) {
            sendZqDMX(arguments, &packet);
            sleepMs(EntryGapMs);
        }
        sleepMs(EntrySettleMs);
    }
    reply(arguments, static_cast<quint32>(ASYNCCMD::AdvancedModeEntry));
}

void DriverThread::zqdmxAdvancedModeReset(QVector<QVariant> arguments)
{
    // The packet lives on this stack frame, as in the other sequences, so an override of sendZqDMX
    // must not keep the pointer after it returns.
    ZqDMX_AdvancedModeReset packet;
    sendZqDMX(arguments, &packet);
    sleepMs(ResetSettleMs);
    reply(arguments, static_cast<quint32>(ASYNCCMD::AdvancedModeReset));
}

void DriverThread::zqdmxAdvancedModeSaveSector(QVector<QVariant> arguments)
{
    ZqDMX_AdvancedModeSaveSector packet;
    packet.setSaveSector(static_cast<unsigned char>(arguments.value(13).toUInt() & 0xFF));
    // No reply follows: in a property write, zqdmxAdvancedModeWrite has already sent the one reply
    // for the command.
    sendZqDMX(arguments, &packet);
    sleepMs(SaveSectorSettleMs);
}

void DriverThread::zqdmxAdvancedModeWrite(QVector<QVariant> arguments)
{
    const quint16 first = static_cast<quint16>(arguments.value(9).toUInt());
    const quint32 value = arguments.value(7).toUInt();
    const quint16 last = static_cast<quint16>(arguments.value(11).toUInt());
    const quint32 serialNumber = static_cast<quint32>(arguments.value(8).toULongLong() & 0xFFFFFFFFu);
    // The 16-bit result also catches reversed ranges: first 10 and last 5 give 65532, which is
    // over the limit, and last = first - 1 gives 0. The full range 0 to 65535 wraps to 0 too and
    // is refused.
    const quint16 width = static_cast<quint16>(last - first + 1);

    if (width == 0 || width > MaxWriteWidth) {
        // The value is 32 bits wide; any other span is a bad command, not a write.
        logLine(LOG_WARNING, QStringLiteral("Advanced mode write skipped: %1 bytes from EEPROM address %2 "
                                            "do not hold a 32-bit value.")
                                 .arg(width).arg(first));
    } else {
        ZqDMX_AdvancedModeWrite packet;
        for (int i = 0; i < width; ++i) {
            // Most significant byte first, one packet per address. For value 0x0102 at addresses
            // 16 to 17, the shifts are 8 and 0, so 0x01 goes to 16 and 0x02 to 17. Value bits
            // above the width are dropped.
            const int shift = 8 * (width - 1 - i);
            const unsigned char byte = static_cast<unsigned char>((value >> shift) & 0xFF);
            packet.setEEPROMStartAddress(static_cast<quint16>(first + i));
            packet.setSerialNumber(serialNumber);
            packet.setWriteData(&byte, 1);
            sendZqDMX(arguments, &packet);
            sleepMs(WriteByteGapMs);
        }
    }
    reply(arguments, static_cast<quint32>(ASYNCCMD::FixturePropertySet));
}

void DriverThread::zqdmxHighlightSerialNumber(QVector<QVariant> arguments)
{
    ZqDMX_SerialNumberReadMode packet;
    packet.setSerialNumber(static_cast<quint32>(arguments.value(14).toULongLong() & 0xFFFFFFFFu));
    packet.setByte1Mask(arguments.value(15).toBool());
    packet.setByte2Mask(arguments.value(16).toBool());
    packet.setByte3Mask(arguments.value(17).toBool());
    packet.setByte4Mask(arguments.value(18).toBool());
    packet.setChannel1(static_cast<unsigned char>(arguments.value(19).toUInt() & 0xFF));
    packet.setChannel2(static_cast<unsigned char>(arguments.value(20).toUInt() & 0xFF));
    packet.setChannel3(static_cast<unsigned char>(arguments.value(21).toUInt() & 0xFF));
    // Neither a pause nor a reply follows, unlike the programming sequences.
    sendZqDMX(arguments, &packet);
}

void DriverThread::parentHighlightSerialNumber(QVector<QVariant> arguments)
{
    zqdmxHighlightSerialNumber(arguments);
}

bool DriverThread::runLinePortCommand(ZqCommand* command)
{
    // Taken before the switch, because the SendZqDMX case deletes the command. In the other cases
    // the command is left alive, and the caller still has to dispose of it, whether the result is
    // true or false.
    const QVector<QVariant> arguments = command->arguments();
    switch (command->command()) {
    case ASYNCCMD::SendZqDMX:
        sendZqDMX(arguments, command->zqdmxPacket());
        delete command;
        return true;
    case ASYNCCMD::FixturePropertySet:
        zqdmxAdvancedModeWrite(arguments);
        zqdmxAdvancedModeSaveSector(arguments);
        return true;
    case ASYNCCMD::AdvancedModeEntry:
        zqdmxAdvancedModeEntry(arguments);
        return true;
    case ASYNCCMD::AdvancedModeReset:
        zqdmxAdvancedModeReset(arguments);
        return true;
    default:
        return false;
    }
}

void DriverThread::sendSupplyProgram(const QVector<QVariant>& arguments, ZqDMX* packet)
{
    sendZqDMX(arguments, packet);
    sleepMs(SupplyProgramSettleMs);
    reply(arguments, static_cast<quint32>(ASYNCCMD::DvDorvProgram));
}

void DriverThread::reply(const QVector<QVariant>& arguments, quint32 code)
{
    emit unidirectionalCommandReply(arguments.value(0).toUInt(),
                                    static_cast<quint8>(arguments.value(1).toUInt()), code);
}

void DriverThread::logLine(eLogPriority priority, const QString& text)
{
    emit log(priority, LOG_TYPE_DEVICELIB, objectName(), text);
}

} // namespace ZqDeviceLib
