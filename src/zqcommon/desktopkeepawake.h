#pragma once

#include "keepawake.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>

namespace ZqCommonUtils {

class Timer;

// Keeps a Linux desktop awake through the inhibitors it offers over D-Bus:
// the login manager's ("idle:sleep", held while its descriptor stays open)
// or else the session's screen saver (held until its cookie is handed back).
// The first report of activity takes one; it is let go once no report came
// for a while. Every call is asynchronous, so the caller never waits; where
// no inhibitor answers nothing happens, quietly, for the rest of the run.
class DesktopKeepAwake : public QObject, public KeepAwake
{
    Q_OBJECT
public:
    // Reports come at most every 50 s: this outlasts the gap between two.
    static constexpr int kHoldMs = 60000;

    DesktopKeepAwake(const QDBusConnection& system, const QDBusConnection& session, QObject* parent = nullptr);
    // On the system's login manager and the user's session bus.
    explicit DesktopKeepAwake(QObject* parent = nullptr);
    ~DesktopKeepAwake() override;

    void updateSystemActivity(int selector) override;

    enum class State { Idle, Asking, Holding, Unavailable };
    State state() const { return m_state; }

private:
    void askLoginManager();
    void askScreenSaver();
    void release();
    void held();

    QDBusConnection m_system;
    QDBusConnection m_session;
    Timer* m_releaseTimer;
    State m_state = State::Idle;
    // The release came while the question was still out.
    bool m_releaseWhenAnswered = false;
    QDBusUnixFileDescriptor m_loginLock;
    uint m_cookie = 0;
    bool m_haveCookie = false;
};

} // namespace ZqCommonUtils
