/*
 * Tests AutoUpdateTool in two halves: what it makes of release XML and a running version, and how
 * it fetches that XML over https. The first half builds documents with small string helpers, feeds
 * them to the parser through a buffer and turns the signals of one comparison into an Outcome. The
 * second half ties a tool to a local server in a DownloadRig and waits in the event loop for the
 * success or failure signal. Time-outs run on fake timers installed before the first test, so a
 * test moves time itself once its request has reached the server. Tests that need the server skip
 * themselves where it cannot serve https.
 */
#include "autoupdate/appvers.h"
#include "autoupdate/autoupdatetool.h"

#include "support/faketimers.h"
#include "support/localhttpserver.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QSignalSpy>

using ZqCommonUtils::AutoUpdateTool;

namespace {

const QString kApp = QStringLiteral("Lumaplot 3");
const QString kPath = QStringLiteral("/software/ZqAppVersions.xml");
// Long enough never to cut a healthy loopback exchange short on a loaded machine.
constexpr int kWaitMs = 60000;

// The numbers are passed as text and pasted in unescaped, so a row can also supply something that
// is no number, such as "x" for the Major. A url or type holding markup characters would change
// the document's structure.
QByteArray release(const char* type, const char* major, const char* minor, const char* rev, const char* build,
                   const char* url = "https://downloads.tavrin.example/lumaplot3")
{
    return QByteArray("<Release type=\"") + type + "\"><Major>" + major + "</Major><Minor>" + minor
         + "</Minor><Rev>" + rev + "</Rev><Build>" + build + "</Build><URL>" + url + "</URL></Release>";
}

// The defaults are the application name that compare() asks for and the "Mac" system; a row that
// passes another os or name tests that the release is then not found.
QByteArray application(const QByteArray& releases, const char* os = "Mac", const char* name = "Lumaplot 3")
{
    return QByteArray("<Application name=\"") + name + "\"><OS name=\"" + os + "\">" + releases
         + "</OS></Application>";
}

QByteArray applications(const QByteArray& apps)
{
    return "<?xml version=\"1.0\"?><Applications>" + apps + "</Applications>";
}

// The bytes are taken by value because QBuffer needs an array it may point to. Buffer and array
// end with this call, so the tool has to finish reading before parseAppVersFile returns.
bool parse(AutoUpdateTool& tool, QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return tool.parseAppVersFile(&buffer);
}

// What one comparison said: "update", "none" or "" when it stayed silent.
struct Outcome
{
    QString kind;
    QString text;
    QString url;
};

// Turns the signals of one check into a value the rows can compare. The counts are read straight
// after the call, without running the event loop, so the result must be emitted inside
// checkForUpdate. No signal at all leaves the Outcome empty, which is how the rows write "stayed
// silent".
Outcome compare(AutoUpdateTool& tool, unsigned type, unsigned major, unsigned minor, unsigned rev, unsigned build)
{
    QSignalSpy update(&tool, &AutoUpdateTool::updateAvailable);
    QSignalSpy none(&tool, &AutoUpdateTool::noUpdateAvailable);
    tool.checkForUpdate(kApp, type, major, minor, rev, build);
    Outcome outcome;
    // More than one signal, of either sort, becomes "both", which matches no expected kind, so a
    // doubled answer fails the row instead of passing as its first signal.
    if (update.count() + none.count() > 1)
        outcome.kind = QStringLiteral("both");
    else if (update.count() == 1)
        outcome = {QStringLiteral("update"), update.at(0).at(1).toString(), update.at(0).at(2).toString()};
    else if (none.count() == 1)
        outcome = {QStringLiteral("none"), none.at(0).at(1).toString(), QString()};
    return outcome;
}

// A tool pointed at a local server that answers with a newer Gold release.
struct DownloadRig
{
    DownloadRig()
        : server(LocalHttpServer::Https),
          success(&tool, &AutoUpdateTool::fileDownloadSuccess),
          failure(&tool, &AutoUpdateTool::unableToRetrieveFile)
    {
        // 2.7.0 is newer than the 2.6.2 the tests compare with, so a successful download can be
        // told from no data by the comparison's "update".
        server.setResponse(200, applications(application(release("Gold", "2", "7", "0", "1"))));
        tool.setHost(server.hostAndPort());
        tool.setUpdateFile(kPath);
        tool.clearProxy();
    }

    // The order of the members matters. The spies are built from the address of the tool, so it
    // must come before them, and being destroyed in reverse, the tool goes while its server still
    // exists.
    LocalHttpServer server;
    AutoUpdateTool tool;
    QSignalSpy success;
    QSignalSpy failure;
};

} // namespace

// The update information read from its XML, the release chosen for an
// installation and the comparison, then the download over a local server.
class TestAutoUpdateTool : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void releaseTable_data();
    void releaseTable();
    void laterDownloadKeepsWhatTheFirstBrought();
    void releaseTypeSuffixes_data();
    void releaseTypeSuffixes();

    void downloadsTheFileFromItsPath();
    void failedDownloads_data();
    void failedDownloads();
    void noAnswerWithinTheTimeOut();
    void onlyHttpsIsSpoken_data();
    void onlyHttpsIsSpoken();
    void requestWhileBusyIsRefused();
    void checkSoonAfterAFinishedOneCompletes();

private:
    // The download tests need a local https server.
    bool canServeHttps();

    FakeTimers m_timers;
};

bool TestAutoUpdateTool::canServeHttps()
{
    // The reason is logged here because the caller's skip message is a fixed text. The skip itself
    // has to stand in the test function, since QSKIP returns from the function it is written in.
    QString why;
    if (LocalHttpServer::canServeHttps(&why))
        return true;
    qWarning().noquote() << "no local https server:" << why;
    return false;
}

void TestAutoUpdateTool::initTestCase()
{
    // Done once for the whole class, before any test creates a tool. Fake time is therefore shared
    // by the tests and moves only by the steps they advance it.
    m_timers.install();
}

void TestAutoUpdateTool::releaseTable_data()
{
    // The columns are the document, the running installation's type and version, and the expected
    // Outcome. An empty kind means no signal. The url is expected only with "update", because
    // compare() leaves it empty for "none".
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("major");
    QTest::addColumn<uint>("minor");
    QTest::addColumn<uint>("rev");
    QTest::addColumn<uint>("build");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");

    const QByteArray gold = release("Gold", "2", "6", "2", "20190326", "https://www.tavrin.example/gold");
    // The running type limits which releases count: for Gold (3) the Beta 2.7.0 is passed over,
    // the Gold 2.6.2 is equal to the running version, and the answer is "none" although a higher
    // number is in the file.
    QTest::newRow("Gold ignores a newer Beta")
        << applications(application(gold + release("Beta", "2", "7", "0", "5"))) << 3u << 2u << 6u << 2u
        << 20190326u << "none" << "2.6.2 build 20190326" << "";
    QTest::newRow("Beta is offered a newer Gold, without suffix")
        << applications(application(release("Gold", "2", "7", "0", "3", "https://www.tavrin.example/new"))) << 1u
        << 2u << 6u << 2u << 20190326u << "update" << "2.7.0 build 3" << "https://www.tavrin.example/new";
    // Both releases are 2.7.0 build 5, so the numbers cannot decide. The suffix "b" and the Beta's
    // own address show which one was taken.
    QTest::newRow("equal Beta and Gold seen by Beta give Beta")
        << applications(application(release("Gold", "2", "7", "0", "5", "https://g.example/")
                                    + release("Beta", "2", "7", "0", "5", "https://b.example/")))
        << 1u << 2u << 6u << 2u << 20190326u << "update" << "2.7.0 build 5b" << "https://b.example/";
    QTest::newRow("Alpha looks at every type")
        << applications(application(release("RC", "2", "8", "0", "7"))) << 0u << 2u << 6u << 2u << 20190326u
        << "update" << "2.8.0 build 7rc" << "https://downloads.tavrin.example/lumaplot3";
    // Build 1 is far below 20190326, but the revision 3 against 2 has already decided. Comparing
    // builds earlier, or on their own, would turn this row into "none".
    QTest::newRow("the build decides only last: 2.6.3 build 1 is newer")
        << applications(application(release("Gold", "2", "6", "3", "1"))) << 3u << 2u << 6u << 2u << 20190326u
        << "update" << "2.6.3 build 1" << "https://downloads.tavrin.example/lumaplot3";
    QTest::newRow("a newer build of the same version")
        << applications(application(release("Gold", "2", "6", "2", "20190401"))) << 3u << 2u << 6u << 2u
        << 20190326u << "update" << "2.6.2 build 20190401" << "https://downloads.tavrin.example/lumaplot3";
    QTest::newRow("equal versions") << applications(application(gold)) << 3u << 2u << 6u << 2u << 20190326u
                                    << "none" << "2.6.2 build 20190326" << "";
    // The mirror case: minor 5 is below 6, so neither the higher revision 9 nor the huge build can
    // make this release newer. The text reported is the running version, not the one in the file.
    QTest::newRow("an older release") << applications(application(release("Gold", "2", "5", "9", "99999999")))
                                      << 3u << 2u << 6u << 2u << 20190326u << "none" << "2.6.2 build 20190326"
                                      << "";
    QTest::newRow("the running Beta's text carries its suffix")
        << applications(application(release("Beta", "2", "6", "2", "20190326"))) << 1u << 2u << 6u << 2u
        << 20190326u << "none" << "2.6.2 build 20190326b" << "";
    QTest::newRow("gold in lower case is never chosen")
        << applications(application(release("gold", "9", "0", "0", "1"))) << 3u << 2u << 6u << 2u << 20190326u
        << "" << "" << "";
    // The running version is 0.6.0 here so that the misread Major still gives a result: "x"
    // becomes 0, and 0.7.0 is newer than 0.6.0.
    QTest::newRow("a Major that is no number reads as 0")
        << applications(application(release("Gold", "x", "7", "0", "1"))) << 3u << 0u << 6u << 0u << 1u
        << "update" << "0.7.0 build 1" << "https://downloads.tavrin.example/lumaplot3";
    // The later 3 replaces the 1, and the elements left out count as 0 or empty, which gives 3.0.0
    // build 0 with no address. Had the 1 been kept, 1.0.0 would be older than 2.6.2 and the kind
    // "none".
    QTest::newRow("a repeated Major overwrites the earlier one")
        << applications(application("<Release type=\"Gold\"><Major>1</Major><Major>3</Major></Release>")) << 3u
        << 2u << 6u << 2u << 20190326u << "update" << "3.0.0 build 0" << "";
    QTest::newRow("a single Application as the root")
        << application(release("Gold", "2", "7", "0", "1")) << 3u << 2u << 6u << 2u << 20190326u << "update"
        << "2.7.0 build 1" << "https://downloads.tavrin.example/lumaplot3";
    // The second entry holds 3.0.0, so taking the last one, or merging the two, would give
    // "update" instead of "none". The two rows after this one check the same rule for systems and
    // for releases.
    QTest::newRow("the first of two same-named Applications wins")
        << applications(application(gold) + application(release("Gold", "3", "0", "0", "1"))) << 3u << 2u << 6u
        << 2u << 20190326u << "none" << "2.6.2 build 20190326" << "";
    QTest::newRow("the first OS of a name wins")
        << applications("<Application name=\"Lumaplot 3\"><OS name=\"Mac\">" + gold + "</OS><OS name=\"Mac\">"
                        + release("Gold", "3", "0", "0", "1") + "</OS></Application>")
        << 3u << 2u << 6u << 2u << 20190326u << "none" << "2.6.2 build 20190326" << "";
    QTest::newRow("the first Release of a type wins")
        << applications(application(gold + release("Gold", "3", "0", "0", "1"))) << 3u << 2u << 6u << 2u
        << 20190326u << "none" << "2.6.2 build 20190326" << "";
    QTest::newRow("no Mac system") << applications(application(release("Gold", "3", "0", "0", "1"), "Windows"))
                                   << 3u << 2u << 6u << 2u << 20190326u << "" << "" << "";
    QTest::newRow("another application only")
        << applications(application(release("Gold", "3", "0", "0", "1"), "Mac", "Lumaplot 2")) << 3u << 2u << 6u
        << 2u << 20190326u << "" << "" << "";
    // 7 is not one of the types 0 to 3, so no release is chosen and neither signal is sent, even
    // though the file has a Gold release for the application.
    QTest::newRow("an unknown installation type") << applications(application(gold)) << 7u << 2u << 6u << 2u
                                                  << 20190326u << "" << "" << "";
    QTest::newRow("another root element") << QByteArray("<Versions>" + application(gold) + "</Versions>") << 3u
                                          << 2u << 6u << 2u << 20190326u << "" << "" << "";
}

void TestAutoUpdateTool::releaseTable()
{
    QFETCH(QByteArray, xml);
    QFETCH(uint, type);
    QFETCH(uint, major);
    QFETCH(uint, minor);
    QFETCH(uint, rev);
    QFETCH(uint, build);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, url);

    AutoUpdateTool tool;
    // Parsing has to succeed for every row, also for those with nothing usable in them:
    // well-formed XML with an unexpected root or no matching application is not an error, only a
    // document that leads to silence.
    QVERIFY(parse(tool, xml));
    // Created after the parse, so the count below covers the comparison alone.
    QSignalSpy latest(&tool, &AutoUpdateTool::updateLatestVersion);
    const Outcome outcome = compare(tool, type, major, minor, rev, build);
    QCOMPARE(outcome.kind, kind);
    QCOMPARE(outcome.text, text);
    QCOMPARE(outcome.url, url);
    // The newest numbers go out first whenever a release was chosen.
    QCOMPARE(latest.count(), kind.isEmpty() ? 0 : 1);
}

void TestAutoUpdateTool::laterDownloadKeepsWhatTheFirstBrought()
{
    AutoUpdateTool tool;
    QVERIFY(parse(tool, applications(application(release("Gold", "2", "6", "2", "20190326")))));
    // The second document offers a newer 3.0.0 for the known application and brings a new one.
    // Entries already held win over later ones across documents, just as the first of two does
    // within one.
    QVERIFY(parse(tool, applications(application(release("Gold", "3", "0", "0", "1"))
                                     + application(release("Gold", "1", "0", "0", "1"), "Mac", "Other"))));
    // The running version equals the 2.6.2 of the first document. Had the second replaced it,
    // 3.0.0 would make this "update".
    QCOMPARE(compare(tool, 3, 2, 6, 2, 20190326).kind, QStringLiteral("none"));
    // An application the first file did not know is added.
    QVERIFY(tool.applications().contains(QStringLiteral("Other")));
    QCOMPARE(tool.applications().size(), 2);
}

void TestAutoUpdateTool::releaseTypeSuffixes_data()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Alpha") << 0u << "a";
    QTest::newRow("Beta") << 1u << "b";
    QTest::newRow("RC") << 2u << "rc";
    QTest::newRow("Gold") << 3u << "";
    // A number outside 0 to 3 has to give a text too, rather than an empty one, which would read
    // as Gold.
    QTest::newRow("7") << 7u << "Unknown";
}

void TestAutoUpdateTool::releaseTypeSuffixes()
{
    QFETCH(uint, type);
    QFETCH(QString, suffix);
    QCOMPARE(AutoUpdateTool::releaseTypeToString(type), suffix);
}

void TestAutoUpdateTool::downloadsTheFileFromItsPath()
{
    if (!canServeHttps())
        QSKIP("no local https server");
    DownloadRig rig;
    rig.tool.getVersionInfo();
    // Busy must hold as soon as the call returns, before the event loop has run; the test for a
    // request while busy depends on it.
    QVERIFY(rig.tool.isBusy());
    QTRY_COMPARE_WITH_TIMEOUT(rig.success.count(), 1, kWaitMs);
    QCOMPARE(rig.failure.count(), 0);
    QVERIFY(!rig.tool.isBusy());
    QCOMPARE(rig.server.requests().size(), 1);
    QCOMPARE(rig.server.requests().at(0).method, QByteArray("GET"));
    QCOMPARE(rig.server.requests().at(0).target, QByteArray("/software/ZqAppVersions.xml"));
    // The success signal alone does not show that the body was read. The comparison does, as it
    // finds the rig's 2.7.0 newer than 2.6.2.
    QCOMPARE(compare(rig.tool, 3, 2, 6, 2, 20190326).kind, QStringLiteral("update"));
}

void TestAutoUpdateTool::failedDownloads_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The error statuses carry a perfectly good document, so only the status can be what makes
    // those rows fail.
    const QByteArray good = applications(application(release("Gold", "2", "7", "0", "1")));
    QTest::newRow("404") << 404 << good;
    QTest::newRow("500") << 500 << good;
    QTest::newRow("not well-formed XML") << 200 << QByteArray("<Applications><Application name=\"Lumaplot 3\">");
    QTest::newRow("empty body") << 200 << QByteArray();
    // The padding sits in a comment before the root, so the document stays well-formed. The
    // comment's text alone is kMaxFileSize bytes, and the markup around it takes the body over the
    // limit, leaving size as the one reason to refuse it.
    QTest::newRow("over 1 MiB")
        << 200 << QByteArray(good).insert(good.indexOf("<Applications>"),
                                          "<!--" + QByteArray(AutoUpdateTool::kMaxFileSize, 'x') + "-->");
}

void TestAutoUpdateTool::failedDownloads()
{
    if (!canServeHttps())
        QSKIP("no local https server");
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    DownloadRig rig;
    // Replaces the good answer the rig set up; it has to be done before the request goes out.
    rig.server.setResponse(status, body);
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.failure.count(), 1, kWaitMs);
    QCOMPARE(rig.success.count(), 0);
    // Nothing of a refused body may stay behind. The cut-off document matters most here, since it
    // names an application before the XML breaks off.
    QVERIFY(rig.tool.applications().isEmpty());
    QVERIFY(!rig.tool.isBusy());
    QCOMPARE(rig.tool.failure(), AutoUpdateTool::Failure::BadReply);
}

void TestAutoUpdateTool::onlyHttpsIsSpoken_data()
{
    QTest::addColumn<QString>("host");
    // The enum travels as an int, and the test casts the tool's value the same way before
    // comparing.
    QTest::addColumn<int>("failure");
    QTest::newRow("http") << "http://127.0.0.1:1" << int(AutoUpdateTool::Failure::InsecureAddress);
    QTest::newRow("HTTP in capitals") << "HTTP://127.0.0.1:1" << int(AutoUpdateTool::Failure::InsecureAddress);
    QTest::newRow("file") << "file:///etc" << int(AutoUpdateTool::Failure::InsecureAddress);
    QTest::newRow("empty") << "" << int(AutoUpdateTool::Failure::HostNotFound);
}

void TestAutoUpdateTool::onlyHttpsIsSpoken()
{
    QFETCH(QString, host);
    QFETCH(int, failure);
    AutoUpdateTool tool;
    QSignalSpy failed(&tool, &AutoUpdateTool::unableToRetrieveFile);
    tool.setHost(host);
    tool.setUpdateFile(kPath);
    // Refused before anything goes out: no request, nothing pending.
    tool.getVersionInfo();
    // Checked without waiting: the refusal has to be signalled inside getVersionInfo itself.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!tool.isBusy());
    QCOMPARE(int(tool.failure()), failure);
    QVERIFY(!tool.failureText().isEmpty());
}

void TestAutoUpdateTool::noAnswerWithinTheTimeOut()
{
    if (!canServeHttps())
        QSKIP("no local https server");
    DownloadRig rig;
    // The server takes the request but keeps the answer back, so the tool is left waiting with a
    // live connection, not a refused one.
    rig.server.setHolding(true);
    rig.tool.setTimeout(500);
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    // 499 and then 1 puts the limit at exactly 500 ms. Time moves only after the server holds the
    // request, so the wait has surely begun.
    m_timers.advance(499);
    QCOMPARE(rig.failure.count(), 0);
    m_timers.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(rig.failure.count(), 1, kWaitMs);
    QVERIFY(!rig.tool.isBusy());
    QCOMPARE(rig.tool.failure(), AutoUpdateTool::Failure::NoAnswer);
    // An answer that comes after all is not read any more: a later request,
    // answered after it, is the only success.
    rig.server.releaseHeld();
    rig.server.setHolding(false);
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.success.count(), 1, kWaitMs);
    // Still the one failure of the time-out. Together with the single success this shows that the
    // late answer was counted as neither, although the server saw both requests.
    QCOMPARE(rig.failure.count(), 1);
    QCOMPARE(rig.server.requests().size(), 2);
}

void TestAutoUpdateTool::requestWhileBusyIsRefused()
{
    if (!canServeHttps())
        QSKIP("no local https server");
    DownloadRig rig;
    rig.server.setHolding(true);
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    // Made while the first request is held. It is dropped silently: after the release there is one
    // success, and the server has seen one request.
    rig.tool.getVersionInfo();
    rig.server.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(rig.success.count(), 1, kWaitMs);
    QCOMPARE(rig.server.requests().size(), 1);
}

void TestAutoUpdateTool::checkSoonAfterAFinishedOneCompletes()
{
    if (!canServeHttps())
        QSKIP("no local https server");
    DownloadRig rig;
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.success.count(), 1, kWaitMs);

    m_timers.advance(1000);
    // The second request is held so that it is still open when time moves on. By then the first is
    // 10500 ms old and the second 9500 ms. A timer left over from the first would show up as a
    // failure, while the second's own limit must not have been reached yet.
    rig.server.setHolding(true);
    rig.tool.getVersionInfo();
    QTRY_COMPARE_WITH_TIMEOUT(rig.server.heldCount(), 1, kWaitMs);
    // Past the moment the first request's time-out would have fallen due.
    m_timers.advance(9500);
    QCOMPARE(rig.failure.count(), 0);
    rig.server.releaseHeld();
    QTRY_COMPARE_WITH_TIMEOUT(rig.success.count(), 2, kWaitMs);
    QCOMPARE(rig.failure.count(), 0);
}

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below;
// without it the slots would have no meta-object code and the program would not link.
LP_TEST_MAIN(TestAutoUpdateTool)
#include "tst_autoupdatetool.moc"
