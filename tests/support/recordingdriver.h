#pragma once

#include "devicelib/driverthread.h"
#include "devicelib/zqcommand.h"
#include "arrives.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSemaphore>
#include <QVector>

#include <atomic>

namespace ZqDeviceLib {

// A driver object on its own thread that records every command it is handed
// and does with each what the test scripted for its code: keep it (the
// supply still owns it), delete it (fire-and-forget, as the real drivers do
// with light data) or report its end as a port command. hold() makes the
// next command block the driver until release(), so a test can pile commands
// up behind it.
class RecordingDriver : public DriverThread
{
    Q_OBJECT
public:
    enum class Action { Keep, Delete, ReplyPort };

    struct Received
    {
        ASYNCCMD code = ASYNCCMD::NoCommand;
        QVector<QVariant> arguments;
        ZqCommand* address = nullptr; // for identity checks only; never dereference
    };

    RecordingDriver();
    ~RecordingDriver() override;

    void script(ASYNCCMD code, Action action);
    void hold();
    void release();

    int count() const;
    QList<ASYNCCMD> codes() const;
    QList<Received> received() const;
    // Waits (running the caller's events) until n commands have arrived.
    bool waitForCount(int n, int timeoutMs = ArrivesMs) const;
    // Everything the device has sent so far has arrived (see settleDriver).
    // Not while the driver is held.
    void settle();
    int abortCalls() const { return m_aborts.load(); }

public slots:
    void receiveCommand(ZqCommand* command) override;
    void handleAbortFileTransfer() override;

signals:
    void endLastCommand(int uid);
    void dorvDeviceFault(quint32 dorvUID, quint32 faultID);

private:
    mutable QMutex m_mutex;
    QHash<int, Action> m_actions;
    QList<Received> m_received;
    bool m_holdNext = false;
    QSemaphore m_gate;
    std::atomic<int> m_aborts{0};
};

} // namespace ZqDeviceLib
