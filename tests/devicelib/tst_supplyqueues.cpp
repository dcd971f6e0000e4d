/*
 * Exercises how a supply queues commands per port and for the whole device, when it hands the next
 * one to the driver, and who frees a command afterwards. Tests put commands in through
 * receivePortCommand() or queueDeviceCommand(), play the driver's part by calling the end and
 * reply handlers, and compare the queues with the codes that went out. Time is simulated by
 * FakeTimers, installed before each test, so the window that gathers property writes can be
 * stepped to the millisecond. The tests near the end attach a RecordingDriver through
 * setDriverThread() and hold it inside a command to check ownership while two threads are
 * involved. QPointers serve throughout as the probe for deletion: they turn null once the command
 * is gone.
 */
#include "support/arrives.h"
#include "support/devicelogspy.h"
#include "support/faketimers.h"
#include "support/queuecodes.h"
#include "support/recordingdriver.h"
#include "support/testmain.h"
#include "support/testsupply.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <thread>

using namespace ZqDeviceLib;

namespace {

using Codes = QList<int>;

// Codes handed to the driver, read at the moment they went out.
class SentRecorder : public QObject
{
public:
    // Create it before the first command is queued, since a command may go out during the very
    // call that queues it. The connection uses this object as its context and ends with it.
    explicit SentRecorder(DorvDevice* supply)
    {
        connect(supply, &DorvDevice::sendCommand, this, [this](ZqCommand* cmd) {
            codes.append(int(cmd->command()));
            commands.append(cmd);
            // Slot 4 carries the universe. Commands sent while a recorder is attached need at
            // least five arguments, as at() doesn't allow an index past the end.
            universes.append(cmd->arguments().at(4));
        });
    }
    Codes codes;
    QList<ZqCommand*> commands; // identity only: fire-and-forget ones may be gone
    QList<QVariant> universes;
};

// Plain ints, so queue contents and sent codes compare as simple lists and a failed QCOMPARE can
// print them.
constexpr int Read = int(ASYNCCMD::FixturePropertyGet);
constexpr int Write = int(ASYNCCMD::FixturePropertySet);
constexpr int Entry = int(ASYNCCMD::AdvancedModeEntry);
constexpr int Reset = int(ASYNCCMD::AdvancedModeReset);
constexpr int Value = int(ASYNCCMD::ValueGet);
constexpr int Light = int(ASYNCCMD::SendZqDMX);

// The caller passes the new command on to receivePortCommand() and must not delete it: the supply
// frees it, also when it refuses it.
ZqCommand* valueRead(const DorvDevice& supply, quint8 port)
{
    return TestSupply::portCommand(ASYNCCMD::ValueGet, supply.uid(), port);
}

// A write outside the programming bracket (slot 5 not zero).
ZqCommand* plainWrite(const DorvDevice& supply, const QString& name, const QVariant& value)
{
    ZqCommand* cmd = TestSupply::write(supply.uid(), 0, name, value);
    // With this slot at zero the supply would put an entry and a reset around the write. The tests
    // that use this helper want the write alone in the queue.
    cmd->arguments()[5] = 1;
    return cmd;
}

ZqCommand* clearAndReset(const DorvDevice& supply, quint8 port, bool keepQueued)
{
    ZqCommand* cmd = TestSupply::portCommand(ASYNCCMD::ClearQueueAndReset, supply.uid(), port);
    // Slot 22 decides what happens to waiting commands: true leaves them and puts the reset behind
    // them, false drops them so that only the reset remains.
    cmd->arguments()[22] = keepQueued;
    return cmd;
}

} // namespace

class TestSupplyQueues : public QObject
{
    Q_OBJECT
private:
    // Holds the simulated clock for the running test. A test that needs real timers resets it
    // itself.
    std::unique_ptr<FakeTimers> m_timers;

private slots:
    // QTest calls this before each test function and each data row, so no elapsed time or pending
    // timer carries over from one to the next.
    void init()
    {
        m_timers = std::make_unique<FakeTimers>();
        m_timers->install();
    }
    // Runs after a failed test too, so the fake timers don't stay installed.
    void cleanup() { m_timers.reset(); }

    // ---------------------------------------------------------- receiving

    void portQueueLimit_data()
    {
        QTest::addColumn<int>("waiting");
        QTest::addColumn<bool>("accepted");
        // The count includes the running command at the head. With 99 in the queue the next one
        // makes it 100; with 100 there the next one is refused.
        QTest::newRow("99 accept") << 99 << true;
        QTest::newRow("100 refuse") << 100 << false;
    }
    void portQueueLimit()
    {
        QFETCH(int, waiting);
        QFETCH(bool, accepted);
        TestSupply supply(1);
        for (int i = 0; i < waiting; ++i)
            supply.receivePortCommand(0, valueRead(supply, 0)); // the first runs and stays at the head
        QCOMPARE(supply.portQueue(0).size(), waiting);
        // Attached after the queue is filled, so it holds only what the one extra command caused.
        DeviceLogSpy log(&supply);
        QPointer<ZqCommand> next = valueRead(supply, 0);
        supply.receivePortCommand(0, next);
        QCOMPARE(supply.portQueue(0).size(), accepted ? waiting + 1 : waiting);
        // A refused command is deleted by the supply rather than left to the caller.
        QCOMPARE(next.isNull(), !accepted);
        const QStringList severe = log.lines(LOG_SEVERE);
        if (accepted) {
            QVERIFY(severe.isEmpty());
        } else {
            // Refusal writes two severe lines in this order, so both the texts and their sequence
            // are pinned.
            QCOMPARE(severe, (QStringList{QStringLiteral("PORT 0 COMMAND QUEUE IS FULL!"),
                                          QStringLiteral("Dorv[%1] Port[0] receivePortCommand() - 19 QUEUE IS FULL")
                                              .arg(supply.uid())}));
        }
    }

    // A clear is carried out on arrival instead of being queued. If it were subject to the limit,
    // a full port could not be emptied any more.
    void clearGetsThroughAFullQueue()
    {
        // Fills the port to exactly QueueLimit, the state in which an ordinary command is refused.
        TestSupply supply(1);
        for (int i = 0; i < DorvDevice::QueueLimit; ++i)
            supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::ClearQueue, supply.uid(), 0));
        QVERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(!supply.isPortRunning(0));
    }

    void liveDataIsDroppedBehindBusyWork_data()
    {
        QTest::addColumn<ASYNCCMD>("code");
        QTest::newRow("light data") << ASYNCCMD::SendZqDMX;
        QTest::newRow("highlight") << ASYNCCMD::HighlightSerialNumber;
    }
    // Light data and highlights are only worth sending while fresh, so they are discarded, not
    // queued, when their own port or the device is busy.
    void liveDataIsDroppedBehindBusyWork()
    {
        QFETCH(ASYNCCMD, code);
        TestSupply supply(2);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, valueRead(supply, 0));

        QPointer<ZqCommand> busyPort = TestSupply::portCommand(code, supply.uid(), 0);
        supply.receivePortCommand(0, busyPort);
        QVERIFY(busyPort.isNull());
        // Only the running read is left; the frame was deleted without ever being sent.
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Value});

        // The other port is idle: the frame waits, and starts once no port
        // before it runs.
        QPointer<ZqCommand> idlePort = TestSupply::portCommand(code, supply.uid(), 1);
        supply.receivePortCommand(1, idlePort);
        QVERIFY(!idlePort.isNull());
        QCOMPARE(sent.codes, Codes{Value});
        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        QCOMPARE(sent.codes, (Codes{Value, int(code)}));

        // A running device command drops live data on every port.
        supply.endPortCommand(1, code);
        // The frame on port 1 had to end first: device work doesn't start while a port is running,
        // and the next check needs it running.
        supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        QVERIFY(supply.isDeviceRunning());
        QPointer<ZqCommand> duringDevice = TestSupply::portCommand(code, supply.uid(), 1);
        supply.receivePortCommand(1, duringDevice);
        QVERIFY(duringDevice.isNull());
    }

    void scanStopsAtTheFirstRunningPort()
    {
        // Three ports with work on each, and only port 0 has anything running.
        TestSupply supply(3);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(1, valueRead(supply, 1));
        supply.receivePortCommand(2, valueRead(supply, 2));
        // Ports 1 and 2 are idle but come after port 0, and the scan went no further than that.
        QCOMPARE(sent.codes.size(), 1);
        QVERIFY(!supply.isPortRunning(1) && !supply.isPortRunning(2));
        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        // Port 0's next command, then ports 1 and 2, in one run.
        QCOMPARE(sent.codes.size(), 4);
    }

    // Device commands and port commands exclude each other. A waiting device command also goes
    // ahead of port work that hasn't started, otherwise busy ports could hold it off without end.
    void deviceWorkWaitsForPortsAndHoldsThem()
    {
        TestSupply supply(2);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        QVERIFY(!supply.isDeviceRunning());
        // Port 1 is idle, yet its read must wait, because port 0 is still running.
        supply.receivePortCommand(1, valueRead(supply, 1));
        QCOMPARE(sent.codes, Codes{Value});

        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        // The end on port 0 frees the supply, and the device command takes the turn before port 1.
        QCOMPARE(sent.codes, (Codes{Value, int(ASYNCCMD::UsbGetFileList)}));
        QVERIFY(supply.isDeviceRunning());
        QVERIFY(!supply.isPortRunning(1));

        supply.endDeviceCommand(ASYNCCMD::UsbGetFileList);
        // Ending the device command runs the executor again, which now reaches port 1.
        QCOMPARE(sent.codes, (Codes{Value, int(ASYNCCMD::UsbGetFileList), Value}));
    }

    void newerReadOfAPropertyReplacesTheWaitingOne()
    {
        TestSupply supply(1);
        // Keeps the port occupied so the property reads below stay waiting, since only waiting
        // ones can be replaced.
        supply.receivePortCommand(0, valueRead(supply, 0));
        QPointer<ZqCommand> first = TestSupply::read(supply.uid(), 0, QStringLiteral("fixture_dmx_address"));
        ZqCommand* other = TestSupply::read(supply.uid(), 0, QStringLiteral("fixture_name"));
        ZqCommand* second = TestSupply::read(supply.uid(), 0, QStringLiteral("fixture_dmx_address"));
        supply.receivePortCommand(0, first);
        supply.receivePortCommand(0, other);
        supply.receivePortCommand(0, second);
        QVERIFY(first.isNull());
        // The older read of the same name is deleted and the newer one joins at the tail; it
        // doesn't take over the old place. The queue is therefore head, other, second.
        QCOMPARE(supply.portQueue(0), (QList<ZqCommand*>{supply.portQueue(0).at(0), other, second}));

        // A read that has started is no longer replaced.
        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        // Ending the head started "other", which reads the same name. The driver has it now, so
        // the new read is added behind and nothing is removed.
        ZqCommand* third = TestSupply::read(supply.uid(), 0, QStringLiteral("fixture_name"));
        supply.receivePortCommand(0, third);
        QCOMPARE(supply.portQueue(0), (QList<ZqCommand*>{other, second, third}));
    }

    void clearedReadIsForgotten()
    {
        // After a clear the replaced-read list must not point at freed reads.
        TestSupply supply(1);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, TestSupply::read(supply.uid(), 0, QStringLiteral("a")));
        supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::ClearQueue, supply.uid(), 0));
        supply.receivePortCommand(0, valueRead(supply, 0));
        // Has the same name as the read freed by the clear. A supply that still remembered that
        // one would try to replace a deleted command here.
        ZqCommand* again = TestSupply::read(supply.uid(), 0, QStringLiteral("a"));
        supply.receivePortCommand(0, again);
        QCOMPARE(supply.portQueue(0).size(), 2);
        QCOMPARE(supply.portQueue(0).last(), again);
    }

    // ------------------------------------------------------- set window

    void writesWithinTheWindowShareOneBracket()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Entry, Write, Reset}));
        // The entry goes out at once; only the writes behind it wait for the window.
        QCOMPARE(sent.codes, Codes{Entry});
        m_timers->advance(300);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("b"), 2));
        m_timers->advance(300);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("c"), 3));
        // The later writes are inserted before the reset and in order of arrival, so the bracket
        // still closes last.
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Entry, Write, Write, Write, Reset}));

        m_timers->advance(100);
        // The reply comes 700 ms after the first write but only 100 ms after the last, so the
        // window is still open.
        supply.handleUnidirectionalCommandReply(supply.uid(), 0, quint32(Entry));
        QCOMPARE(sent.codes, Codes{Entry});
        QVERIFY(supply.isPortRunning(0)); // held by the window
        // The last write came at 600 ms and the clock stands at 700. Adding 900 - 101 = 799 gives
        // 1499, one millisecond before the window closes at 1500.
        m_timers->advance(DorvDevice::SetsWindowMs - 101);
        QCOMPARE(sent.codes, Codes{Entry});
        m_timers->advance(1); // 900 ms after the last write
        QCOMPARE(sent.codes, (Codes{Entry, Write}));
        QVERIFY(!supply.isReceivingSets());
    }

    // Guards the timer wiring that the simulated clock replaces elsewhere.
    void windowClosesOnARealTimer()
    {
        m_timers.reset(); // the program's own timers
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        supply.handleUnidirectionalCommandReply(supply.uid(), 0, quint32(Entry));
        QVERIFY(supply.isReceivingSets());
        // Polls while the event loop runs, without which a real timer could not fire.
        QTRY_VERIFY_WITH_TIMEOUT(!supply.isReceivingSets(), ArrivesMs);
        QCOMPARE(sent.codes, (Codes{Entry, Write}));
    }

    void writesToABusyPortGetEntriesOfTheirOwn()
    {
        // The read at the head stops the bracket from starting, so the second write can't simply
        // join an open window.
        TestSupply supply(1);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("b"), 2));
        // The second write lands right behind the first and brings another entry, while both share
        // a single reset that stays last.
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Value, Entry, Write, Write, Entry, Reset}));

        // A read waiting before the bracket stays there; the reset never
        // moves in front of the entry.
        TestSupply early(1);
        early.receivePortCommand(0, valueRead(early, 0));
        early.receivePortCommand(0, TestSupply::read(early.uid(), 0, QStringLiteral("r")));
        early.receivePortCommand(0, TestSupply::write(early.uid(), 0, QStringLiteral("a"), 1));
        early.receivePortCommand(0, TestSupply::write(early.uid(), 0, QStringLiteral("b"), 2));
        // The waiting read keeps its place ahead of the first entry, so it runs outside the
        // programming bracket.
        QCOMPARE(codesOf(early.portQueue(0)), (Codes{Value, Read, Entry, Write, Write, Entry, Reset}));
    }

    // A read that arrives during the window must not end up inside the bracket, even when another
    // write is inserted after it.
    void readsQueuedInsideTheWindowStayBehindTheReset()
    {
        TestSupply supply(1);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        supply.receivePortCommand(0, TestSupply::read(supply.uid(), 0, QStringLiteral("r")));
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("b"), 2));
        // After the first two calls the queue is entry, write, reset, read. The second write then
        // slips in before the reset and the read stays last.
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Entry, Write, Write, Reset, Read}));
    }

    void noResetWriteGetsOnlyItsEntry()
    {
        TestSupply supply(1);
        // The final argument asks for no reset, so the bracket is opened and not closed by this
        // write.
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1, true));
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Entry, Write}));
    }

    void windowClosingLeavesARunningEntryAlone()
    {
        // The entry can take longer than the window: it must not go out twice.
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        // The clock passes the end of the window with no reply to the entry. Closing the window
        // must then leave the port running and wait for that reply.
        m_timers->advance(DorvDevice::SetsWindowMs + 500);
        QCOMPARE(sent.codes, Codes{Entry});
        QVERIFY(supply.isPortRunning(0));
        supply.handleUnidirectionalCommandReply(supply.uid(), 0, quint32(Entry));
        QCOMPARE(sent.codes, (Codes{Entry, Write}));
    }

    // The reset the driver is working on can't be reused or moved for the new write: its reply is
    // matched against the head of the queue.
    void writeDuringARunningResetLeavesItAtTheHead()
    {
        TestSupply supply(1);
        DeviceLogSpy log(&supply);
        supply.receivePortCommand(0, clearAndReset(supply, 0, false));
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Reset});
        QVERIFY(supply.isPortRunning(0));
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        // The new bracket gets a reset of its own behind the running one.
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Reset, Entry, Write, Reset}));
        supply.handleUnidirectionalCommandReply(supply.uid(), 0, quint32(Reset));
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Entry, Write, Reset}));
        // Had the entry been put at the head, the reply to the reset would have met the wrong code
        // and logged this line.
        QVERIFY(!log.lines(LOG_SEVERE).contains(QStringLiteral("COMMAND COMPLETION MISMATCH!!!")));
    }

    // ------------------------------------------------------------ clears

    void clearAndResetKeepingTheQueue()
    {
        TestSupply supply(1);
        supply.setUniverse(7u);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, clearAndReset(supply, 0, true));
        QCOMPARE(codesOf(supply.portQueue(0)), (Codes{Value, Value, Reset}));
        const ZqCommand* reset = supply.portQueue(0).last();
        // The reset must carry the supply's addressing: universe in slot 4, port in slot 1, uid in
        // slot 0.
        QCOMPARE(reset->arguments().at(4), QVariant(7u));
        QCOMPARE(reset->arguments().at(1).toInt(), 0);
        QCOMPARE(reset->arguments().at(0).toUInt(), supply.uid());
        QVERIFY(supply.isPortRunning(0));
    }

    // Dropping covers two kinds of command: the waiting one can be freed at once, but the running
    // one is still in use by the driver.
    void clearAndResetDroppingTheQueue()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.receivePortCommand(0, valueRead(supply, 0));
        QPointer<ZqCommand> running = supply.portQueue(0).first();
        QPointer<ZqCommand> waiting = valueRead(supply, 0);
        supply.receivePortCommand(0, waiting);
        supply.receivePortCommand(0, clearAndReset(supply, 0, false));
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Reset});
        QVERIFY(waiting.isNull());
        // The port was freed: the reset went out at once. The command the
        // driver still runs is kept until its end report.
        QCOMPARE(sent.codes, (Codes{Value, Reset}));
        QVERIFY(!running.isNull());
        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        QVERIFY(running.isNull());
        // The late end belonged to the dropped read. It frees that read and must not be taken for
        // the end of the reset now at the head.
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Reset});
        supply.endPortCommand(0, ASYNCCMD::AdvancedModeReset);
        QVERIFY(supply.portQueue(0).isEmpty());
    }

    // Unlike a clear with reset, this leaves nothing in the queue to send.
    void clearEmptiesThePortAndStartsNothing()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        DeviceLogSpy log(&supply);
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::ClearQueue, supply.uid(), 0));
        QVERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(!supply.isPortRunning(0));
        // The second read was dropped before its turn, so it was never handed out.
        QCOMPARE(sent.codes, Codes{Value});
        // The late end report of the dropped command changes nothing.
        supply.endPortCommand(0, ASYNCCMD::ValueGet);
        // Although the queue is empty, the late report is recognised as belonging to the dropped
        // command and not logged as a mismatch.
        QVERIFY(log.lines(LOG_SEVERE).isEmpty());
    }

    void portClearLeavesRunningDeviceWorkAlone_data()
    {
        QTest::addColumn<bool>("withReset");
        QTest::newRow("clear") << false;
        QTest::newRow("clear and reset") << true;
    }
    // If clearing a port also cleared the device's running state, the executor would hand the same
    // upload to the driver again.
    void portClearLeavesRunningDeviceWorkAlone()
    {
        QFETCH(bool, withReset);
        TestSupply supply(1);
        SentRecorder sent(&supply);
        QPointer<ZqCommand> upload = supply.queueDeviceCommand(ASYNCCMD::UsbWriteFile);
        QVERIFY(supply.isDeviceRunning());
        supply.receivePortCommand(0, withReset ? clearAndReset(supply, 0, false)
                                               : TestSupply::portCommand(ASYNCCMD::ClearQueue, supply.uid(), 0));
        // Run by hand to give the supply an extra chance to start something; neither this nor the
        // new read may send anything during the upload.
        supply.commandExecutor();
        supply.receivePortCommand(0, valueRead(supply, 0));
        QCOMPARE(sent.codes, Codes{int(ASYNCCMD::UsbWriteFile)});
        QVERIFY(supply.isDeviceRunning());
        supply.endDeviceCommand(ASYNCCMD::UsbWriteFile);
        QVERIFY(upload.isNull());
        QVERIFY(!supply.isDeviceRunning());
        // Port work may follow once the upload ends, and it differs between the two rows. So only
        // the first code and the number of uploads are checked.
        QCOMPARE(sent.codes.first(), int(ASYNCCMD::UsbWriteFile));
        QCOMPARE(sent.codes.count(int(ASYNCCMD::UsbWriteFile)), 1);
    }

    // -------------------------------------------------------------- ends

    void wrongEndCodeOnlyLogs()
    {
        TestSupply supply(1);
        supply.receivePortCommand(0, valueRead(supply, 0));
        // Stays waiting because the port is running; a mismatch is detected for a waiting device
        // head as well.
        supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        DeviceLogSpy log(&supply);
        supply.endPortCommand(0, ASYNCCMD::FixturePropertySet);
        supply.endDeviceCommand(ASYNCCMD::UsbWriteFile);
        QCOMPARE(log.lines(LOG_SEVERE), (QStringList{QStringLiteral("COMMAND COMPLETION MISMATCH!!!"),
                                                     QStringLiteral("COMMAND COMPLETION MISMATCH!!!")}));
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Value});
        QVERIFY(supply.isPortRunning(0));
        QCOMPARE(supply.deviceQueue().size(), 1);
    }

    void endedWriteIsReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("interfaceKind");
        QTest::addColumn<bool>("mapReported");
        QTest::addColumn<bool>("readBack");
        // The two flags are separate outcomes. Writing led_mode 1 reports a property map and
        // queues no read; the led_mode 0 rows queue a read and report no map.
        QTest::newRow("led_mode 1") << "led_mode" << 1 << 255 << true << false;
        QTest::newRow("led_mode 0") << "led_mode" << 0 << 255 << false << true;
        QTest::newRow("led_mode 0 on a player") << "led_mode" << 0 << 2 << false << true;
        QTest::newRow("other name") << "fixture_dmx_address" << 5 << 255 << false << true;
        // The only row with neither: for other names, interface kind 2 leaves out the read that
        // kind 255 gets.
        QTest::newRow("other name on a player") << "fixture_dmx_address" << 5 << 2 << false << false;
    }
    void endedWriteIsReadBack()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(int, interfaceKind);
        QFETCH(bool, mapReported);
        QFETCH(bool, readBack);
        TestSupply supply(1);
        supply.setDorvInterface(DORV_INTERFACE(interfaceKind));
        QSignalSpy map(&supply, &DorvDevice::fixturePropertyMapByteData);
        QSignalSpy update(&supply, &Device::devicePropertyValue);
        QSignalSpy empty(&supply, &DorvDevice::emptyQueue);
        ZqCommand* write = plainWrite(supply, name, value);
        supply.receivePortCommand(0, write);
        // The new value is announced when the write is accepted, before the driver has reported
        // its end.
        QCOMPARE(update.size(), 1);
        QCOMPARE(update.at(0).at(2).toString(), QStringLiteral("update"));
        supply.endPortCommand(0, ASYNCCMD::FixturePropertySet);
        QCOMPARE(map.size(), mapReported ? 1 : 0);
        if (mapReported) {
            QCOMPARE(map.at(0).at(0).toUInt(), 0x10000001u);
            QCOMPARE(map.at(0).at(2).value<QVector<QVariant>>(), QVector<QVariant>{1});
        }
        if (readBack) {
            QCOMPARE(codesOf(supply.portQueue(0)), Codes{Read});
            // With no driver thread attached, the same command object is turned into the read, so
            // the pointer is equal although the code has changed.
            QCOMPARE(supply.portQueue(0).first(), write);
            QCOMPARE(empty.size(), 0);
        } else {
            QVERIFY(supply.portQueue(0).isEmpty());
            // Without a read-back the port runs dry, and that is reported exactly once.
            QCOMPARE(empty.size(), 1);
        }
    }

    // Replies may name an empty queue, another supply or a port that doesn't exist. None of them
    // may end a command that is running.
    void reportsTheSupplyCannotPlaceChangeNothing()
    {
        TestSupply supply(1);
        DeviceLogSpy log(&supply);
        supply.handleUnidirectionalCommandReply(supply.uid(), 0, quint32(Value)); // empty queue
        supply.handleEndLastCommand(int(supply.uid()));                          // empty device queue
        supply.receivePortCommand(0, valueRead(supply, 0));
        supply.handleUnidirectionalCommandReply(supply.uid() + 1, 0, quint32(Value)); // another supply
        QCOMPARE(supply.portQueue(0).size(), 1);
        supply.handleUnidirectionalCommandReply(supply.uid(), 1, quint32(Value)); // no port 1
        QCOMPARE(supply.portQueue(0).size(), 1);
        // Only the reply for port 1 was logged; the ones for empty queues and for another uid
        // passed silently.
        QCOMPARE(log.lines(LOG_SEVERE).size(), 1);
        QVERIFY(log.lines(LOG_SEVERE).first().contains(QStringLiteral("port 1")));
        QPointer<ZqCommand> noPort = valueRead(supply, 3);
        supply.receivePortCommand(3, noPort);
        // A command for a port the supply doesn't have is deleted, so it doesn't leak.
        QVERIFY(noPort.isNull());
    }

    // This report carries no command code, so the device head is dropped whatever it is, provided
    // the uid matches.
    void endLastCommandDropsTheDeviceHead()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        QPointer<ZqCommand> read = supply.queueDeviceCommand(ASYNCCMD::RdmPropertyGet);
        supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        // Addressed to another supply, so the running command must survive it.
        supply.handleEndLastCommand(int(supply.uid()) + 1);
        QVERIFY(!read.isNull());
        supply.handleEndLastCommand(int(supply.uid()));
        QVERIFY(read.isNull());
        QVERIFY(!supply.isDeviceRunning());
        QCOMPARE(sent.codes.size(), 1); // the executor is not run
        // The file list stayed in the queue and needs this explicit run to go out.
        supply.commandExecutor();
        QCOMPARE(sent.codes.last(), int(ASYNCCMD::UsbGetFileList));
    }

    // A connect the user called off is followed by a disconnect, and the
    // next connect behind that: once the first connect ends, whether it
    // opened the link or failed, they go on, as no later request may come
    // to move them. A connect with nothing behind it leaves the next step
    // to its caller.
    void requestsBehindAConnectGoOn_data()
    {
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("behind");
        QTest::newRow("opened, a disconnect and a connect behind") << false << true;
        QTest::newRow("failed, a disconnect and a connect behind") << true << true;
        QTest::newRow("opened, nothing behind") << false << false;
    }
    // Covers both ways a connect can end. The port read shows in each row that port work isn't
    // started by that end.
    void requestsBehindAConnectGoOn()
    {
        QFETCH(bool, failed);
        QFETCH(bool, behind);
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.queueDeviceCommand(ASYNCCMD::UsbConnect);
        if (behind) {
            supply.queueDeviceCommand(ASYNCCMD::UsbDisconnect);
            supply.queueDeviceCommand(ASYNCCMD::UsbConnect);
        }
        supply.receivePortCommand(0, valueRead(supply, 0));
        // A failed connect is reported without a code, a successful one with its code; both must
        // lead to the same next step.
        if (failed)
            supply.handleEndLastCommand(int(supply.uid()));
        else
            supply.endDeviceCommand(ASYNCCMD::UsbConnect);
        if (!behind) {
            // The port read is still waiting, so ending the connect did not run the queues by
            // itself.
            QCOMPARE(sent.codes, Codes{int(ASYNCCMD::UsbConnect)});
            return;
        }
        // The disconnect goes ahead of the port read, which had been waiting as well.
        QCOMPARE(sent.codes, (Codes{int(ASYNCCMD::UsbConnect), int(ASYNCCMD::UsbDisconnect)}));
        supply.endDeviceCommand(ASYNCCMD::UsbDisconnect);
        QCOMPARE(sent.codes.last(), int(ASYNCCMD::UsbConnect));
        // Connect, disconnect, connect: the port read still hasn't gone out, as the second connect
        // is now running.
        QCOMPARE(sent.codes.size(), 3);
    }

    void deviceEnds_data()
    {
        QTest::addColumn<ASYNCCMD>("code");
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<Codes>("queueAfter");
        QTest::addColumn<int>("emptyReports");
        QTest::newRow("file list") << ASYNCCMD::UsbGetFileList << quint64(0x10020001) << Codes{} << 1;
        // Live play leaves the queue as empty as the file list does, but no emptyQueue signal
        // follows.
        QTest::newRow("live play") << ASYNCCMD::UsbEnableLivePlay << quint64(0x10020001) << Codes{} << 0;
        QTest::newRow("rdm write on the interface")
            << ASYNCCMD::RdmPropertySet << quint64(0x454E0001) << Codes{int(ASYNCCMD::RdmPropertyGet)} << 0;
        // A write with this serial number is followed by a read of the property, but a read isn't
        // followed by another, which would never end.
        QTest::newRow("rdm read on the interface") << ASYNCCMD::RdmPropertyGet << quint64(0x454E0001) << Codes{} << 0;
        QTest::newRow("rdm write elsewhere") << ASYNCCMD::RdmPropertySet << quint64(0x10020001) << Codes{} << 1;
    }
    // No ports are needed, as only device commands are ended here.
    void deviceEnds()
    {
        QFETCH(ASYNCCMD, code);
        QFETCH(quint64, sn);
        TestSupply supply(0);
        supply.setSerialNumber(sn);
        QSignalSpy empty(&supply, &DorvDevice::emptyQueue);
        supply.queueDeviceCommand(code);
        supply.endDeviceCommand(code);
        QTEST(codesOf(supply.deviceQueue()), "queueAfter");
        QTEST(int(empty.size()), "emptyReports");
    }

    // While a value is being set or fixtures are being discovered, an empty queue is only a pause,
    // so emptyQueue is held back.
    void emptyQueueWaitsForValueWritesAndDiscovery()
    {
        TestSupply supply(1);
        QSignalSpy empty(&supply, &DorvDevice::emptyQueue);
        QSignalSpy done(&supply, &DorvDevice::doneDiscoveringFixture);
        supply.setSettingValue(true);
        supply.queueDeviceCommand(ASYNCCMD::ValueSet);
        supply.endDeviceCommand(ASYNCCMD::ValueSet);
        QCOMPARE(empty.size(), 0);
        supply.setSettingValue(false);
        // Set by hand and not cleared by the test: the end of DiscoverFixtures has to do that
        // before it decides about emptyQueue, or the last check would find 0.
        supply.setDiscoveringFixtures(true);
        supply.queueDeviceCommand(ASYNCCMD::DiscoverFixtures);
        supply.endDeviceCommand(ASYNCCMD::DiscoverFixtures);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toUInt(), supply.uid());
        QCOMPARE(empty.size(), 1); // discovery over: the flag is cleared by its end
    }

    // -------------------------------------------------------- busy state

    void burstReportsBusyOnceEachWay()
    {
        TestSupply supply(1);
        QSignalSpy busy(&supply, &DorvDevice::dorvBusy);
        for (int i = 0; i < 3; ++i)
            supply.receivePortCommand(0, valueRead(supply, 0));
        for (int i = 0; i < 3; ++i)
            supply.endPortCommand(0, ASYNCCMD::ValueGet);
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(0).at(1).toBool(), true);
        QCOMPARE(busy.at(1).at(1).toBool(), false);
    }

    // A command of this kind needs no end report: the port is free again as soon as it has gone
    // out.
    void fireAndForgetIsBusyAndIdleInOneRun()
    {
        TestSupply supply(1);
        supply.setFireAndForget(ASYNCCMD::SendZqDMX);
        SentRecorder sent(&supply);
        QSignalSpy busy(&supply, &DorvDevice::dorvBusy);
        supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::SendZqDMX, supply.uid(), 0));
        QCOMPARE(sent.codes, Codes{Light});
        // The supply turns busy and idle within the single receive call, so both signals are
        // already there.
        QCOMPARE(busy.size(), 2);
        QCOMPARE(busy.at(1).at(1).toBool(), false);
        QVERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(!supply.isPortRunning(0));
    }

    void waitingCommandsGoOutOverTheDirectLink()
    {
        TestSupply supply(1);
        supply.queueDeviceCommand(ASYNCCMD::UsbConnect, true);
        // Sending the connect over the direct link accounts for this false, true pair.
        QCOMPARE(supply.unqueueCalls(), (QList<bool>{false, true}));
        supply.endDeviceCommand(ASYNCCMD::UsbConnect);
        supply.receivePortCommand(0, TestSupply::write(supply.uid(), 0, QStringLiteral("a"), 1));
        // Ending the connect adds nothing. The entry adds the second pair; the write and the reset
        // are still queued and add none.
        QCOMPARE(supply.unqueueCalls(), (QList<bool>{false, true, false, true})); // the entry
    }

    // A device command that can't be sent must not stay at the head, or whatever waits behind it
    // would be stuck.
    void refusedDeviceCommandMakesWayForTheNext()
    {
        TestSupply supply(0);
        supply.setRefused(ASYNCCMD::DiscoverPorts);
        SentRecorder sent(&supply);
        supply.queueDeviceCommand(ASYNCCMD::UsbConnect);
        QPointer<ZqCommand> refused = supply.queueDeviceCommand(ASYNCCMD::DiscoverPorts);
        supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        supply.endDeviceCommand(ASYNCCMD::UsbConnect);
        supply.commandExecutor();
        QVERIFY(refused.isNull());
        // The refused command was deleted without being announced through sendCommand, and the
        // file list took its turn.
        QCOMPARE(sent.codes, (Codes{int(ASYNCCMD::UsbConnect), int(ASYNCCMD::UsbGetFileList)}));
    }

    // While the discovery timer runs, receiving a command only queues it.
    void portWorkWaitsForDiscovery()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.restartDiscoveryTimer(5000);
        supply.receivePortCommand(0, valueRead(supply, 0));
        QVERIFY(sent.codes.isEmpty());
        // No simulated time has passed since the timer was set, so it is this direct call that
        // starts the waiting read.
        supply.commandExecutor();
        QCOMPARE(sent.codes, Codes{Value});
    }

    void universeGoesOutWithPortWork()
    {
        TestSupply supply(1);
        SentRecorder sent(&supply);
        supply.setUniverse(12u);
        supply.receivePortCommand(0, valueRead(supply, 0));
        // The read was built without being told the universe; the supply fills in its own.
        QCOMPARE(sent.universes, QList<QVariant>{12u});
    }

    // ------------------------------------------- the driver on its thread

    void clearAndResetDuringAnUploadSendsItOnce()
    {
        auto* driver = new RecordingDriver;
        TestSupply supply(1);
        supply.setDriverThread(driver);
        supply.queueDeviceCommand(ASYNCCMD::UsbWriteFile);
        // Makes sure the driver has the upload before the clears arrive; otherwise the test could
        // pass merely through timing.
        QVERIFY(driver->waitForCount(1));
        supply.receivePortCommand(0, clearAndReset(supply, 0, false));
        supply.receivePortCommand(0, clearAndReset(supply, 0, true));
        supply.receivePortCommand(0, valueRead(supply, 0));
        // Gives the driver time to take in anything already posted, so that the check for a lone
        // upload means something.
        driver->settle();
        QCOMPARE(driver->codes(), QList<ASYNCCMD>{ASYNCCMD::UsbWriteFile});
        supply.endDeviceCommand(ASYNCCMD::UsbWriteFile);
        QVERIFY(driver->waitForCount(2));
        // The reset is now running without an end report, so the read behind it stays in the
        // queue.
        QCOMPARE(driver->codes(), (QList<ASYNCCMD>{ASYNCCMD::UsbWriteFile, ASYNCCMD::AdvancedModeReset}));
    }

    void clearWhileTheDriverRunsAWrite()
    {
        auto* driver = new RecordingDriver;
        driver->script(ASYNCCMD::FixturePropertySet, RecordingDriver::Action::ReplyPort);
        // Keeps the driver inside the write until release(), which makes the overlap with the
        // clear certain.
        driver->hold();
        TestSupply supply(1);
        supply.setDriverThread(driver);
        DeviceLogSpy log(&supply);
        supply.receivePortCommand(0, plainWrite(supply, QStringLiteral("fixture_dmx_address"), 9));
        QPointer<ZqCommand> write = supply.portQueue(0).first();
        QVERIFY(driver->waitForCount(1));
        supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::ClearQueue, supply.uid(), 0));
        // The clear took the write out of the queue but may not free it while the other thread is
        // using it.
        QVERIFY(!write.isNull());
        driver->release();
        // The driver's reply crosses threads and needs the event loop to be delivered, hence the
        // polling form.
        QTRY_VERIFY(write.isNull());
        QVERIFY(supply.portQueue(0).isEmpty()); // no read-back of a dropped write
        QVERIFY(log.lines(LOG_SEVERE).isEmpty());
    }

    // The supply ends a command its driver still holds: it is freed only
    // once the driver lets it go, and one the driver never reached is
    // taken back unrun.
    void endedWhileTheDriverHoldsIt_data()
    {
        QTest::addColumn<bool>("reachedByTheDriver");
        QTest::newRow("still queued for the driver") << false;
        QTest::newRow("running in the driver") << true;
    }

    void endedWhileTheDriverHoldsIt()
    {
        QFETCH(bool, reachedByTheDriver);
        auto* driver = new RecordingDriver;
        // The driver deletes light data itself, matching its fire-and-forget setting on the
        // supply.
        driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
        TestSupply supply(1);
        supply.setFireAndForget(ASYNCCMD::SendZqDMX);
        supply.setDriverThread(driver);
        driver->hold();
        if (!reachedByTheDriver) {
            // A frame holds the driver; the port is free at once.
            supply.receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::SendZqDMX, supply.uid(), 0));
            // With the driver stuck in this frame, the file list below is posted but not begun.
            QVERIFY(driver->waitForCount(1));
        }
        QPointer<ZqCommand> list = supply.queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        if (reachedByTheDriver)
            QVERIFY(driver->waitForCount(1));
        // A reply of the same name to some other request ends it.
        supply.endDeviceCommand(ASYNCCMD::UsbGetFileList);
        // For the supply the command is finished at once; only freeing it is put off.
        QVERIFY(supply.deviceQueue().isEmpty());
        QVERIFY(!list.isNull());

        driver->release();
        QTRY_VERIFY(list.isNull());
        // Both rows end with the command freed. They differ in whether the driver ever ran it: in
        // the first row it was taken back before its turn.
        QCOMPARE(driver->codes().contains(ASYNCCMD::UsbGetFileList), reachedByTheDriver);
    }

    // A write the driver still runs when its end comes is read back through
    // a command of its own.
    void readBackOfAWriteTheDriverStillRuns()
    {
        // Holding the driver makes sure the write is still in its hands when the supply gets the
        // end.
        auto* driver = new RecordingDriver;
        driver->hold();
        TestSupply supply(1);
        supply.setDriverThread(driver);
        supply.receivePortCommand(0, plainWrite(supply, QStringLiteral("fixture_dmx_address"), 9));
        QPointer<ZqCommand> write = supply.portQueue(0).first();
        QVERIFY(driver->waitForCount(1));
        supply.endPortCommand(0, ASYNCCMD::FixturePropertySet);
        QCOMPARE(codesOf(supply.portQueue(0)), Codes{Read});
        // Turning the write itself into the read would change its code and arguments while the
        // driver thread may be reading them.
        QVERIFY(supply.portQueue(0).first() != write.data());
        QVERIFY(!write.isNull());

        driver->release();
        QTRY_VERIFY(write.isNull());
        QVERIFY(driver->waitForCount(2));
        // Slot 6 holds the property name, so the new command asks for the property that was
        // written.
        QCOMPARE(driver->received().at(1).arguments.at(6).toString(), QStringLiteral("fixture_dmx_address"));
    }

    // Sets up a command in each stage of its life and then deletes the supply. One freed twice
    // would most likely crash the test, and one forgotten leaves its QPointer set.
    void destroyingASupplyFreesEveryCommandOnce()
    {
        auto* driver = new RecordingDriver;
        driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
        driver->hold();
        auto* supply = new TestSupply(2);
        supply->setFireAndForget(ASYNCCMD::SendZqDMX);
        supply->setDriverThread(driver);

        QPointer<ZqCommand> runningFrame = TestSupply::portCommand(ASYNCCMD::SendZqDMX, supply->uid(), 1);
        supply->receivePortCommand(1, runningFrame);
        QVERIFY(driver->waitForCount(1)); // the driver now waits inside that frame
        // Accepted although the first frame is still in the driver, because a fire-and-forget
        // command frees its port at once.
        QPointer<ZqCommand> postedFrame = TestSupply::portCommand(ASYNCCMD::SendZqDMX, supply->uid(), 1);
        supply->receivePortCommand(1, postedFrame);
        // The first read on port 0 is handed out and waits behind the held frame; the second one
        // never leaves the supply's queue.
        QPointer<ZqCommand> handedOut = valueRead(*supply, 0);
        supply->receivePortCommand(0, handedOut);
        QPointer<ZqCommand> queued = valueRead(*supply, 0);
        supply->receivePortCommand(0, queued);
        QPointer<ZqCommand> device = supply->queueDeviceCommand(ASYNCCMD::UsbGetFileList);
        // The frames are in neither queue any more, so only the two reads and the device command
        // are counted.
        QVERIFY(supply->portQueue(0).size() == 2 && supply->deviceQueue().size() == 1);

        // Let the driver go only once the supply has begun to end it, so the
        // commands posted behind the held one are dropped unrun.
        std::thread releaser([driver] {
            // The pause lets the delete below get under way. The release has to come from a second
            // thread, as this one is occupied with the delete.
            QThread::msleep(200);
            driver->release();
        });
        delete supply;
        // Joined before the checks, and needed in any case: destroying a std::thread that is still
        // joinable terminates the program.
        releaser.join();
        // Freed by the driver through its scripted Delete action, whereas the frame posted behind
        // it is dropped unrun and has to be freed without the driver.
        QVERIFY(runningFrame.isNull());
        QVERIFY(postedFrame.isNull());
        QVERIFY(handedOut.isNull());
        QVERIFY(queued.isNull());
        QVERIFY(device.isNull());
    }
};

LP_TEST_MAIN(TestSupplyQueues)
#include "tst_supplyqueues.moc"
