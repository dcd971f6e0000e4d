/*
 * Turns reports of activity into one inhibitor held over D-Bus, driven by a small state machine.
 * The first report moves Idle to Asking: the login manager is tried first, then the screen saver,
 * and an answer that grants the lock leads to Holding. Each report also restarts a single-shot
 * timer whose timeout releases the lock and returns to Idle, so a later report asks again. If both
 * services fail, the state stays Unavailable and further reports are ignored.
 */
#include "desktopkeepawake.h"

#include "timer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>

namespace ZqCommonUtils {

namespace {
const QString kWho = QStringLiteral("Lumaplot 3");
const QString kWhy = QStringLiteral("Transferring a show or playing live");
const QString kLoginService = QStringLiteral("org.freedesktop.login1");
const QString kScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
} // namespace

DesktopKeepAwake::DesktopKeepAwake(const QDBusConnection& system, const QDBusConnection& session, QObject* parent)
    : QObject(parent), m_system(system), m_session(session), m_releaseTimer(Timer::create(this))
{
    m_releaseTimer->setSingleShot(true);
    connect(m_releaseTimer, &Timer::timeout, this, &DesktopKeepAwake::release);
}

DesktopKeepAwake::DesktopKeepAwake(QObject* parent)
    : DesktopKeepAwake(QDBusConnection::systemBus(), QDBusConnection::sessionBus(), parent)
{
}

DesktopKeepAwake::~DesktopKeepAwake()
{
    release();
}

void DesktopKeepAwake::updateSystemActivity(int)
{
    if (m_state == State::Unavailable)
        return;
    // Restarting puts the release 60 s after the latest report: with reports at 0 s and 50 s it
    // falls due at 110 s.
    m_releaseTimer->start(kHoldMs);
    // A fresh report cancels a release that fell due while the request was still unanswered.
    m_releaseWhenAnswered = false;
    if (m_state == State::Idle)
        askLoginManager();
}

void DesktopKeepAwake::askLoginManager()
{
    if (!m_system.isConnected()) {
        askScreenSaver();
        return;
    }
    m_state = State::Asking;
    QDBusMessage call = QDBusMessage::createMethodCall(kLoginService, QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << kWho << kWhy << QStringLiteral("block");
    // The watcher is a child of this object, and the connection has this object as its context, so
    // the handler cannot run after destruction.
    auto* watcher = new QDBusPendingCallWatcher(m_system.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
        // A reply without a usable descriptor counts as a refusal too, since the descriptor is
        // what holds the lock.
        if (reply.isError() || !reply.value().isValid()) {
            askScreenSaver();
            return;
        }
        m_loginLock = reply.value();
        held();
    });
}

void DesktopKeepAwake::askScreenSaver()
{
    if (!m_session.isConnected()) {
        qDebug() << "Keep-awake: no login manager or screen saver answers; the computer may sleep.";
        m_state = State::Unavailable;
        return;
    }
    m_state = State::Asking;
    QDBusMessage call = QDBusMessage::createMethodCall(kScreenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                       kScreenSaverService, QStringLiteral("Inhibit"));
    call << kWho << kWhy;
    auto* watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* answer) {
        answer->deleteLater();
        const QDBusPendingReply<uint> reply = *answer;
        if (reply.isError()) {
            qDebug().noquote() << "Keep-awake: no login manager or screen saver answers; the computer may sleep."
                               << reply.error().message();
            m_state = State::Unavailable;
            return;
        }
        m_cookie = reply.value();
        // This flag, not the cookie's value, tells release() that there is a cookie to hand back.
        m_haveCookie = true;
        held();
    });
}

void DesktopKeepAwake::held()
{
    // Holding must be set before release() runs, because in Asking it would only defer itself
    // again.
    m_state = State::Holding;
    if (m_releaseWhenAnswered)
        release();
}

void DesktopKeepAwake::release()
{
    // There is no descriptor or cookie to give back yet, so the release is left for held() to
    // carry out.
    if (m_state == State::Asking) {
        m_releaseWhenAnswered = true;
        return;
    }
    if (m_state != State::Holding)
        return;
    // The login manager lets go when the last copy of its descriptor closes.
    m_loginLock = QDBusUnixFileDescriptor();
    if (m_haveCookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            kScreenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"), kScreenSaverService,
            QStringLiteral("UnInhibit"));
        call << m_cookie;
        // NoBlock sends the call without waiting for a reply, so releasing does not stall the
        // caller.
        m_session.call(call, QDBus::NoBlock);
        m_haveCookie = false;
    }
    m_state = State::Idle;
}

} // namespace ZqCommonUtils
