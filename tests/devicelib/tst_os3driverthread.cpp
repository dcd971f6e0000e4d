/*
 * Runs an Os3DriverThread against an emulated player on a simulated USB bus and checks both sides:
 * the signals the driver emits and the requests the player receives. Commands leave through a
 * CommandSource signal and run in turn on the driver's thread. A test then calls settle(), which
 * waits for that thread and delivers the queued reports to the Recorder. The Recorder's lists and
 * the emulator's request log are meant to be read only after that. init() builds a fresh set of
 * objects for each test, and cleanup() shuts the driver down before it takes the others away.
 */
#include "devicelib/os3driverthread.h"
#include "devicelib/os3usbinterface.h"
#include "devicelib/zqcommand.h"
#include "support/commandsource.h"
#include "support/fakeclock.h"
#include "support/os3playeremulator.h"
#include "support/simusbbus.h"
#include "support/testmain.h"
#include "devicelib/os3usbraw.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QPointer>
#include <QTest>

#include <memory>

using namespace ZqDeviceLib;

namespace {

struct LogLine
{
    // The LOGPRIORITY cast to a plain int, so that tests can compare it with numbers such as 100
    // and 600.
    int priority;
    QString object;
    QString text;
};

// The driver's parent: it receives the driver's log lines.
class Factory : public QObject
{
    Q_OBJECT
public:
    // The name is part of what is tested: the driver's first log line is expected to read "Thread
    // created by Os3Factory."
    Factory() { setObjectName(QStringLiteral("Os3Factory")); }
signals:
    void log(LOGPRIORITY logLevel, LOGTYPE logType, QString objectName, QString logMessage);
};

// What the driver reports, collected on the test's thread.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // The uid and value of each usb_connected report in order of arrival, repeats included, since
    // tests count the answers as well as read them.
    QList<QPair<quint32, bool>> connected;
    QList<int> ended;
    QList<QPair<quint32, quint32>> faults;
    QList<std::tuple<quint64, quint64, QString>> discovered;
    QList<std::tuple<quint32, quint8, quint32>> replies;
    QList<LogLine> logs;

    void watch(Factory* factory)
    {
        // With this object as context, a signal emitted on the driver's thread is queued to the
        // test's thread. The lists are therefore touched by one thread and need no lock, but they
        // fill only when the test's thread processes events.
        connect(factory, &Factory::log, this, [this](LOGPRIORITY p, LOGTYPE, QString object, QString text) {
            logs.append({int(p), object, text});
        });
    }

    void watch(Os3DriverThread* driver)
    {
        // Other properties travel through the same signal and are dropped here, so they cannot
        // disturb the comparisons on the connected list.
        connect(driver, &DriverThread::devicePropertyValue, this, [this](quint32 uid, QString name, QVariant v) {
            if (name == QLatin1String("usb_connected"))
                connected.append({uid, v.toBool()});
        });
        connect(driver, &Os3DriverThread::endLastCommand, this, [this](int uid) { ended.append(uid); });
        connect(driver, &Os3DriverThread::dorvDeviceFault, this,
                [this](quint32 uid, quint32 id) { faults.append({uid, id}); });
        connect(driver, &Os3DriverThread::discoveredDevice, this,
                [this](quint64 sn, quint64 fw, QString text) { discovered.append({sn, fw, text}); });
        connect(driver, &DriverThread::unidirectionalCommandReply, this,
                [this](quint32 uid, quint8 port, quint32 code) { replies.append({uid, port, code}); });
    }

    QStringList texts() const
    {
        QStringList out;
        for (const LogLine& l : logs)
            out << l.text;
        return out;
    }
};

// Argument 0 holds the uid that comes back in the reports, argument 1 the port. Who deletes the
// command depends on its code: a SendZqDMX command is gone after the driver has run it, while
// DvDorvProgram, HighlightSerialNumber and the codes that are only logged leave it to the test.
ZqCommand* makeCommand(ASYNCCMD code, quint32 uid = 9, int port = 1)
{
    auto* command = new ZqCommand;
    command->setCommand(code);
    command->arguments()[0] = uid;
    command->arguments()[1] = port;
    return command;
}

// Builds a SendZqDMX command with one channel per byte of levels. The size is narrowed to 16 bits,
// so keep levels below 65536 bytes.
ZqCommand* lightCommand(const QByteArray& levels, int port = 1, quint32 uid = 9)
{
    ZqCommand* command = makeCommand(ASYNCCMD::SendZqDMX, uid, port);
    auto* packet = new ZqDMX_LightData;
    packet->setLightData(reinterpret_cast<const unsigned char*>(levels.constData()), quint16(levels.size()));
    command->setZqDMXPacket(packet);
    return command;
}

// Lets the emulated player answer the request it holds the moment a thread
// starts waiting for the bus, and at the latest when it goes.
class ReleaseOnWait
{
public:
    explicit ReleaseOnWait(Os3PlayerEmulator& player) : m_player(player)
    {
        // A Qt message handler is a plain function without an object, so the instance is reached
        // through this static pointer. It is set before the handler is installed because a message
        // may arrive right after that. Only one instance can be in use at a time.
        s_current = this;
        m_previous = qInstallMessageHandler(&ReleaseOnWait::handler);
    }
    ~ReleaseOnWait()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        // Covers the case where no thread ever waited: the held request would otherwise stay
        // unanswered and the driver's thread would be stuck in its read.
        m_player.releaseHeld();
    }
    bool waited = false;

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        // The wait is recognised by the start of its log message. If that wording changes, the
        // player is not released while the thread waits, and waited stays false.
        if (s_current && text.startsWith(QLatin1String("Os3: waiting for the bus"))) {
            s_current->waited = true;
            s_current->m_player.releaseHeld();
        }
        // Messages are passed on, so the test framework's own handler still sees them.
        if (s_current && s_current->m_previous)
            s_current->m_previous(type, context, text);
    }
    static inline ReleaseOnWait* s_current = nullptr;
    Os3PlayerEmulator& m_player;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// The player's driver on its own thread, driving the emulator through the
// link and the chip driver.
class TestOs3DriverThread : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the emulator that was built on it.
    SimUsbBus m_bus;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<Os3PlayerEmulator> m_player;
    std::unique_ptr<Factory> m_factory;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<CommandSource> m_source;
    // A plain pointer: cleanup() calls shutdown() and then drops it without a delete.
    Os3DriverThread* m_driver = nullptr;

    // The default serial number is the one the emulated player reports. With NoSerialNumber the
    // driver is not tied to a player, which is how the discovery tests use it.
    void start(quint64 serialNumber = 0xFD220001u)
    {
        // The factory is watched before the driver is constructed, or the "Thread created" line
        // could be missed.
        m_recorder->watch(m_factory.get());
        m_driver = new Os3DriverThread(m_factory.get());
        if (serialNumber != Os3DriverThread::NoSerialNumber)
            m_driver->associateWithSN(serialNumber);
        m_recorder->watch(m_driver);
        // The driver lives on its worker thread, so this connection is queued: send() returns at
        // once and commands run in the order they were sent.
        connect(m_source.get(), &CommandSource::command, m_driver, &Os3DriverThread::receiveCommand);
    }

    void send(ZqCommand* command) { emit m_source->command(command); }

    // Waits until the driver has run every command sent so far.
    void settle()
    {
        bool done = false;
        // The lambda is queued behind the commands already posted and this thread blocks until it
        // has run. By then the earlier commands are finished, and their reports are waiting in
        // this thread's event queue.
        QMetaObject::invokeMethod(m_driver, [&done] { done = true; }, Qt::BlockingQueuedConnection);
        QVERIFY(done);
        QCoreApplication::processEvents(); // the reports queued to this thread
        QCoreApplication::sendPostedEvents();
    }

    // Leaves a connected player with an empty request log and an empty connected list, so a test
    // counts only what it causes itself. Speaker tests, log lines and sleeps are not cleared. The
    // connected list must be empty on entry, because the comparison expects exactly one report.
    void connectPlayer()
    {
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, true}}));
        m_player->clearRequests();
        m_recorder->connected.clear();
    }

    QStringList logsOf(int priority) const
    {
        QStringList out;
        for (const LogLine& l : m_recorder->logs)
            if (l.priority == priority)
                out << l.text;
        return out;
    }

private slots:
    void init()
    {
        // Set anew for each test, since one of them raises this static time-out to 600000.
        Os3USBRaw::setStandardReadTimeout(1000);
        m_clock = std::make_unique<FakeClock>();
        m_clock->install();
        m_player = std::make_unique<Os3PlayerEmulator>(m_bus);
        m_factory = std::make_unique<Factory>();
        m_recorder = std::make_unique<Recorder>();
        m_source = std::make_unique<CommandSource>();
    }

    void cleanup()
    {
        // The driver goes first, while the player, the recorder and the clock it works with still
        // exist. The pointer is null if a test ended before start().
        if (m_driver)
            m_driver->shutdown();
        m_driver = nullptr;
        m_source.reset();
        m_recorder.reset();
        m_factory.reset();
        m_player.reset();
        m_bus.clear();
        m_clock.reset();
    }

    void startsNamedOnItsThread()
    {
        start();
        QCOMPARE(m_driver->objectName(), QStringLiteral("Os3DriverThread"));
        QCOMPARE(m_driver->rtti(), DriverThread::Os3Driver);
        QCOMPARE(m_driver->thread(), m_driver->workerThread());
        // The line arrives through the event queue and nothing has called settle() yet, so the
        // comparison is retried until it holds.
        QTRY_COMPARE(m_recorder->texts(), QStringList({"Thread created by Os3Factory."}));
        QCOMPARE(m_recorder->logs.first().object, QStringLiteral("Os3DriverThread"));
        QCOMPARE(m_recorder->logs.first().priority, 100);
    }

    // A driver without a serial number answers a connect with true and the "already connected"
    // line, yet writes nothing to the player.
    void discoveryDriverRefusesToConnect()
    {
        start(Os3DriverThread::NoSerialNumber);
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, true}}));
        QVERIFY(m_player->chip()->written(0).isEmpty());
        QCOMPARE(logsOf(600), QStringList({"commandUSBConnect(): Ostrel 3 already connected."}));
    }

    // The second connect gets its own true report but does not reach the player: there is one
    // connect request and one beep for two commands.
    void connectsOnceAndBeeps()
    {
        start();
        send(makeCommand(ASYNCCMD::UsbConnect));
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, true}, {9, true}}));
        const auto ones = m_player->requests(0x01); // the ping of enumeration, then one connect
        QCOMPARE(ones.size(), 2);
        QCOMPARE(ones[1].payload, QByteArray(4, '\0'));
        QCOMPARE(m_player->speakerTests(), 1);
        QCOMPARE(logsOf(600), QStringList({"commandUSBConnect(): Ostrel 3 already connected."}));
        QVERIFY(m_recorder->texts().contains("commandUSBConnect()"));
        QVERIFY(m_recorder->texts().contains("Received command 4."));
        QVERIFY(m_recorder->ended.isEmpty());
    }

    void connectFails_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("player unplugged") << true;
        QTest::newRow("player does not answer the connect") << false;
    }
    // Both rows must give the same reports: connected false, the command ended, and fault 1 for
    // uid 9.
    void connectFails()
    {
        QFETCH(bool, unplugged);
        start();
        if (unplugged)
            m_player->chip()->unplug();
        else
            m_player->setRefuseConnect(true);
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, false}}));
        QCOMPARE(m_recorder->ended, QList<int>({9}));
        QCOMPARE(m_recorder->faults, (QList<QPair<quint32, quint32>>{{9, 1}}));
        // Nothing is held: frames go nowhere, and a later connect tries again.
        send(lightCommand("abc"));
        settle();
        QVERIFY(m_player->requests(0x1A).isEmpty());
        if (unplugged) {
            // Stands for plugging the player in again: the old emulator is destroyed before its
            // bus is cleared, and a new one is then put on the same bus. The driver is idle after
            // settle() and keeps running throughout.
            m_player.reset();
            m_bus.clear();
            m_player = std::make_unique<Os3PlayerEmulator>(m_bus);
        } else {
            m_player->setRefuseConnect(false);
        }
        m_recorder->connected.clear();
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, true}}));
    }

    // The bus holds only player 0xFD220001, so the search for 0xFD220077 must fail and leave no
    // handle open.
    void anotherPlayersDriverFindsNothing()
    {
        start(0xFD220077u);
        send(makeCommand(ASYNCCMD::UsbConnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, false}}));
        QCOMPARE(m_player->chip()->openHandles(), 0);
    }

    void disconnectsWithTwoBeeps()
    {
        start();
        connectPlayer();
        m_clock->clearSleeps();
        send(makeCommand(ASYNCCMD::UsbDisconnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, false}}));
        // One beep from connectPlayer(), which does not reset this count, plus two from the
        // disconnect.
        QCOMPARE(m_player->speakerTests(), 3);
        QCOMPARE(m_clock->sleeps(), (QList<int>{100, 100}));
        QCOMPARE(m_player->requests(0x09).size(), 1);
        QCOMPARE(m_player->chip()->openHandles(), 0);
        QVERIFY(m_recorder->texts().contains("commandUSBDisconnect()"));
    }

    // A disconnect always gets its answer, so the supply's device queue moves
    // on: also the second of two queued behind failing frames.
    void everyDisconnectIsAnswered()
    {
        start();
        // Nothing is connected yet: the answer is still false, but without any traffic or the
        // usual log line.
        send(makeCommand(ASYNCCMD::UsbDisconnect));
        settle();
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, false}}));
        QVERIFY(m_player->chip()->written(0).isEmpty());
        QVERIFY(!m_recorder->texts().contains("commandUSBDisconnect()"));

        // Without this, the false report from above would make the comparison in connectPlayer()
        // fail.
        m_recorder->connected.clear();
        connectPlayer();
        m_player->chip()->unplug();
        send(lightCommand("abc"));
        send(lightCommand("def"));
        send(makeCommand(ASYNCCMD::UsbDisconnect));
        send(makeCommand(ASYNCCMD::UsbDisconnect));
        settle();
        // Each of the two frames fails with its own fault, and neither keeps the disconnects
        // behind it from being answered.
        QCOMPARE(m_recorder->faults, (QList<QPair<quint32, quint32>>{{9, 1}, {9, 1}}));
        QCOMPARE(m_recorder->connected, (QList<QPair<quint32, bool>>{{9, false}, {9, false}}));
    }

    void sendsLightDataAndEndsTheCommand()
    {
        start();
        connectPlayer();
        ZqCommand* command = lightCommand("\x01\x02\x03", 2);
        // A QPointer turns null when its object is deleted, which shows that the driver disposed
        // of the command.
        QPointer<ZqCommand> guard(command);
        send(command);
        settle();
        QVERIFY(!guard);
        const auto frames = m_player->requests(0x1A);
        QCOMPARE(frames.size(), 1);
        // A light-data packet carries 24 channels at least.
        QCOMPARE(frames[0].payload.size(), 28);
        // Four header bytes precede the channels: port 2, start code 0, then the length 0x0018 =
        // 24 with its low byte first. That makes 4 + 24 = 28 bytes, although only three levels
        // were given.
        QCOMPARE(frames[0].payload.left(4), QByteArray::fromHex("02001800"));
        QCOMPARE(frames[0].payload.mid(4, 3), QByteArray("\x01\x02\x03"));
        QVERIFY(m_recorder->faults.isEmpty());
    }

    void programsASupplyAndReplies()
    {
        start();
        connectPlayer();
        m_clock->clearSleeps();
        ZqCommand* command = lightCommand("\x07\x08", 3);
        // Only the code changes; the light data packet set by lightCommand() stays with the
        // command and goes out as one frame.
        command->setCommand(ASYNCCMD::DvDorvProgram);
        QPointer<ZqCommand> guard(command);
        send(command);
        settle();
        // Unlike a SendZqDMX command, this one outlives its run. The test deletes it, and only
        // after settle(), when the driver is done with it.
        QVERIFY(guard);
        delete command;
        QCOMPARE(m_player->requests(0x1A).size(), 1);
        QCOMPARE(m_clock->sleeps(), QList<int>({500}));
        QCOMPARE(m_recorder->replies, (QList<std::tuple<quint32, quint8, quint32>>{{9, 3, 6}}));
    }

    void programmingSequencesGoOutAsFrames()
    {
        start();
        connectPlayer();
        // No packet is attached here, so the frame the player receives was built by the driver
        // from the arguments.
        ZqCommand* command = makeCommand(ASYNCCMD::HighlightSerialNumber, 9, 1);
        command->arguments()[14] = 0x12345678u;
        send(command);
        settle();
        delete command;
        const auto frames = m_player->requests(0x1A);
        QCOMPARE(frames.size(), 1);
        QCOMPARE(quint8(frames[0].payload[0]), quint8(1));
        QVERIFY(quint8(frames[0].payload[1]) != 0); // the packet's own start code
    }

    void otherCodesAreOnlyLogged()
    {
        start();
        connectPlayer();
        // Guarded pointers, so the loop at the end can tell that the driver left each command
        // alive before deleting it.
        QList<QPointer<ZqCommand>> commands;
        for (int code : {0, 7, 10, 15, 17}) {
            ZqCommand* command = makeCommand(ASYNCCMD(code));
            commands << command;
            send(command);
        }
        settle();
        QVERIFY(m_player->requests().isEmpty());
        for (int code : {0, 7, 10, 15, 17})
            QVERIFY(m_recorder->texts().contains(QStringLiteral("Received command %1.").arg(code)));
        QVERIFY(!m_recorder->texts().contains("Searching for Os3 devices..."));
        for (const auto& command : commands) {
            QVERIFY(command);
            delete command.data();
        }
    }

    void discoveryReportsEveryPlayer()
    {
        Os3PlayerEmulator::Spec second;
        second.usbSerial = "ZqA00002";
        second.serialNumber = 0xFD220002;
        Os3PlayerEmulator refusing(m_bus, second);
        // A player that cannot be probed must still be reported, with firmware 0 and an empty
        // text, and must not keep the other one from being found.
        refusing.setRefuseConnect(true);
        start(Os3DriverThread::NoSerialNumber);
        send(makeCommand(ASYNCCMD::DiscoverDevices));
        settle();
        using Found = std::tuple<quint64, quint64, QString>;
        QCOMPARE(m_recorder->discovered,
                 (QList<Found>{{0xFD220001u, 0x00010035u, "01.02.02 / 01.02.02"}, {0xFD220002u, 0, QString()}}));
        QVERIFY(m_recorder->texts().contains("Searching for Os3 devices..."));
        QCOMPARE(m_player->requests(0x09).size(), 1);
        QCOMPARE(m_player->chip()->openHandles(), 0);
        QCOMPARE(refusing.chip()->openHandles(), 0);
    }

    void aPlayerBeingProbedIsConnectedOnceDiscoveryLetsItGo()
    {
        // Nothing here may end by running into a time-out.
        Os3USBRaw::setStandardReadTimeout(600000);
        start(Os3DriverThread::NoSerialNumber);
        // The discovery pass is caught inside its probe, the player held.
        m_player->holdNext(0x0E);
        send(makeCommand(ASYNCCMD::DiscoverDevices));
        // Makes sure the driver's thread is inside its probe before this thread goes for the bus;
        // otherwise the two might not meet.
        QVERIFY(m_player->waitUntilHeld());

        // The application finds and connects the player meanwhile.
        std::vector<COs3USBInterface*> found;
        int connected = -1;
        bool waited = false;
        {
            // Declared before the bus turn so that the handler is in place when taking the turn
            // has to wait. It is also destroyed after the turn.
            ReleaseOnWait release(*m_player);
            Os3BusTurn turn;
            COs3USBInterface::getControllerList(found);
            if (found.size() == 1)
                connected = found.front()->connect();
            // Copied out because release ends with this block.
            waited = release.waited;
        }
        QCOMPARE(int(found.size()), 1);
        QCOMPARE(connected, int(COs3USBInterface::Success));
        // It waited for the probe instead of finding the player held.
        QVERIFY(waited);
        QCOMPARE(found.front()->getSerialNumber(), 0xFD220001u);
        // The pass had let the player go, after telling its firmware.
        settle();
        using Found = std::tuple<quint64, quint64, QString>;
        QCOMPARE(m_recorder->discovered, (QList<Found>{{0xFD220001u, 0x00010035u, "01.02.02 / 01.02.02"}}));
        // The one open handle belongs to the application's connection; the discovery pass has
        // closed its own.
        QCOMPARE(m_player->chip()->openHandles(), 1);
        found.front()->disconnect();
        // The interfaces put into found are deleted by the caller.
        delete found.front();
        QCOMPARE(m_player->chip()->openHandles(), 0);
    }
};

// The moc include below is needed because classes with Q_OBJECT are defined in this source file
// and not in a header.
LP_TEST_MAIN(TestOs3DriverThread)
#include "tst_os3driverthread.moc"
