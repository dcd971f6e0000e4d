/*
 * Commands arrive in receiveCommand(), which notes them under the mutex and then does what
 * script() set for their code, while the test reads the notes through the locking getters. A test
 * that needs a busy driver calls hold() before it sends the command that is to block, and
 * release() afterwards.
 */
#include "recordingdriver.h"

#include "driversettle.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ZqDeviceLib {

RecordingDriver::RecordingDriver() : DriverThread(nullptr)
{
    setObjectName(QStringLiteral("RecordingDriver"));
}

RecordingDriver::~RecordingDriver() = default;

void RecordingDriver::script(ASYNCCMD code, Action action)
{
    QMutexLocker lock(&m_mutex);
    m_actions.insert(int(code), action);
}

// Holds one command: the command that meets the flag clears it, so a second block needs a second
// call.
void RecordingDriver::hold()
{
    QMutexLocker lock(&m_mutex);
    m_holdNext = true;
}

void RecordingDriver::release() { m_gate.release(); }

int RecordingDriver::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_received.size());
}

QList<ASYNCCMD> RecordingDriver::codes() const
{
    QMutexLocker lock(&m_mutex);
    QList<ASYNCCMD> codes;
    for (const Received& r : m_received)
        codes.append(r.code);
    return codes;
}

QList<RecordingDriver::Received> RecordingDriver::received() const
{
    QMutexLocker lock(&m_mutex);
    return m_received;
}

bool RecordingDriver::waitForCount(int n, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    // The count is checked before the deadline, so a timeout of 0 still succeeds when enough
    // commands are there.
    while (count() < n) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

void RecordingDriver::settle()
{
    settleDriver(this, [this] { return count(); });
}

void RecordingDriver::receiveCommand(ZqCommand* command)
{
    if (!command)
        return;
    Action action = Action::Keep;
    bool holdHere = false;
    {
        QMutexLocker lock(&m_mutex);
        // Noted ahead of the gate, so a held command already counts and waitForCount() can tell
        // that it has come.
        m_received.append({command->command(), command->arguments(), command});
        action = m_actions.value(int(command->command()), Action::Keep);
        holdHere = m_holdNext;
        m_holdNext = false;
    }
    const QVector<QVariant> arguments = command->arguments();
    const ASYNCCMD code = command->command();
    // Waits with the mutex released; otherwise count() and received() would block until release().
    if (holdHere)
        m_gate.acquire();
    switch (action) {
    case Action::Keep: break;
    case Action::Delete: delete command; break;
    case Action::ReplyPort:
        emit unidirectionalCommandReply(arguments.value(0).toUInt(), quint8(arguments.value(1).toUInt()),
                                        quint32(code));
        break;
    }
}

void RecordingDriver::handleAbortFileTransfer() { ++m_aborts; }

} // namespace ZqDeviceLib
