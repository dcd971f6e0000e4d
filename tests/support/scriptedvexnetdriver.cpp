/*
 * Plays the network side of the driver: receiveCommand() records or counts a command, then
 * answer() emits the reply the test has scripted, if there is one. The test's thread sets the
 * script and reads the record while commands arrive on the driver's thread, so m_mutex guards
 * both; the frame counter and the recording switch are atomics instead. The wait functions poll
 * those counts while they run the caller's events. Script a reply before the command that needs it
 * is sent, since a command is answered only as it arrives.
 */
#include "scriptedvexnetdriver.h"

#include "driversettle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ZqDeviceLib {

namespace {
// Positions in a command's argument list. Which ones are read depends on the command code.
constexpr int kSlotUid = 0;
constexpr int kSlotPort = 1;
constexpr int kSlotIp = 2;
constexpr int kSlotKind = 5;
constexpr int kSlotValue = 7;
constexpr int kSlotSerial = 8;
constexpr int kSlotNextAddress = 10;
constexpr int kSlotLastAddress = 11;
constexpr int kSlotId = 12;
// The value of kSlotKind that marks a write to a variable; only such writes change m_variables.
constexpr uint kKindVariable = 6;

// Tests the condition before the deadline, so one that already holds succeeds even with a timeout
// of 0. The short sleep keeps the loop from spinning.
bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
} // namespace

ScriptedVexNETDriver::ScriptedVexNETDriver() : VexNETDriverThread(nullptr)
{
    setObjectName(QStringLiteral("ScriptedVexNETDriver"));
}

ScriptedVexNETDriver::~ScriptedVexNETDriver() = default;

void ScriptedVexNETDriver::setVariable(quint16 id, quint32 value)
{
    QMutexLocker lock(&m_mutex);
    m_variables.insert(id, value);
}

void ScriptedVexNETDriver::answerWrites(bool ok)
{
    QMutexLocker lock(&m_mutex);
    m_answerWrites = true;
    m_writesOk = ok;
}

void ScriptedVexNETDriver::setPortTypes(const QByteArray& types)
{
    QMutexLocker lock(&m_mutex);
    m_portTypes = types;
    // A flag of its own, so an empty list of types is still answered, with a count of 0.
    m_answerPorts = true;
}

void ScriptedVexNETDriver::setFixtures(const QList<Fixture>& fixtures)
{
    QMutexLocker lock(&m_mutex);
    m_fixtures = fixtures;
    m_answerFixtures = true;
}

void ScriptedVexNETDriver::setEeprom(quint64 sn, const QByteArray& bytes)
{
    QMutexLocker lock(&m_mutex);
    m_eeprom.insert(sn, bytes);
}

int ScriptedVexNETDriver::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_received.size());
}

QList<ScriptedVexNETDriver::Received> ScriptedVexNETDriver::received() const
{
    // Hands out a copy, so the test can walk it while more commands arrive.
    QMutexLocker lock(&m_mutex);
    return m_received;
}

QList<ASYNCCMD> ScriptedVexNETDriver::codes() const
{
    QMutexLocker lock(&m_mutex);
    QList<ASYNCCMD> codes;
    for (const Received& r : m_received)
        codes.append(r.code);
    return codes;
}

bool ScriptedVexNETDriver::waitForCount(int n, int timeoutMs) const
{
    return waitUntil([this, n] { return count() >= n; }, timeoutMs);
}

bool ScriptedVexNETDriver::waitForFrames(int n, int timeoutMs) const
{
    return waitUntil([this, n] { return frames() >= n; }, timeoutMs);
}

void ScriptedVexNETDriver::settle()
{
    // A recorded frame raises this sum by two, an unrecorded one by one, so frames show up in it
    // with recording off as well.
    settleDriver(this, [this] { return count() + frames(); });
}

void ScriptedVexNETDriver::receiveCommand(ZqCommand* command)
{
    if (!command)
        return;
    // Read now because answer() may delete the command.
    const ASYNCCMD code = command->command();
    const bool frame = code == ASYNCCMD::SendZqDMX || code == ASYNCCMD::HighlightSerialNumber;
    if (!frame || m_recordFrames) {
        // This lock must end with the block: answer() takes the same mutex, which is not
        // recursive.
        QMutexLocker lock(&m_mutex);
        m_received.append({code, command->arguments()});
    }
    // Counted once recorded, so a test that saw the count sees the record.
    if (frame)
        ++m_frames;
    answer(command);
}

// Expects the lock held. It is released before the signal when there is a value, and is still held
// on return when there is none; the caller's locker copes with both.
void ScriptedVexNETDriver::answerVariable(QMutexLocker<QMutex>& lock, unsigned long ip, quint16 id)
{
    if (!m_variables.contains(id))
        return;
    const quint32 value = m_variables.value(id);
    lock.unlock();
    emit signalDeviceVariableReply(ip, id, value);
}

void ScriptedVexNETDriver::answer(ZqCommand* command)
{
    const QVector<QVariant> args = command->arguments();
    // Read for every code, so even a command that gets no answer needs at least three arguments.
    const unsigned long ip = args.at(kSlotIp).toUInt();
    const quint32 uid = args.at(kSlotUid).toUInt();
    // Each case copies what it needs and unlocks before it emits. A directly connected slot may
    // call back into this object, for example setVariable(), and would deadlock otherwise.
    QMutexLocker lock(&m_mutex);
    switch (command->command()) {
    case ASYNCCMD::SendZqDMX:
    case ASYNCCMD::HighlightSerialNumber:
        lock.unlock();
        // A frame that wants no reply is deleted here; one that wants a reply is left alive.
        if (args.at(ReplyWantedSlot).toBool())
            emit unidirectionalCommandReply(uid, quint8(args.at(kSlotPort).toUInt()), quint32(command->command()));
        else
            delete command;
        return;
    case ASYNCCMD::ValueGet:
        answerVariable(lock, ip, quint16(args.at(kSlotId).toUInt()));
        return;
    case ASYNCCMD::ValueSet: {
        if (!m_answerWrites)
            return;
        // A later read sees the written value: after 80 is written to variable 5, a ValueGet of 5
        // answers 80, even if 5 was never scripted.
        if (args.at(kSlotKind).toUInt() == kKindVariable)
            m_variables.insert(quint16(args.at(kSlotId).toUInt()), args.at(kSlotValue).toUInt());
        const bool ok = m_writesOk;
        lock.unlock();
        emit signalDorvSetProperty(int(uid), QHostAddress(quint32(ip)), ok);
        return;
    }
    case ASYNCCMD::DiscoverPorts: {
        if (!m_answerPorts)
            return;
        const QByteArray types = m_portTypes;
        lock.unlock();
        emit discoveredPorts(quint32(types.size()), types);
        return;
    }
    case ASYNCCMD::DiscoverFixtures: {
        // The driver's own copy.
        delete command;
        // The command is gone by now, but args, ip and uid are copies.
        if (!m_answerFixtures)
            return;
        const QList<Fixture> fixtures = m_fixtures;
        lock.unlock();
        // The start is announced before the fixtures, which follow in scripted order. An empty
        // list gives this signal alone.
        emit discoveringFixtures(int(uid));
        for (const Fixture& f : fixtures)
            emit blinkScanResponse(QHostAddress(quint32(ip)), f.port, f.sn);
        return;
    }
    case ASYNCCMD::FixturePropertyGet: {
        const quint64 sn = args.at(kSlotSerial).toULongLong();
        // A valid last address marks an EEPROM read, which is answered with the single byte at the
        // next address. Without it this is a property read, looked up among the variables.
        if (args.at(kSlotLastAddress).isValid()) {
            const int address = int(args.at(kSlotNextAddress).toUInt());
            const QByteArray bytes = m_eeprom.value(sn);
            // With 4 bytes scripted, addresses 0 to 3 are answered and 4 is not. An unknown serial
            // number yields an empty array, so it gets no answer at all.
            if (address >= bytes.size())
                return;
            // char may be signed; the cast keeps a byte of 0xFF at 255 instead of -1.
            const auto value = static_cast<unsigned char>(bytes.at(address));
            lock.unlock();
            // Only the low 32 bits of the serial number are reported: 0x100000002 becomes 2.
            emit signalBlinkEEReadResponse(ip, (unsigned long)(sn & 0xFFFFFFFFu), (unsigned char)address, value);
            return;
        }
        answerVariable(lock, ip, quint16(args.at(kSlotId).toUInt()));
        return;
    }
    default:
        return; // the supply keeps it
    }
}

} // namespace ZqDeviceLib
