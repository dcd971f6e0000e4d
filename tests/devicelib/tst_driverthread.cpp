/*
 * Runs the driver's base command sequences in their real worker thread, but on a fake clock, and
 * checks the packets, replies and sleeps they produce. A test emits a command from a
 * CommandSource; it is queued to the worker, where RecordingDriver starts the matching sequence
 * and stores each packet and reply with the clock's time. The worker fills these lists and the
 * test thread copies them under one mutex. init() prepares settings, clock and parent, start()
 * adds the driver, and cleanup() shuts the driver down before the rest.
 */
#include "devicelib/devicemodule.h"
#include "devicelib/driverthread.h"
#include "devicelib/zqcommand.h"
#include "support/arrives.h"
#include "support/commandsource.h"
#include "support/fakeclock.h"
#include "support/packetbytes.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_advancedmodeentry.h"

#include <QMutex>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using ZqDeviceLib::DeviceModule;
using ZqDeviceLib::DriverThread;

namespace {
// One packet as seen at the moment of sending: its content, the fake clock's time and the thread
// that sent it.
struct SentPacket
{
    int startCode;
    QByteArray payload;
    qint64 atMs;
    QThread* thread;
};

struct Reply
{
    quint32 dorvUID;
    quint8 portIndex;
    // The number of the command being answered: 25 for the entry, 26 for the reset and 18 for the
    // property write.
    quint32 code;
    qint64 atMs;
};

// A driver whose DMX line is a list: it runs the base sequences the way the
// real drivers dispatch them and records every packet they send.
class RecordingDriver : public DriverThread
{
    Q_OBJECT
public:
    explicit RecordingDriver(QObject* parent) : DriverThread(parent)
    {
        setDriverType(Os3Driver);
        // Connected directly, so the lambda runs inside the emit and reads the clock at the moment
        // of the reply. A queued call could read it after later sleeps had moved it on.
        connect(this, &DriverThread::unidirectionalCommandReply, this,
                [this](quint32 uid, quint8 port, quint32 code) {
                    QMutexLocker lock(&mutex);
                    replies.append({uid, port, code, ZqCommonUtils::Clock::instance()->elapsedMs()});
                },
                Qt::DirectConnection);
    }

    // Runs on the worker and owns the command: whichever branch is taken, even the default one, it
    // is deleted at the end.
    void receiveCommand(ZqCommand* command) override
    {
        switch (command->command()) {
        // Both steps read the same argument list, so the command has to live until the second is
        // done. The byte packets must come first, as the tests expect the sector save last.
        case ASYNCCMD::FixturePropertySet:
            zqdmxAdvancedModeWrite(command->arguments());
            zqdmxAdvancedModeSaveSector(command->arguments());
            break;
        case ASYNCCMD::AdvancedModeEntry: zqdmxAdvancedModeEntry(command->arguments()); break;
        case ASYNCCMD::AdvancedModeReset: zqdmxAdvancedModeReset(command->arguments()); break;
        case ASYNCCMD::HighlightSerialNumber: parentHighlightSerialNumber(command->arguments()); break;
        default: break;
        }
        delete command;
    }

    // Stores values taken from the packet and not the pointer, so nothing here depends on how long
    // the packet lives.
    void sendZqDMX(QVector<QVariant>, ZqDMX* packet) override
    {
        QMutexLocker lock(&mutex);
        sent.append({packet->startCode(), packetPayload(*packet), ZqCommonUtils::Clock::instance()->elapsedMs(), QThread::currentThread()});
    }

    // Returns a copy made under the lock, so a caller can walk it while the worker goes on
    // appending.
    QList<SentPacket> sentPackets()
    {
        QMutexLocker lock(&mutex);
        return sent;
    }
    QList<Reply> replyList()
    {
        QMutexLocker lock(&mutex);
        return replies;
    }

private:
    // Guards both lists, which the worker writes and the test thread reads.
    QMutex mutex;
    QList<SentPacket> sent;
    QList<Reply> replies;
};

// Fills only the uid and port slots; a test sets further arguments by index. The command has no
// owner until it is emitted, and the receiving driver then deletes it.
ZqCommand* makeCommand(ASYNCCMD code, quint32 dorvUID = 7, int portIndex = 1)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    cmd->arguments()[0] = dorvUID;
    cmd->arguments()[1] = portIndex;
    return cmd;
}

// File-local, like the recording driver it holds.
class TestDriverThread : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void newDriverRunsInItsWorker();
    void baseOperationsWarn();
    void entrySendsFivePacketsThenReplies();
    void entryWithoutAccessCodeSendsNothing();
    void resetWaitsThenReplies();
    void writeSendsOneByteAtATime_data();
    void writeSendsOneByteAtATime();
    void highlightSendsOnePacketWithoutReply();
    void shutdownDeletesOnOwnersThread();

private:
    void start();
    QList<Reply> waitForReplies(int count);

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<DeviceModule> m_parent;
    std::unique_ptr<CommandSource> m_source;
    // Not owned through a parent: the driver ends by its own shutdown(). A test that calls that
    // itself must set this to null, or cleanup() would use a deleted object.
    RecordingDriver* m_driver = nullptr;
};
} // namespace

void TestDriverThread::initTestCase()
{
    // A settings file of its own, so tests running side by side never see
    // each other's access code.
    QCoreApplication::setApplicationName(QStringLiteral("Lumaplot 3 driver test"));
    // A QSettings made without arguments finds its store by the application name, so the name has
    // to be set first. Clearing drops what an earlier run may have left.
    QSettings().clear();
}

void TestDriverThread::init()
{
    // Twelve hex digits give the six bytes that the entry packets are expected to carry.
    QSettings().setValue(ZqDMX_AdvancedModeEntry::accessCodeSettingKey(), QStringLiteral("a1b2c3d4e5f6"));
    // A new clock for each test, installed before any driver exists, so times count from 0 and the
    // sequences' sleeps take no real time.
    m_clock = std::make_unique<FakeClock>();
    m_clock->install();
    m_parent = std::make_unique<DeviceModule>();
    m_source = std::make_unique<CommandSource>();
}

// QtTest calls this after a failed test too, possibly before start() has run, hence the null
// check. The driver goes first because its worker may still use the clock and the parent.
void TestDriverThread::cleanup()
{
    if (m_driver)
        m_driver->shutdown();
    m_driver = nullptr;
    m_source.reset();
    m_parent.reset();
    m_clock.reset();
    QSettings().clear();
}

// Kept apart from init() so that a test can change the settings first or use a bare DriverThread
// instead.
void TestDriverThread::start()
{
    m_driver = new RecordingDriver(m_parent.get());
    // The driver lives in its worker thread and the source in the test's, so this default
    // connection queues the call to the worker. The slot is virtual, so naming the base method
    // still reaches the override.
    connect(m_source.get(), &CommandSource::command, m_driver, &DriverThread::receiveCommand);
}

// Polls until at least count replies are there or the time is up, so the result can hold fewer or
// more. Callers compare the size before they index.
QList<Reply> TestDriverThread::waitForReplies(int count)
{
    // The caller checks the count; a time-out shows up there.
    (void)QTest::qWaitFor([&] { return m_driver->replyList().size() >= count; }, ArrivesMs);
    return m_driver->replyList();
}

void TestDriverThread::newDriverRunsInItsWorker()
{
    DriverThread* driver = new DriverThread(m_parent.get());
    QCOMPARE(driver->rtti(), DriverThread::NotSet);
    QCOMPARE(int(driver->rtti()), 255);
    QCOMPARE(driver->objectName(), QStringLiteral("DriverThread"));
    // The constructor was given a parent but the driver has none: Qt does not let an object with a
    // parent move to another thread. Nothing would delete it along with m_parent, so the test
    // calls shutdown() itself.
    QVERIFY(driver->parent() == nullptr);
    QCOMPARE(driver->thread(), driver->workerThread());
    QVERIFY(driver->workerThread()->isRunning());
    driver->setDriverType(DriverThread::BrxDriver);
    QCOMPARE(int(driver->rtti()), 3);
    driver->shutdown();
}

void TestDriverThread::baseOperationsWarn()
{
    DriverThread* driver = new DriverThread(m_parent.get());
    connect(m_source.get(), &CommandSource::command, driver, &DriverThread::receiveCommand);
    QSignalSpy logs(m_parent.get(), &DeviceModule::log);

    auto* cmd = makeCommand(ASYNCCMD::SendZqDMX);
    QPointer<ZqCommand> guard(cmd);
    emit m_source->command(cmd);
    // The line crosses from the worker as a queued call.
    QTRY_COMPARE(logs.count(), 1);
    // The base handler frees a command it cannot run, so a sender gives up ownership in either
    // case.
    QVERIFY(!guard);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QCOMPARE(logs.at(0).at(1).value<LOGTYPE>(), LOG_TYPE_DEVICELIB);
    QCOMPARE(logs.at(0).at(2).toString(), QStringLiteral("DriverThread"));
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("receiveCommand() not reimplemented for this driver thread."));

    // With the driver as context object, the lambda is queued to the worker, where these methods
    // normally run.
    QMetaObject::invokeMethod(driver, [driver] {
        driver->cmdDiscoverDorv();
        driver->sendZqDMX({}, nullptr);
        driver->handleAbortFileTransfer();
    });
    // One line from before plus two new ones: of the three calls, handleAbortFileTransfer() is not
    // expected to log.
    QTRY_COMPARE(logs.count(), 3);
    QCOMPARE(logs.at(1).at(3).toString(), QStringLiteral("commandDiscoverDorv() not reimplemented for this driver thread."));
    QCOMPARE(logs.at(2).at(3).toString(), QStringLiteral("sendZqDMX() not reimplemented for this driver thread."));
    driver->shutdown();
}

void TestDriverThread::entrySendsFivePacketsThenReplies()
{
    start();
    emit m_source->command(makeCommand(ASYNCCMD::AdvancedModeEntry, 7, 1));
    const QList<Reply> replies = waitForReplies(1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).dorvUID, quint32(7));
    QCOMPARE(int(replies.at(0).portIndex), 1);
    QCOMPARE(replies.at(0).code, quint32(25));
    // Five sleeps of 50 ms and one of 500 ms lie before the reply: 5 * 50 + 500 = 750.
    QCOMPARE(replies.at(0).atMs, qint64(750));

    const QList<SentPacket> sent = m_driver->sentPackets();
    QCOMPARE(sent.size(), 5);
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent.at(i).startCode, 0x7A);
        QCOMPARE(sent.at(i).payload, QByteArray::fromHex("A1B2C3D4E5F6"));
        // Each packet goes out before its own sleep, so the five leave at 0, 50, 100, 150 and 200
        // ms.
        QCOMPARE(sent.at(i).atMs, qint64(50 * i));
        QCOMPARE(sent.at(i).thread, m_driver->workerThread());
    }
    QCOMPARE(m_clock->sleeps(), (QList<int>{50, 50, 50, 50, 50, 500}));
}

void TestDriverThread::entryWithoutAccessCodeSendsNothing()
{
    // Replaces the code stored by init(), and does so before start() creates the driver.
    QSettings().setValue(ZqDMX_AdvancedModeEntry::accessCodeSettingKey(), QStringLiteral("not a code"));
    start();
    QSignalSpy logs(m_parent.get(), &DeviceModule::log);
    emit m_source->command(makeCommand(ASYNCCMD::AdvancedModeEntry));
    const QList<Reply> replies = waitForReplies(1);
    QCOMPARE(replies.size(), 1);
    // The reply comes although nothing was sent, so whoever waits for it is not left hanging. No
    // sleep is made either.
    QCOMPARE(replies.at(0).code, quint32(25));
    QVERIFY(m_driver->sentPackets().isEmpty());
    QVERIFY(m_clock->sleeps().isEmpty());
    QTRY_COMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QVERIFY(logs.at(0).at(3).toString().contains(QStringLiteral("devicelib/fixtureAccessCode")));
}

void TestDriverThread::resetWaitsThenReplies()
{
    start();
    emit m_source->command(makeCommand(ASYNCCMD::AdvancedModeReset, 3, 0));
    const QList<Reply> replies = waitForReplies(1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).dorvUID, quint32(3));
    QCOMPARE(replies.at(0).code, quint32(26));
    // The reply is held back until the whole wait is over, while the packet itself leaves before
    // it.
    QCOMPARE(replies.at(0).atMs, qint64(4500));
    const QList<SentPacket> sent = m_driver->sentPackets();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).startCode, 0x82);
    QCOMPARE(sent.at(0).payload, QByteArray::fromHex("00AA"));
    QCOMPARE(m_clock->sleeps(), QList<int>{4500});
}

void TestDriverThread::writeSendsOneByteAtATime_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QByteArray>("bytes");
    // The last address is included: 0x41 - 0x40 + 1 gives two bytes, sent with the high one first.
    QTest::newRow("two bytes") << 0x0040 << 0x0041 << quint32(0x1234) << QByteArray::fromHex("1234");
    // One address takes one byte, so of 0x1FF only the low FF is sent.
    QTest::newRow("one byte") << 0x0100 << 0x0100 << quint32(0x1FF) << QByteArray::fromHex("FF");
    QTest::newRow("four bytes") << 0x0010 << 0x0013 << quint32(0xA1B2C3D4) << QByteArray::fromHex("A1B2C3D4");
    QTest::newRow("three bytes") << 0x0020 << 0x0022 << quint32(0x00ABCDEF) << QByteArray::fromHex("ABCDEF");
    QTest::newRow("last before first") << 0x0041 << 0x0040 << quint32(0x1234) << QByteArray();
    // Addresses 0x40 to 0x47 ask for eight bytes, but a 32-bit value has four, so no byte is
    // written.
    QTest::newRow("wider than the value") << 0x0040 << 0x0047 << quint32(0x1234) << QByteArray();
}

void TestDriverThread::writeSendsOneByteAtATime()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(quint32, value);
    QFETCH(QByteArray, bytes);
    start();
    QSignalSpy logs(m_parent.get(), &DeviceModule::log);
    ZqCommand* cmd = makeCommand(ASYNCCMD::FixturePropertySet, 9, 0);
    cmd->arguments()[5] = 0;
    cmd->arguments()[6] = QStringLiteral("fixture_dmx_offset");
    cmd->arguments()[7] = value;
    cmd->arguments()[8] = quint64(0x991A2B3C4DULL);
    cmd->arguments()[9] = first;
    cmd->arguments()[10] = first;
    cmd->arguments()[11] = last;
    cmd->arguments()[13] = 2;
    emit m_source->command(cmd);

    const QList<Reply> replies = waitForReplies(1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).dorvUID, quint32(9));
    QCOMPARE(replies.at(0).code, quint32(18));
    // Every byte is followed by a 100 ms sleep and the reply comes after the last: 200 ms for two
    // bytes, 0 for the refused rows.
    QCOMPARE(replies.at(0).atMs, qint64(100 * bytes.size()));

    const QList<SentPacket> sent = m_driver->sentPackets();
    // The extra packet is the sector save, which is sent even when no byte was written.
    QCOMPARE(sent.size(), bytes.size() + 1);
    for (int i = 0; i < bytes.size(); ++i) {
        const SentPacket& p = sent.at(i);
        QCOMPARE(p.startCode, 0x8B);
        QCOMPARE(p.payload.size(), 11);
        // The total stays the same while address and data change. The checks below pin every byte
        // except 1 and 4, so one of those has to make up the difference.
        QCOMPARE(byteSum(p.payload), 0xAA);
        QCOMPARE(int(quint8(p.payload.at(0))), 3);
        // The address is sent high byte first and grows by one per packet: 0x0040 goes as 00 40,
        // the next as 00 41.
        QCOMPARE((quint8(p.payload.at(2)) << 8) | quint8(p.payload.at(3)), first + i);
        QCOMPARE(int(p.payload.at(5)), 1);
        // Only the low 32 bits of the serial number go on the wire.
        QCOMPARE(p.payload.mid(6, 4), QByteArray::fromHex("1A2B3C4D"));
        QCOMPARE(p.payload.at(10), bytes.at(i));
        QCOMPARE(p.atMs, qint64(100 * i));
    }
    // The concrete drivers store the sector after the write.
    QCOMPARE(sent.last().startCode, 0x83);
    QCOMPARE(sent.last().payload, QByteArray::fromHex("0A9E02"));
    // Two bytes give 100, 100 and then 200 for the sector save; a refused range leaves only the
    // 200.
    QList<int> expectedSleeps(bytes.size(), 100);
    expectedSleeps.append(200);
    QCOMPARE(m_clock->sleeps(), expectedSleeps);
    if (bytes.isEmpty()) {
        QTRY_COMPARE(logs.count(), 1);
        QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    }
}

void TestDriverThread::highlightSendsOnePacketWithoutReply()
{
    start();
    ZqCommand* cmd = makeCommand(ASYNCCMD::HighlightSerialNumber);
    cmd->arguments()[14] = quint64(0x55A1B2C3D4ULL);
    cmd->arguments()[15] = true;
    cmd->arguments()[16] = false;
    cmd->arguments()[17] = true;
    cmd->arguments()[18] = false;
    cmd->arguments()[19] = 255;
    cmd->arguments()[20] = 0;
    cmd->arguments()[21] = 0x180;
    emit m_source->command(cmd);
    // Commands run in arrival order, so the reset's reply marks the end of the highlight.
    emit m_source->command(makeCommand(ASYNCCMD::AdvancedModeReset));
    const QList<Reply> replies = waitForReplies(1);
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.at(0).code, quint32(26));
    const QList<SentPacket> sent = m_driver->sentPackets();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(0).startCode, 0xDE);
    // The low 32 bits of the serial number come first, without the leading 55. The four flags
    // follow as FF or 00, then 255 as FF, 0 as 00, and 0x180 cut to its low byte 80.
    QCOMPARE(sent.at(0).payload, QByteArray::fromHex("A1B2C3D4FF00FF00FF0080"));
    // The reset's packet still leaves at 0 ms, so the highlight did not sleep.
    QCOMPARE(sent.at(1).atMs, qint64(0));
    QCOMPARE(m_clock->sleeps(), QList<int>{4500});
}

void TestDriverThread::shutdownDeletesOnOwnersThread()
{
    start();
    QThread* destroyedOn = nullptr;
    // A direct connection runs the lambda on the thread that destroys the driver. An automatic one
    // would queue it to the test's thread and report that thread whatever happened.
    connect(m_driver, &QObject::destroyed, this, [&destroyedOn] { destroyedOn = QThread::currentThread(); },
            Qt::DirectConnection);
    QPointer<DriverThread> guard(m_driver);
    // Gives the worker a command to finish first, so the driver is shut down after real use and
    // not straight after its creation.
    emit m_source->command(makeCommand(ASYNCCMD::AdvancedModeReset));
    QCOMPARE(waitForReplies(1).size(), 1);
    m_driver->shutdown();
    // Cleared before the checks, so that cleanup() does not shut the driver down twice even if one
    // of them fails.
    m_driver = nullptr;
    // Read straight after the call, so shutdown() has to return only when the driver is gone.
    QVERIFY(!guard);
    QCOMPARE(destroyedOn, QThread::currentThread());
}

// Both the recording driver and the test class use Q_OBJECT in this .cpp, so the moc output is
// included once they are complete.
LP_TEST_MAIN(TestDriverThread)
#include "tst_driverthread.moc"
