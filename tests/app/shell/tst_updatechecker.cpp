#include "autoupdate/autoupdatetool.h"
#include "shell/editpreferencesdialog.h"
#include "shell/preferences.h"
#include "shell/quillon.h"
#include "shell/updatechecker.h"

#include "support/fakeclock.h"
#include "support/faketimers.h"
#include "support/fakevisualizer.h"
#include "support/localhttpserver.h"
#include "support/memorysecretstore.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>

using ZqCommonUtils::AutoUpdateTool;

namespace {

// Limit in real milliseconds for waits on network traffic. A wait ends as soon as its condition
// holds; the program's own time-out runs on m_timers instead.
constexpr int kWaitMs = 60000;
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

// Builds an update file with a single Gold release for a single application. The values are
// inserted without escaping, so a URL passed in must not contain characters that XML reserves,
// such as an ampersand.
QByteArray versions(const char* major, const char* minor, const char* rev, const char* build,
                    const char* url = "https://www.tavrin.example/download")
{
    return QByteArray("<Applications><Application name=\"Lumaplot 3\"><OS name=\"Mac\"><Release type=\"Gold\">")
         + "<Major>" + major + "</Major><Minor>" + minor + "</Minor><Rev>" + rev + "</Rev><Build>" + build
         + "</Build><URL>" + url + "</URL></Release></OS></Application></Applications>";
}

// Same version and build as the running program. The newer file below has a much lower build
// number, 1 against 20190326, but a higher minor number, so the minor number has to be compared
// before the build.
const QByteArray kSameVersion = versions("2", "6", "2", "20190326");
const QByteArray kNewerVersion = versions("2", "7", "0", "1");

} // namespace

// Where the desktop would open web pages.
class UrlRecorder : public QObject
{
    Q_OBJECT
public slots:
    void open(const QUrl& url) { urls.append(url); }

public:
    QList<QUrl> urls;
};

// When the program looks for a newer version, through which proxy, and what
// it tells the user: the checker against a local server standing in for the
// maker's, the preferences dialog's "Check Now" and the main window's start-up check.
class TestUpdateChecker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void startUpCheckRunsWhenItsDaysHavePassed_data();
    void startUpCheckRunsWhenItsDaysHavePassed();
    void outcomes_data();
    void outcomes();
    void failedCheckWaitsADay_data();
    void failedCheckWaitsADay();
    void onlyHttpsIsSpoken_data();
    void onlyHttpsIsSpoken();
    void unreachableServerIsNamedAsSuch();
    void downloadPage_data();
    void downloadPage();
    void storedProxyWithItsKeychainPassword();

    void checkNowChecksAtOnceAndReportsFailures();
    void checkNowUsesTheProxyAsTyped_data();
    void checkNowUsesTheProxyAsTyped();
    void checkNowStampsTheCheckAndResetsTheLabel();

    void mainWindowAsksAtStartUp();

private:
    // The dialog opened on its Updates page.
    EditPreferencesDialog* openDialog();
    void clickCheckNow(EditPreferencesDialog* dialog);
    void waitUntilIdle(UpdateChecker* checker);
    QStringList boxes() const;
    void setStored(const char* key, const QVariant& value);

    FakeClock m_clock{kNow};
    FakeTimers m_timers;
    MemorySecretStore m_keychain;
    UrlRecorder m_urls;
    std::unique_ptr<LocalHttpServer> m_server; // the update server, over https
    std::unique_ptr<LocalHttpServer> m_proxy; // a web proxy that refuses to open tunnels
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void TestUpdateChecker::initTestCase()
{
    m_clock.install();
    m_timers.install();
    // What the main window sets.
    QCoreApplication::setOrganizationDomain(QStringLiteral("tavrin.example"));
    // Both schemes are caught, so a plain http page opened by mistake appears in m_urls and fails
    // the comparison instead of starting a browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_urls, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &m_urls, "open");
    // Has to be in place before mainWindowAsksAtStartUp constructs its window.
    Quillon::setVisualizerNetworks(FakeVisualizer::citpNetwork(), FakeVisualizer::multicastNetwork());
}

void TestUpdateChecker::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

void TestUpdateChecker::init()
{
    QString why;
    // QSKIP here skips the test about to run and leaves the servers and prompts unset. cleanup can
    // still reset them, since resetting an empty unique_ptr does nothing.
    if (!LocalHttpServer::canServeHttps(&why))
        QSKIP(qPrintable(QStringLiteral("no local https server: ") + why));
    m_server = std::make_unique<LocalHttpServer>(LocalHttpServer::Https);
    m_proxy = std::make_unique<LocalHttpServer>(LocalHttpServer::Http);
    // Clearing comes before setStored, whose reload then picks up both the emptied settings and
    // the new host. In the other order the host would be lost.
    QSettings().clear();
    m_keychain.secrets.clear();
    setStored("update_server_host", m_server->hostAndPort());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_urls.urls.clear();
}

void TestUpdateChecker::cleanup()
{
    // The dialog is held by Preferences and outlives a test, so it is hidden for the next one to
    // open afresh. It is null as long as nothing has created it.
    if (EditPreferencesDialog* dialog = Preferences::Instance()->editPreferencesDialog())
        dialog->hide();
    m_prompts.reset();
    m_server.reset();
    m_proxy.reset();
}

// Writes one value and makes Preferences read the settings again. A test with several values
// writes the others straight to QSettings first and calls this, or reload(), last.
void TestUpdateChecker::setStored(const char* key, const QVariant& value)
{
    QSettings().setValue(QLatin1String(key), value);
    Preferences::Instance()->reload();
}

// Flattens each message box to "title: text", the form the expected strings use, and passes over
// prompts of other kinds.
QStringList TestUpdateChecker::boxes() const
{
    QStringList shown;
    for (const ScriptedPrompts::Call& call : m_prompts->calls) {
        if (call.kind == QLatin1String("message"))
            shown << call.request.title + QLatin1String(": ") + call.request.text;
    }
    return shown;
}

// Keeps the event loop running while it polls, which the network replies need. On a time-out the
// macro records the failure and returns from this helper only, so the calling test goes on to its
// next line.
void TestUpdateChecker::waitUntilIdle(UpdateChecker* checker)
{
    // The handlers run before the tool reports idle to anyone polling it.
    QTRY_VERIFY_WITH_TIMEOUT(!checker->tool()->isBusy(), kWaitMs);
}

void TestUpdateChecker::startUpCheckRunsWhenItsDaysHavePassed_data()
{
    QTest::addColumn<int>("daysAgo"); // -1: tomorrow; 0x7fff: never stored
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("neverCheck");
    QTest::addColumn<bool>("checks");
    QTest::newRow("never check, long ago") << 400 << 14 << true << false;
    // The interval is inclusive: 13 days are too few for 14, and exactly 14 are enough. A date in
    // the future also counts as due, so a stamp written under a wrong clock cannot hold checks
    // off.
    QTest::newRow("13 days ago, every 14") << 13 << 14 << false << false;
    QTest::newRow("14 days ago, every 14") << 14 << 14 << false << true;
    QTest::newRow("dated tomorrow") << -1 << 14 << false << true;
    QTest::newRow("fresh installation") << 0x7fff << 14 << false << true;
    QTest::newRow("today, every 0 days") << 0 << 0 << false << true;
}

void TestUpdateChecker::startUpCheckRunsWhenItsDaysHavePassed()
{
    QFETCH(int, daysAgo);
    QFETCH(int, interval);
    QFETCH(bool, neverCheck);
    QFETCH(bool, checks);
    // The extra minute puts the stamp just past the whole day. For 14 days it is 24 February 08:59
    // against a clock at 10 March 09:00; for -1 it is 11 March 08:59, still in the future.
    if (daysAgo != 0x7fff)
        QSettings().setValue("update_last_check", kNow.addDays(-daysAgo).addSecs(-60));
    QSettings().setValue("update_check_interval_days", interval);
    setStored("update_never_check", neverCheck);
    m_server->setResponse(200, kSameVersion);

    UpdateChecker checker(nullptr);
    checker.setUpForThisProgram();
    checker.setReportFailures(false);
    checker.checkForUpdateIfNecessary();
    // Read straight after the call, with no event loop in between: a due check has already made
    // the tool busy, and one that is not due has started nothing.
    QCOMPARE(checker.tool()->isBusy(), checks);
    waitUntilIdle(&checker);
    QCOMPARE(m_server->requests().size(), checks ? 1 : 0);
    // The server offers the running version, which a start-up check does not mention, so no box
    // appears even in the rows that do check.
    QVERIFY(boxes().isEmpty());
}

void TestUpdateChecker::outcomes_data()
{
    // True stands for the Check Now button, where failures are reported; false stands for the
    // silent start-up check.
    QTest::addColumn<bool>("checkNow");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("answers"); // false: the server stays silent past the time-out
    QTest::addColumn<QString>("box");
    // Whether the check counts as done: the last check time moves to now and the label is told to
    // refresh. Failures leave both alone.
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<int>("failure");

    const QString unable = QStringLiteral("Update Error: Unable to retrieve update file.\n\n");
    // These texts are matched as the start of the box, so a reply's further details may follow
    // them.
    const QString badReply = unable + QStringLiteral("The update server's reply held no update information");
    const QString noAnswer = unable + QStringLiteral("The update server did not answer within 10 seconds.");
    const QString latest = QStringLiteral("No Update Available: You have the latest version: v2.6.2 build 20190326");
    const QString newer = QStringLiteral("Update Available: A newer version (2.7.0 build 1) of this application is "
                                         "available.\n\nWould you like to go to the download page?");
    const int none = int(AutoUpdateTool::Failure::None);
    const int bad = int(AutoUpdateTool::Failure::BadReply);
    const int silent = int(AutoUpdateTool::Failure::NoAnswer);
    // The body is a perfectly good update file, so the status code alone has to make this a bad
    // reply.
    QTest::newRow("404, Check Now") << true << 404 << kSameVersion << true << badReply << false << bad;
    QTest::newRow("404, start-up") << false << 404 << kSameVersion << true << "" << false << bad;
    QTest::newRow("malformed, Check Now") << true << 200 << QByteArray("<Applications>") << true << badReply << false
                                          << bad;
    QTest::newRow("malformed, start-up") << false << 200 << QByteArray("<Applications>") << true << "" << false << bad;
    QTest::newRow("time-out, Check Now") << true << 200 << kSameVersion << false << noAnswer << false << silent;
    QTest::newRow("time-out, start-up") << false << 200 << kSameVersion << false << "" << false << silent;
    QTest::newRow("equal versions, Check Now") << true << 200 << kSameVersion << true << latest << true << none;
    QTest::newRow("equal versions, start-up") << false << 200 << kSameVersion << true << "" << true << none;
    // A newer version is announced in both modes, whereas "latest version" is shown only after
    // Check Now.
    QTest::newRow("newer, Check Now") << true << 200 << kNewerVersion << true << newer << true << none;
    QTest::newRow("newer, start-up") << false << 200 << kNewerVersion << true << newer << true << none;
    // A well-formed file that does not list this program is no failure. It gives no box even for
    // Check Now, yet the check is stamped as done.
    QTest::newRow("nothing for this program, Check Now")
        << true << 200 << QByteArray("<Applications/>") << true << "" << true << none;
}

void TestUpdateChecker::outcomes()
{
    QFETCH(bool, checkNow);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, answers);
    QFETCH(QString, box);
    QFETCH(bool, stamped);
    QFETCH(int, failure);
    // Taken before the check, since a failed one has to leave exactly this value in place.
    const QDateTime before = Preferences::Instance()->lastUpdateCheck();
    m_server->setResponse(status, body);
    // While holding, the server accepts a request but keeps its answer back, which is how the
    // time-out rows are made.
    m_server->setHolding(!answers);

    UpdateChecker checker(nullptr);
    QSignalSpy labelReset(&checker, &UpdateChecker::updateLabelShouldReset);
    checker.setUpForThisProgram();
    checker.setReportFailures(checkNow);
    checker.checkForUpdate();
    // The request has to arrive before time moves, so that the time-out is already running.
    // Advancing 10000 ms then reaches the 10 seconds named in the message without any real
    // waiting.
    if (!answers) {
        QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, kWaitMs);
        m_timers.advance(10000);
    }
    waitUntilIdle(&checker);
    // A failure's box says why.
    const QStringList shown = boxes();
    QCOMPARE(shown.size(), box.isEmpty() ? 0 : 1);
    if (!box.isEmpty())
        QVERIFY2(shown.first().startsWith(box), qPrintable(shown.first()));
    QCOMPARE(int(checker.tool()->failure()), failure);
    QCOMPARE(Preferences::Instance()->lastUpdateCheck(), stamped ? kNow : before);
    // The signal fires once for a finished check and not at all for a failed one, in step with the
    // stamp above.
    QCOMPARE(labelReset.count(), stamped ? 1 : 0);
    // A failed check is recorded too, so the next start does not ask again at once.
    const bool failed = failure != int(AutoUpdateTool::Failure::None);
    QCOMPARE(Preferences::Instance()->lastFailedUpdateCheck(), failed ? kNow : QDateTime());
}

void TestUpdateChecker::failedCheckWaitsADay_data()
{
    QTest::addColumn<int>("failedMinutesAgo"); // -1: none failed
    QTest::addColumn<bool>("checks");
    QTest::newRow("none failed") << -1 << true;
    QTest::newRow("failed an hour ago") << 60 << false;
    // 23 * 60 + 59 is 1439 minutes, one short of the 1440 in a day; the next row sits exactly on
    // the limit and may check again.
    QTest::newRow("failed 23 hours 59 minutes ago") << 23 * 60 + 59 << false;
    QTest::newRow("failed a day ago") << 24 * 60 << true;
    // -60 * -90 gives 5400 seconds ahead, so the failure is dated 10:30 while the clock says
    // 09:00. Such a stamp must not block the check. The value -1 is taken as the mark for no
    // failure.
    QTest::newRow("failure dated in the future") << -90 << true;
}

void TestUpdateChecker::failedCheckWaitsADay()
{
    QFETCH(int, failedMinutesAgo);
    QFETCH(bool, checks);
    // A last success 30 days back makes the check due by date, leaving the failed stamp to decide
    // between the rows.
    QSettings().setValue("update_last_check", kNow.addDays(-30));
    if (failedMinutesAgo != -1)
        QSettings().setValue("update_last_failed_check", kNow.addSecs(-60 * failedMinutesAgo));
    Preferences::Instance()->reload();
    // An error reply, so that a check which does run leaves a fresh failure behind for the second
    // call below.
    m_server->setResponse(404, QByteArray());

    UpdateChecker checker(nullptr);
    checker.setUpForThisProgram();
    checker.setReportFailures(false);
    checker.checkForUpdateIfNecessary();
    waitUntilIdle(&checker);
    QCOMPARE(m_server->requests().size(), checks ? 1 : 0);
    // The failure just had is the one that counts from now on.
    checker.checkForUpdateIfNecessary();
    QVERIFY(!checker.tool()->isBusy());
    // The count is unchanged by the second call: a first check that ran has just failed at this
    // very moment, and one that was held off is still held off by the older failure.
    QCOMPARE(m_server->requests().size(), checks ? 1 : 0);
}

void TestUpdateChecker::onlyHttpsIsSpoken_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("host alone") << "" << true;
    QTest::newRow("https address") << "https://" << true;
    QTest::newRow("http address") << "http://" << false;
    QTest::newRow("ftp address") << "ftp://" << false;
}

void TestUpdateChecker::onlyHttpsIsSpoken()
{
    QFETCH(QString, prefix);
    QFETCH(bool, fetched);
    // The port is kept behind each prefix, so the rows differ only in the scheme and would reach
    // the same server.
    setStored("update_server_host", prefix + m_server->hostAndPort());
    m_server->setResponse(200, kSameVersion);
    EditPreferencesDialog* dialog = openDialog();
    QVERIFY(dialog);
    clickCheckNow(dialog);
    waitUntilIdle(dialog->updateChecker());
    QCOMPARE(m_server->requests().size(), fetched ? 1 : 0);
    if (fetched) {
        QCOMPARE(boxes(), QStringList{"No Update Available: You have the latest version: v2.6.2 build 20190326"});
        return;
    }
    // The address is turned down before anything is sent, which the request count above confirms,
    // and the box quotes the setting as it was stored.
    QCOMPARE(dialog->updateChecker()->tool()->failure(), AutoUpdateTool::Failure::InsecureAddress);
    QCOMPARE(boxes(), QStringList{"Update Error: Unable to retrieve update file.\n\nThe update server setting \""
                                  + prefix + m_server->hostAndPort()
                                  + "\" is not an https address. Updates are only fetched over https: give the "
                                    "server's host name alone."});
}

void TestUpdateChecker::unreachableServerIsNamedAsSuch()
{
    // A port where nothing listens any more.
    quint16 closedPort = 0;
    {
        LocalHttpServer gone(LocalHttpServer::Https);
        closedPort = gone.port();
    }
    setStored("update_server_host", QStringLiteral("127.0.0.1:%1").arg(closedPort));
    UpdateChecker checker(nullptr);
    checker.setUpForThisProgram();
    checker.setReportFailures(true);
    checker.checkForUpdate();
    waitUntilIdle(&checker);
    // A refused connection is told apart from a server that accepts the request and stays silent,
    // which is NoAnswer in the outcomes table.
    QCOMPARE(checker.tool()->failure(), AutoUpdateTool::Failure::NoConnection);
    QCOMPARE(boxes().size(), 1);
    QVERIFY2(boxes().first().startsWith("Update Error: Unable to retrieve update file.\n\nThe update server could "
                                        "not be reached"),
             qPrintable(boxes().first()));
}

void TestUpdateChecker::downloadPage_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("opened");
    // A page is opened only over https, and only on the organisation's domain or on the update
    // server's own host. The first two rows cover the permitted hosts, and the rows answered Yes
    // with nothing opened cover what is turned away.
    QTest::newRow("Yes, https under the organisation's domain")
        << QByteArray("https://www.tavrin.example/lumaplot3") << true << "https://www.tavrin.example/lumaplot3";
    QTest::newRow("Yes, https on the download server")
        << QByteArray("https://127.0.0.1/lumaplot3") << true << "https://127.0.0.1/lumaplot3";
    QTest::newRow("No") << QByteArray("https://www.tavrin.example/lumaplot3") << false << "";
    QTest::newRow("Yes, empty") << QByteArray() << true << "";
    QTest::newRow("Yes, http") << QByteArray("http://www.tavrin.example/lumaplot3") << true << "";
    QTest::newRow("Yes, another site") << QByteArray("https://downloads.example/lumaplot3") << true << "";
    // This host ends in the same letters as tavrin.example, so comparing the end of the string is
    // not enough; the match has to begin at a dot or cover the whole name.
    QTest::newRow("Yes, a lookalike name") << QByteArray("https://eviltavrin.example/") << true << "";
    // Text before the @ is user information. The host of this address is downloads.example,
    // although it starts like one of the permitted pages.
    QTest::newRow("Yes, our name as the user part")
        << QByteArray("https://www.tavrin.example@downloads.example/") << true << "";
    QTest::newRow("Yes, a script address") << QByteArray("javascript:alert(1)") << true << "";
}

void TestUpdateChecker::downloadPage()
{
    QFETCH(QByteArray, url);
    QFETCH(bool, yes);
    QFETCH(QString, opened);
    m_server->setResponse(200, versions("2", "7", "0", "1", url.constData()));
    // The answer has to be ready before the check, because the question comes up while
    // waitUntilIdle is running.
    m_prompts->answerButton(yes ? QMessageBox::Yes : QMessageBox::No);

    UpdateChecker checker(nullptr);
    checker.setUpForThisProgram();
    checker.setReportFailures(false);
    checker.checkForUpdate();
    waitUntilIdle(&checker);
    // One box in each row: the question is asked whatever the address is, and a page that is
    // turned away brings no second message.
    QCOMPARE(boxes().size(), 1);
    const PromptRequest asked = m_prompts->lastCall().request;
    QCOMPARE(asked.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(asked.defaultButton, QMessageBox::NoButton);
    QCOMPARE(m_urls.urls, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
}

void TestUpdateChecker::storedProxyWithItsKeychainPassword()
{
    // The stored proxy asks for the keychain's credentials before it refuses the tunnel.
    QSettings().setValue("update_server_host", "downloads.tavrin.example");
    QSettings().setValue("use_proxy", true);
    QSettings().setValue("proxy_host", "127.0.0.1");
    QSettings().setValue("proxy_port", m_proxy->port());
    QSettings().setValue("proxy_user", "lighting");
    // The password is put only in the keychain and the user name only in the settings, so the
    // credentials checked below must have been joined from the two places.
    m_keychain.secrets.insert(QStringLiteral("proxy_password"), QStringLiteral("s3cret"));
    Preferences::Instance()->reload();
    m_proxy->requireProxyCredentials(QStringLiteral("lighting"), QStringLiteral("s3cret"));
    // Once the credentials are accepted, the 502 refuses the tunnel. The check therefore ends at
    // the local proxy and never reaches the named host.
    m_proxy->setResponse(502, QByteArray());

    UpdateChecker checker(nullptr);
    checker.setUpForThisProgram();
    checker.setReportFailures(true);
    checker.checkForUpdate();
    waitUntilIdle(&checker);
    // The number of requests is left open, because a client may first ask without credentials and
    // repeat the request after the proxy's challenge. The last one is the one that has to carry
    // them.
    QVERIFY(!m_proxy->requests().isEmpty());
    const LocalHttpServer::Request& last = m_proxy->requests().last();
    QCOMPARE(last.method, QByteArray("CONNECT"));
    // A CONNECT request names host and port; the setting gives no port, so the https default 443
    // is filled in.
    QCOMPARE(last.target, QByteArray("downloads.tavrin.example:443"));
    QCOMPARE(last.headers.value("proxy-authorization"), QByteArray("Basic ") + QByteArray("lighting:s3cret").toBase64());
    QCOMPARE(boxes().size(), 1);
    QVERIFY(boxes().first().startsWith("Update Error: Unable to retrieve update file."));
}

// Opens the dialog through its action, as a user would, and returns null if the window does not
// appear in time, so callers check the result before using it.
EditPreferencesDialog* TestUpdateChecker::openDialog()
{
    Preferences::Instance()->createEditPreferencesAction(nullptr)->trigger();
    EditPreferencesDialog* dialog = Preferences::Instance()->editPreferencesDialog();
    if (!QTest::qWaitForWindowExposed(dialog))
        return nullptr;
    // The button sits on this page, and a widget on a page that is not current is not visible to
    // be clicked.
    dialog->ui().m_tabs->setCurrentWidget(dialog->ui().tab);
    return dialog;
}

void TestUpdateChecker::clickCheckNow(EditPreferencesDialog* dialog)
{
    QPushButton* button = dialog->ui().m_checkForUpdatesNowButton;
    // A disabled button would swallow the click without a sign. A failure here leaves only this
    // helper, and the calling test continues.
    QVERIFY(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
}

void TestUpdateChecker::checkNowChecksAtOnceAndReportsFailures()
{
    m_server->setResponse(404, QByteArray());
    EditPreferencesDialog* dialog = openDialog();
    QVERIFY(dialog);
    clickCheckNow(dialog);
    QVERIFY(dialog->updateChecker());
    QVERIFY(dialog->updateChecker()->tool()->isBusy());
    waitUntilIdle(dialog->updateChecker());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(boxes().size(), 1);
    QVERIFY(boxes().first().startsWith("Update Error: Unable to retrieve update file.\n\nThe update server's reply"));

    // A click one second after that check finished completes, past the
    // moment the first request's time-out would have fallen due; the same
    // checker answers it.
    UpdateChecker* first = dialog->updateChecker();
    m_timers.advance(1000);
    m_server->setResponse(200, kSameVersion);
    m_server->setHolding(true);
    clickCheckNow(dialog);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, kWaitMs);
    // Counted from the first check's end, 1000 + 9500 ms is 10.5 seconds, past the first request's
    // 10-second limit, but the second request has waited only 9.5. A timer left over from the
    // first check would end the second one here.
    m_timers.advance(9500);
    m_server->releaseHeld();
    waitUntilIdle(first);
    // The dialog keeps its checker from click to click instead of making a new one each time.
    QCOMPARE(dialog->updateChecker(), first);
    QCOMPARE(boxes().size(), 2);
    QCOMPARE(boxes().last(), QStringLiteral("No Update Available: You have the latest version: v2.6.2 build 20190326"));
}

void TestUpdateChecker::checkNowUsesTheProxyAsTyped_data()
{
    QTest::addColumn<bool>("storedProxy");
    QTest::addColumn<bool>("typedProxy");
    QTest::newRow("ticked with a host, none stored") << false << true;
    QTest::newRow("ticked with an empty host, one stored") << true << false;
}

void TestUpdateChecker::checkNowUsesTheProxyAsTyped()
{
    QFETCH(bool, storedProxy);
    QFETCH(bool, typedProxy);
    // With a typed proxy the update host is a name the local server does not have, so the CONNECT
    // target shows that the request went through the proxy.
    if (typedProxy)
        QSettings().setValue("update_server_host", "downloads.tavrin.example");
    // A stored proxy that answers nothing: using it would fail the check.
    QSettings().setValue("use_proxy", storedProxy);
    QSettings().setValue("proxy_host", storedProxy ? "127.0.0.1" : "");
    QSettings().setValue("proxy_port", 1);
    Preferences::Instance()->reload();
    m_server->setResponse(200, kSameVersion);
    m_proxy->setResponse(502, QByteArray());

    EditPreferencesDialog* dialog = openDialog();
    QVERIFY(dialog);
    const Ui_editpreferencesdialog& ui = dialog->ui();
    // The stored-proxy row opens with the box ticked already, and a click would untick it. The
    // point 5 pixels from the left edge aims at the indicator, since the middle of a wide check
    // box may miss both indicator and text.
    if (!ui.proxyCheckBox->isChecked())
        QTest::mouseClick(ui.proxyCheckBox, Qt::LeftButton, {}, QPoint(5, ui.proxyCheckBox->height() / 2));
    QVERIFY(ui.proxyCheckBox->isChecked());
    ui.proxyLineEdit->setFocus();
    // The fields are changed with keystrokes and the dialog is never accepted, so the check has to
    // take the proxy from what the widgets show, not from the stored settings.
    ui.proxyLineEdit->selectAll();
    QTest::keyClick(ui.proxyLineEdit, Qt::Key_Backspace);
    if (typedProxy) {
        QTest::keyClicks(ui.proxyLineEdit, "127.0.0.1");
        ui.proxyPortSpinBox->setFocus();
        // Selecting the old port first makes the typed digits replace it; otherwise they would be
        // added to it.
        ui.proxyPortSpinBox->selectAll();
        QTest::keyClicks(ui.proxyPortSpinBox, QString::number(m_proxy->port()));
    }
    clickCheckNow(dialog);
    waitUntilIdle(dialog->updateChecker());
    if (typedProxy) {
        QCOMPARE(m_server->requests().size(), 0);
        // Exactly one attempt: a refused tunnel is neither repeated nor followed by a direct
        // connection to the server.
        QCOMPARE(m_proxy->requests().size(), 1);
        QCOMPARE(m_proxy->requests().at(0).target, QByteArray("downloads.tavrin.example:443"));
        QCOMPARE(boxes().size(), 1);
        QVERIFY(boxes().first().startsWith("Update Error: Unable to retrieve update file."));
        return;
    }
    // A ticked box with an empty host means no proxy at all. The check goes directly to the server
    // and does not fall back on the stored proxy.
    QCOMPARE(m_proxy->requests().size(), 0);
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().at(0).target, QByteArray("/software/ZqAppVersions.xml"));
    QCOMPARE(boxes(), QStringList{"No Update Available: You have the latest version: v2.6.2 build 20190326"});
}

void TestUpdateChecker::checkNowStampsTheCheckAndResetsTheLabel()
{
    QSettings().setValue("update_last_check", kNow.addDays(-20));
    Preferences::Instance()->reload();
    m_server->setResponse(200, kSameVersion);
    EditPreferencesDialog* dialog = openDialog();
    QVERIFY(dialog);
    // The dialog may already exist from an earlier test, so the label is refreshed by hand to show
    // the stamp stored above.
    dialog->updateLastCheckedOnLabel();
    QCOMPARE(dialog->ui().m_lastUpdatedLabel->text(), QStringLiteral("Last checked: 20 days ago"));
    clickCheckNow(dialog);
    waitUntilIdle(dialog->updateChecker());
    QCOMPARE(Preferences::Instance()->lastUpdateCheck(), kNow);
    // No refresh by hand this time: the finished check has to bring the label up to date itself.
    QCOMPARE(dialog->ui().m_lastUpdatedLabel->text(), QStringLiteral("Last checked today"));
}

void TestUpdateChecker::mainWindowAsksAtStartUp()
{
    QSettings().setValue("update_last_check", kNow.addDays(-30));
    Preferences::Instance()->reload();
    m_server->setResponse(200, kNewerVersion);
    m_prompts->answerButton(QMessageBox::Yes);
    // The window names the domain whose pages may be opened.
    QCoreApplication::setOrganizationDomain(QString());

    // Nothing below starts a check, because the window does so on its own. Settings, reply and
    // answer therefore have to be prepared before it is constructed.
    Quillon window(nullptr, Qt::WindowFlags());
    QVERIFY(window.updateChecker());
    waitUntilIdle(window.updateChecker());
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(boxes(), QStringList{"Update Available: A newer version (2.7.0 build 1) of this application is "
                                  "available.\n\nWould you like to go to the download page?"});
    // This is the default address in versions(). It is opened although the organisation domain was
    // emptied above, so the window must have set the domain before the answer was handled.
    QCOMPARE(m_urls.urls, QList<QUrl>{QUrl("https://www.tavrin.example/download")});
    QCOMPARE(Preferences::Instance()->lastUpdateCheck(), kNow);
    QCOMPARE(Preferences::Instance()->editPreferencesDialog()->ui().m_lastUpdatedLabel->text(),
             QStringLiteral("Last checked today"));
}

LP_TEST_MAIN(TestUpdateChecker)
#include "tst_updatechecker.moc"
