#include "zqcommon/desktopkeepawake.h"

#include "support/faketimers.h"
#include "support/testmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusUnixFileDescriptor>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

using ZqCommonUtils::DesktopKeepAwake;

namespace {

// The session's screen saver as a desktop offers it.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        inhibits.append(application + QLatin1Char('|') + reason);
        return ++lastCookie;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

public:
    QStringList inhibits;
    QList<uint> released;
    uint lastCookie = 40;
};

// The login manager: an inhibitor lasts while the descriptor it hands out is open.
class FakeLoginManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLoginManager() override
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        asked.append(QStringList{what, who, why, mode}.join(QLatin1Char('|')));
        int ends[2];
        if (::pipe(ends) != 0)
            return QDBusUnixFileDescriptor();
        readEnd = ends[0];
        // The answer carries a copy; this end closes, so the pipe stays open
        // exactly as long as the caller holds its copy.
        QDBusUnixFileDescriptor lock(ends[1]);
        ::close(ends[1]);
        return lock;
    }

public:
    QStringList asked;
    int readEnd = -1;
};

} // namespace

// Keeping the desktop awake over a session bus of the test's own: the login
// manager's inhibitor first, the screen saver's where there is no login
// manager, nothing (and no fuss) where neither answers, and each let go once
// activity stops being reported.
class TestDesktopKeepAwake : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void screenSaverHeldWhileActivityIsReported();
    void loginManagerComesFirst();
    void nothingAnswersQuietly();
    void releaseWhileTheQuestionIsOut();

private:
    QDBusConnection bus() const { return QDBusConnection(QStringLiteral("fakeBus")); }
    // A second connection on the same bus, where the fake desktop services live.
    QDBusConnection desktop() const { return QDBusConnection(QStringLiteral("fakeDesktop")); }
    void offer(const QString& service, const QString& path, QObject* object);

    QProcess m_daemon;
    FakeTimers m_timers;
    FakeScreenSaver m_screenSaver;
    FakeLoginManager m_login;
};

void TestDesktopKeepAwake::initTestCase()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty())
        QSKIP("dbus-daemon is not installed: no bus of the test's own to talk over");
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // The address is its first line of output; the wait ends when it comes.
    QVERIFY(m_daemon.waitForStarted(-1));
    while (!m_daemon.canReadLine() && m_daemon.state() == QProcess::Running)
        m_daemon.waitForReadyRead(-1);
    const QString address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    QVERIFY2(!address.isEmpty(), "dbus-daemon gave no address");
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("fakeBus")).isConnected());
    QVERIFY(QDBusConnection::connectToBus(address, QStringLiteral("fakeDesktop")).isConnected());
    m_timers.install();
}

void TestDesktopKeepAwake::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus(QStringLiteral("fakeBus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fakeDesktop"));
    if (m_daemon.state() == QProcess::Running) {
        m_daemon.terminate();
        m_daemon.waitForFinished(-1);
    }
}

void TestDesktopKeepAwake::init()
{
    m_screenSaver.inhibits.clear();
    m_screenSaver.released.clear();
    m_login.asked.clear();
}

void TestDesktopKeepAwake::cleanup()
{
    desktop().unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
    desktop().unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    desktop().unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    desktop().unregisterService(QStringLiteral("org.freedesktop.login1"));
}

void TestDesktopKeepAwake::offer(const QString& service, const QString& path, QObject* object)
{
    QVERIFY(desktop().registerObject(path, object, QDBusConnection::ExportAllSlots));
    QVERIFY(desktop().registerService(service));
}

void TestDesktopKeepAwake::screenSaverHeldWhileActivityIsReported()
{
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          &m_screenSaver);
    DesktopKeepAwake keepAwake(bus(), bus());
    keepAwake.updateSystemActivity(0);
    QTRY_COMPARE_WITH_TIMEOUT(keepAwake.state(), DesktopKeepAwake::State::Holding, 60000);
    QCOMPARE(m_screenSaver.inhibits, QStringList{"Lumaplot 3|Transferring a show or playing live"});

    // Reports every 50 s keep the one inhibitor.
    for (int i = 0; i < 3; ++i) {
        m_timers.advance(50000);
        keepAwake.updateSystemActivity(0);
    }
    QCOMPARE(m_screenSaver.inhibits.size(), 1);
    QVERIFY(m_screenSaver.released.isEmpty());

    // A minute without one lets it go.
    m_timers.advance(DesktopKeepAwake::kHoldMs);
    QCOMPARE(keepAwake.state(), DesktopKeepAwake::State::Idle);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.released, QList<uint>{41}, 60000);

    // The next report takes a new one.
    keepAwake.updateSystemActivity(0);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.inhibits.size(), 2, 60000);
}

void TestDesktopKeepAwake::loginManagerComesFirst()
{
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          &m_screenSaver);
    offer(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"), &m_login);
    {
        DesktopKeepAwake keepAwake(bus(), bus());
        keepAwake.updateSystemActivity(0);
        QTRY_COMPARE_WITH_TIMEOUT(keepAwake.state(), DesktopKeepAwake::State::Holding, 60000);
        QCOMPARE(m_login.asked, QStringList{"idle:sleep|Lumaplot 3|Transferring a show or playing live|block"});
        QVERIFY(m_screenSaver.inhibits.isEmpty());
        m_timers.advance(DesktopKeepAwake::kHoldMs);
        QCOMPARE(keepAwake.state(), DesktopKeepAwake::State::Idle);
    }
    // Every copy of the descriptor is closed: the pipe has no writer left.
    ::fcntl(m_login.readEnd, F_SETFL, O_NONBLOCK);
    const auto writerGone = [this] {
        char byte = 0;
        return ::read(m_login.readEnd, &byte, 1) == 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(writerGone(), 60000);
}

void TestDesktopKeepAwake::nothingAnswersQuietly()
{
    DesktopKeepAwake keepAwake(bus(), bus());
    keepAwake.updateSystemActivity(0);
    QTRY_COMPARE_WITH_TIMEOUT(keepAwake.state(), DesktopKeepAwake::State::Unavailable, 60000);
    // It does not ask again at every report.
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          &m_screenSaver);
    keepAwake.updateSystemActivity(0);
    QCOMPARE(keepAwake.state(), DesktopKeepAwake::State::Unavailable);
    m_timers.advance(DesktopKeepAwake::kHoldMs);
    QVERIFY(m_screenSaver.inhibits.isEmpty());

    // Without any bus at all it is the same.
    DesktopKeepAwake noBus(QDBusConnection(QStringLiteral("none")), QDBusConnection(QStringLiteral("none")));
    noBus.updateSystemActivity(0);
    QCOMPARE(noBus.state(), DesktopKeepAwake::State::Unavailable);
}

void TestDesktopKeepAwake::releaseWhileTheQuestionIsOut()
{
    offer(QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
          &m_screenSaver);
    DesktopKeepAwake keepAwake(bus(), bus());
    keepAwake.updateSystemActivity(0);
    QCOMPARE(keepAwake.state(), DesktopKeepAwake::State::Asking);
    // The hold runs out before any answer came: the answer's cookie goes back at once.
    m_timers.advance(DesktopKeepAwake::kHoldMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_screenSaver.released, QList<uint>{m_screenSaver.lastCookie}, 60000);
    QCOMPARE(keepAwake.state(), DesktopKeepAwake::State::Idle);
}

LP_TEST_MAIN(TestDesktopKeepAwake)
#include "tst_desktopkeepawake.moc"
