/*
 * Checks how Logger filters, numbers, bounds and dumps its entries, and what it echoes to Qt's
 * message output. Most tests log a few lines, dump them into a string and look at the result. The
 * first and last lines are the frame, so n entries give n + 2 lines and the oldest entry is at
 * index 1. setLogLength and setLogLevel log a confirmation of their own when the level lets it
 * through, so tests that need an empty start call clearLog after the setup.
 */
#include "logger/logger.h"
#include "logger/logmessage.h"
#include "support/messagecatcher.h"
#include "support/testmain.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QThread>

#include <atomic>
#include <vector>

namespace {
const char* const DumpBegin = "************************ LOG DUMP BEGIN ************************";
const char* const DumpEnd = "************************  LOG DUMP END  ************************";

// SkipEmptyParts drops the empty piece after a final line break, so the size counts real lines and
// the last of them is the end frame.
QStringList dumpLines(Logger& logger)
{
    QString text;
    QTextStream ts(&text);
    logger.dumpLog(ts);
    ts.flush();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList dumpLines(Logger& logger, LOGTYPE type)
{
    QString text;
    QTextStream ts(&text);
    logger.dumpLog(ts, type);
    ts.flush();
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Reads the eight hex digits after 0x, so 0x0000002A gives 42. A line without them, such as a
// frame line, gives -1.
int sequenceOf(const QString& line)
{
    bool ok = false;
    const int n = line.mid(2, 8).toInt(&ok, 16);
    return ok ? n : -1;
}

// Takes the third field and everything after it, so a message that contains the separator stays
// whole. A line ending in "INFO - Logger - hello" gives "hello".
QString messageOf(const QString& line)
{
    return line.section(QStringLiteral(" - "), 2);
}
}

class TestLogger : public QObject
{
    Q_OBJECT
private slots:
    void levelFiltersWithoutUsingSequence();
    void lengthKeepsNewest();
    void shrinkingLengthTrimsOldest();
    void zeroLengthActsAsOne();
    void dumpIsFramedAndFiltersByType();
    void textForm_data();
    void textForm();
    void instanceNeedsParentOnce();
    void concurrentLoggingStaysBounded();
    void echoShowsWarningsUnlessMoreIsAskedFor_data();
    void echoShowsWarningsUnlessMoreIsAskedFor();
};

void TestLogger::levelFiltersWithoutUsingSequence()
{
    Logger logger;
    logger.setLogLength(50);
    logger.setLogLevel(LOG_FINE_TRACE);
    // Drops what the two setters logged. The spy is created after them too, so it counts just the
    // lines logged below.
    logger.clearLog();
    QCOMPARE(logger.getLogLevel(), quint16(300));
    QSignalSpy latest(&logger, &Logger::latestLogString);

    logger.log(LOG_FINE_TRACE, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("first"));
    // 200 is below the level of 300, so this line is neither kept nor announced through the
    // signal.
    logger.log(LOG_FINER_TRACE, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("dropped"));
    logger.log(LOG_INFO, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("second"));

    QCOMPARE(latest.count(), 2);
    const QStringList lines = dumpLines(logger);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(messageOf(lines.at(1)), QStringLiteral("first"));
    QCOMPARE(messageOf(lines.at(2)), QStringLiteral("second"));
    // The dropped line took no number.
    QCOMPARE(sequenceOf(lines.at(2)), sequenceOf(lines.at(1)) + 1);
}

void TestLogger::lengthKeepsNewest()
{
    Logger logger;
    logger.setLogLevel(LOG_INFO);
    logger.setLogLength(3);
    // Five entries for three places push out entries 1 and 2, and with them anything the setters
    // logged before.
    for (int i = 1; i <= 5; ++i)
        logger.log(LOG_WARNING, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("entry %1").arg(i));
    const QStringList lines = dumpLines(logger);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(messageOf(lines.at(1)), QStringLiteral("entry 3"));
    QCOMPARE(messageOf(lines.at(2)), QStringLiteral("entry 4"));
    QCOMPARE(messageOf(lines.at(3)), QStringLiteral("entry 5"));
}

void TestLogger::shrinkingLengthTrimsOldest()
{
    Logger logger;
    logger.setLogLength(1000);
    for (int i = 0; i < 50; ++i)
        logger.log(LOG_INFO, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("entry %1").arg(i));
    // Ten places and two frame lines make 12. The confirmation is logged after the cut, so it
    // takes the last place, index 10, and entry 49 stands at index 9.
    logger.setLogLength(10);
    QStringList lines = dumpLines(logger);
    QCOMPARE(lines.size(), 12);
    // Newest ten kept, one more dropped to make room for the confirmation.
    QCOMPARE(messageOf(lines.at(1)), QStringLiteral("entry 41"));
    QCOMPARE(messageOf(lines.at(9)), QStringLiteral("entry 49"));
    QCOMPARE(messageOf(lines.at(10)), QStringLiteral("Logging length set to 10."));

    // Above the confirmation's priority the confirmation is not kept.
    logger.setLogLevel(LOG_SEVERE);
    // The five kept are entries 46 to 49 and the earlier confirmation. Neither the new level nor
    // the new length adds a line, which shows that the level holds for the logger's own messages
    // and takes effect at once.
    logger.setLogLength(5);
    lines = dumpLines(logger);
    QCOMPARE(lines.size(), 7);
    QCOMPARE(messageOf(lines.at(5)), QStringLiteral("Logging length set to 10."));
}

void TestLogger::zeroLengthActsAsOne()
{
    Logger logger;
    for (int i = 0; i < 4; ++i)
        logger.log(LOG_INFO, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("entry %1").arg(i));
    // Zero is raised to 1, as the confirmation's text says. That confirmation then takes the
    // single place, so none of the four entries is left.
    logger.setLogLength(0);
    QStringList lines = dumpLines(logger);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(messageOf(lines.at(1)), QStringLiteral("Logging length set to 1."));
    logger.log(LOG_SEVERE, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("last"));
    lines = dumpLines(logger);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(messageOf(lines.at(1)), QStringLiteral("last"));
}

void TestLogger::dumpIsFramedAndFiltersByType()
{
    Logger logger;
    logger.setLogLength(20);
    logger.clearLog();
    // Clearing leaves no entry of its own behind: an empty log is just the two frame lines.
    QCOMPARE(dumpLines(logger), (QStringList{QLatin1String(DumpBegin), QLatin1String(DumpEnd)}));

    logger.log(LOG_INFO, LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("library line"));
    // The confirmation is filed under LOG_TYPE_LOGGER. With one entry of each type, a dump by type
    // has 3 lines and the full dump 4.
    logger.setLogLevel(LOG_CONFIG);
    const QStringList own = dumpLines(logger, LOG_TYPE_LOGGER);
    QCOMPARE(own.size(), 3);
    QCOMPARE(own.first(), QLatin1String(DumpBegin));
    // Compared from the second field on, so the source name is checked along with the text.
    QCOMPARE(own.at(1).section(QStringLiteral(" - "), 1), QStringLiteral("Logger - Logging level set to CONFIG."));
    QCOMPARE(own.last(), QLatin1String(DumpEnd));
    QCOMPARE(dumpLines(logger, LOG_TYPE_DEVICELIB).size(), 3);
    QCOMPARE(dumpLines(logger).size(), 4);

    logger.clearLog();
    QCOMPARE(dumpLines(logger).size(), 2);
}

void TestLogger::textForm_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("name");
    QTest::newRow("100") << 100 << "FINEST TRACE";
    // 150 and 800 are not levels of their own. Such a value gets the name for 100, even above
    // SEVERE; it is not rounded to a neighbour.
    QTest::newRow("150") << 150 << "FINEST TRACE";
    QTest::newRow("200") << 200 << "FINER TRACE";
    QTest::newRow("300") << 300 << "FINE TRACE";
    QTest::newRow("400") << 400 << "CONFIG";
    QTest::newRow("500") << 500 << "INFO";
    QTest::newRow("600") << 600 << "WARNING";
    QTest::newRow("700") << 700 << "SEVERE";
    QTest::newRow("800") << 800 << "FINEST TRACE";
}

void TestLogger::textForm()
{
    QFETCH(int, priority);
    QFETCH(QString, name);
    const auto p = static_cast<eLogPriority>(priority);
    QCOMPARE(LogMessage::levelValToString(p), name);
    const LogMessage entry(QDateTime(QDate(2019, 3, 26), QTime(14, 5, 9)), p, LOG_TYPE_LOGGER,
                           QStringLiteral("Logger"), QStringLiteral("hello"));
    const QString text = entry.toString();
    // Pins the whole line: upper-case hex padded to eight digits, the time down to the second,
    // then level, source and message. The captured part is the level name.
    const QRegularExpression form(QStringLiteral("^0x[0-9A-F]{8} 2019-03-26T14:05:09 (.+) - Logger - hello$"));
    const QRegularExpressionMatch match = form.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    QCOMPARE(match.captured(1), name);
    // The number is not known beforehand, so the expected digits are built from the entry's own
    // sequenceNumber().
    QCOMPARE(text.mid(2, 8), QStringLiteral("%1").arg(entry.sequenceNumber(), 8, 16, QLatin1Char('0')).toUpper());
}

void TestLogger::instanceNeedsParentOnce()
{
    QObject owner;
    // The logger becomes a child of owner, which deletes it at the end of the test. Once it
    // exists, a call with a null parent returns the same object.
    Logger* logger = Logger::instance(&owner);
    QVERIFY(logger);
    QCOMPARE(logger->parent(), &owner);
    QCOMPARE(Logger::instance(nullptr), logger);
    QCOMPARE(logger->objectName(), QStringLiteral("Logger"));
    QCOMPARE(logger->getVersion(), QStringLiteral("v0.1.0B20090730"));
}

void TestLogger::concurrentLoggingStaysBounded()
{
    Logger logger;
    logger.setLogLength(64);
    logger.clearLog();
    // Keep the debug echo quiet while thousands of lines go by.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // A dump that is too long is noted here and checked after the threads have ended. Returning
    // from inside the loop would destroy the logger under running threads and leave the silent
    // message handler installed.
    std::atomic<bool> tooLong{false};
    std::atomic<int> running{8};
    std::vector<QThread*> threads;
    for (int t = 0; t < 8; ++t) {
        threads.push_back(QThread::create([&logger, &running, t] {
            for (int i = 0; i < 500; ++i)
                logger.log(LOG_INFO, LOG_TYPE_DEVICELIB, QStringLiteral("thread %1").arg(t), QString::number(i));
            // Counted down after the thread's last line, so the loop below goes on dumping as long
            // as one thread is still logging.
            --running;
        }));
        threads.back()->start();
    }
    while (running > 0) {
        // Each dump taken while the threads write has to be within bounds, not just the final one.
        if (dumpLines(logger).size() > 64 + 2)
            tooLong = true;
    }
    for (QThread* thread : threads) {
        // A QThread must not be deleted while it runs, so wait for it first.
        thread->wait();
        delete thread;
    }
    qInstallMessageHandler(previous);

    QVERIFY(!tooLong);
    const QStringList lines = dumpLines(logger);
    QCOMPARE(lines.size(), 64 + 2);
    // Numbers are unique and ascending: no entry was lost or written twice.
    int last = -1;
    // Starts at 1 and stops before the last line, as the frame lines carry no number.
    for (int i = 1; i < lines.size() - 1; ++i) {
        const int n = sequenceOf(lines.at(i));
        QVERIFY(n > last);
        last = n;
    }
}

// Driver threads log every frame they send: the debug output carries only
// warnings and worse unless the logging rules ask for more.
void TestLogger::echoShowsWarningsUnlessMoreIsAskedFor_data()
{
    QTest::addColumn<int>("priority");
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("echoed");
    QTest::newRow("trace") << int(LOG_FINEST_TRACE) << QString() << false;
    QTest::newRow("config") << int(LOG_CONFIG) << QString() << false;
    QTest::newRow("info") << int(LOG_INFO) << QString() << false;
    QTest::newRow("warning") << int(LOG_WARNING) << QString() << true;
    QTest::newRow("severe") << int(LOG_SEVERE) << QString() << true;
    // A rule for debug lets trace lines through. A rule for info does not, so the FINE_TRACE line
    // in the last row stays hidden.
    QTest::newRow("trace asked for") << int(LOG_FINEST_TRACE) << "lumaplot.devicelib.*.debug=true" << true;
    QTest::newRow("info asked for") << int(LOG_INFO) << "lumaplot.devicelib.log.info=true" << true;
    QTest::newRow("only info asked for") << int(LOG_FINE_TRACE) << "lumaplot.devicelib.log.info=true" << false;
}

void TestLogger::echoShowsWarningsUnlessMoreIsAskedFor()
{
    QFETCH(int, priority);
    QFETCH(QString, rules);
    QFETCH(bool, echoed);
    // The rules hold for the whole process. The guard resets them even when a failed comparison
    // leaves the test early.
    QLoggingCategory::setFilterRules(rules);
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    Logger logger;
    // At the lowest level the logger keeps every priority in the table, so the rules alone decide
    // about the echo. The spy and the catcher are created after this call and so miss its
    // confirmation.
    logger.setLogLevel(LOG_FINEST_TRACE);
    QSignalSpy latest(&logger, &Logger::latestLogString);

    MessageCatcher catcher;
    logger.log(LOGPRIORITY(priority), LOG_TYPE_DEVICELIB, QStringLiteral("dev"), QStringLiteral("frame sent"));
    // Picks the line out by its text, so other output caught at the same time does not change the
    // count.
    QCOMPARE(catcher.messages().filter(QStringLiteral("frame sent")).size(), echoed ? 1 : 0);
    // Kept and announced whatever is echoed.
    QCOMPARE(latest.count(), 1);
    // The second line from the end is the newest entry, just before the end frame.
    QCOMPARE(messageOf(dumpLines(logger).at(dumpLines(logger).size() - 2)), QStringLiteral("frame sent"));
}

LP_TEST_MAIN(TestLogger)
#include "tst_logger.moc"
