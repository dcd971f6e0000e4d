/*
 * Checks how a VexNET supply finds its ports and fixtures, reads fixture properties and works
 * through its device and port queues. A test builds a supply on fake timers and either lets a
 * scripted driver answer the commands or calls the supply's reply handlers itself. The outcome is
 * read from emitted signals, log lines, the queues and the commands the driver received. Timer
 * time moves through advance(), while the driver's answers arrive on their own, so a check that
 * depends on the driver needs a wait or a settle() before it.
 */
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/vexnetdorvdevice.h"
#include "support/devicelogspy.h"
#include "support/faketimers.h"
#include "support/propertyspy.h"
#include "support/queuecodes.h"
#include "support/scriptedvexnetdriver.h"
#include "support/testmain.h"

#include <QPointer>
#include <QSignalSpy>

#include <memory>

using namespace ZqDeviceLib;

namespace {

const quint32 kIp = 0x0AFFFFFF; // the supply's default 10.255.255.255
const QHostAddress kAddress{kIp};
const QHostAddress kElsewhere{QStringLiteral("10.0.0.1")};
const QString kTimeoutLine = QStringLiteral("No more fixture replies after 4500ms.");

// An Ethernet supply the test can hand any device command, with ports made
// the way a port answer makes them.
class Supply : public VexNETDorvDevice
{
    Q_OBJECT
public:
    // Without a driver, a read that needs an answer stays queued, which lets a test play the
    // driver's part by calling the reply handlers directly.
    explicit Supply(int ports = 0, bool withDriver = true)
    {
        setDiscovered(true);
        for (int i = 0; i < ports; ++i)
            addPort(Port::PortTypeDmx, quint8(i));
        if (withDriver) {
            driver = new ScriptedVexNETDriver;
            setDriverThread(driver);
        }
    }
    using DorvDevice::appendDeviceCommand;

    // Stays null when the supply is built without a driver, so tests that vary this must check
    // before using it.
    ScriptedVexNETDriver* driver = nullptr;
};

// Gives the types in port index order, so one comparison checks the number of ports, their types
// and their order together.
QList<int> portTypes(const DorvDevice& supply)
{
    QList<int> types;
    for (quint8 i = 0; i < supply.portCount(); ++i)
        types.append(int(supply.getPort(i)->portType()));
    return types;
}

// The caller gets a bare pointer and hands it to a queue, which from then on decides when the
// command is deleted.
ZqCommand* command(ASYNCCMD code)
{
    auto* cmd = new ZqCommand;
    cmd->setCommand(code);
    return cmd;
}

// Slots 10 and 11 hold the first and last offset, both included: 4 and 7 ask for four bytes. Slot
// 8 names the fixture by serial number, and an answer is matched against it.
ZqCommand* eepromRead(quint64 sn, int first, int last)
{
    ZqCommand* cmd = command(ASYNCCMD::FixturePropertyGet);
    cmd->arguments()[6] = QStringLiteral("serial_block");
    cmd->arguments()[8] = sn;
    cmd->arguments()[10] = first;
    cmd->arguments()[11] = last;
    return cmd;
}

// Slot 12 holds the variable code the answer must carry. A read of 352 is not ended by an answer
// to 353.
ZqCommand* codeRead(int code, const QString& name = QStringLiteral("fixture_mode"))
{
    ZqCommand* cmd = command(ASYNCCMD::FixturePropertyGet);
    cmd->arguments()[6] = name;
    cmd->arguments()[12] = code;
    return cmd;
}

// Goes through the port rather than the queue, so the supply itself decides whether the frame is
// sent at once or has to wait.
void lightData(DorvDevice& supply, quint8 port)
{
    supply.getPort(port)->setDMXBuffer(QVector<quint8>(6, 200), false, true, 0);
}

} // namespace

class TestVexNETDiscovery : public QObject
{
    Q_OBJECT
private:
    // Made afresh for each test row, so no pending timer or elapsed time carries over from one to
    // the next.
    std::unique_ptr<FakeTimers> m_timers;

    void advance(int ms) { m_timers->advance(ms); }

private slots:
    // Qt Test runs this before each test function and data row, so the fake timers are in place
    // before a supply can start a real one.
    void init()
    {
        m_timers = std::make_unique<FakeTimers>();
        m_timers->install();
    }
    // Runs after the test function has returned, when its local supply is already destroyed, so
    // the fakes outlive the timers they serve.
    void cleanup() { m_timers.reset(); }

    // --------------------------------------------------------------- ports

    void portsWithoutAPortAnswer_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("withDriver");
        QTest::addColumn<int>("ports");
        // Protocol 1 and a missing driver both lead to one DMX port made without asking. Version
        // 255 is the value a supply holds before its version is read, and with a driver present it
        // makes no port yet.
        QTest::newRow("protocol 1") << 1 << true << 1;
        QTest::newRow("no driver") << 255 << false << 1;
        QTest::newRow("never read") << 255 << true << 0;
    }
    void portsWithoutAPortAnswer()
    {
        QFETCH(int, version);
        QFETCH(bool, withDriver);
        QFETCH(int, ports);
        Supply supply(0, withDriver);
        supply.setVexNETVersion(version);
        supply.discoverPorts();
        // The repeated call must not add a second port: the expected list still has one entry, or
        // none in the last row.
        supply.discoverPorts();
        QCOMPARE(portTypes(supply), QList<int>(ports, Port::PortTypeDmx));
        QVERIFY(supply.deviceQueue().isEmpty());
        if (withDriver) {
            // Lets the driver catch up first. A request still on its way would otherwise be missed
            // and the count of 0 would prove nothing.
            supply.driver->settle();
            QCOMPARE(supply.driver->count(), 0);
        }
    }

    void portAnswerMakesOnePortPerTypeByte()
    {
        Supply supply;
        // Three type bytes stand for three ports, so the list read back has to be 1, 1, 2 in that
        // order.
        supply.driver->setPortTypes(QByteArray("\x01\x01\x02", 3));
        supply.setVexNETVersion(2);
        DeviceLogSpy log(&supply);
        supply.discoverPorts();
        QCOMPARE(log.lines(LOG_FINE_TRACE), QStringList{QStringLiteral("Discovering ports...")});
        QTRY_COMPARE(portTypes(supply), (QList<int>{1, 1, 2}));
        // Slot 2 carries the supply's address as a number and slot 3 the protocol version set
        // above.
        QCOMPARE(supply.driver->received().first().arguments.at(2).toUInt(), kIp);
        QCOMPARE(supply.driver->received().first().arguments.at(3).toInt(), 2);
        QVERIFY(supply.deviceQueue().isEmpty()); // command 1 ended
        QVERIFY(log.lines(LOG_SEVERE).isEmpty());
    }

    void portAnswerFromTheDriverIsBounded_data()
    {
        QTest::addColumn<QList<quint32>>("counts");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("ports");
        QTest::addColumn<int>("severe");
        // A repeated answer tops the ports up instead of adding to them: 2 and then 3 gives 3, not
        // 5.
        QTest::newRow("repeated") << QList<quint32>{2, 3} << QList<int>{2, 3} << 3 << 0;
        // The smaller of the stated count and the bytes present wins: 9 stated with 2 bytes gives
        // 2 ports and one severe line.
        QTest::newRow("count beyond its bytes") << QList<quint32>{9} << QList<int>{2} << 2 << 1;
        // Ports are limited to 255, so 300 stated with 300 bytes gives 255 ports and one severe
        // line.
        QTest::newRow("above 255") << QList<quint32>{300} << QList<int>{300} << 255 << 1;
        // The largest 32-bit count with no bytes at all must make no port and must not be taken
        // for a negative number or a loop limit.
        QTest::newRow("far beyond") << QList<quint32>{0xFFFFFFFFu} << QList<int>{0} << 0 << 1;
    }
    void portAnswerFromTheDriverIsBounded()
    {
        QFETCH(QList<quint32>, counts);
        QFETCH(QList<int>, sizes);
        QFETCH(int, ports);
        QFETCH(int, severe);
        Supply supply;
        DeviceLogSpy log(&supply);
        // The signals are emitted from the test itself and the checks follow without a wait, so
        // the supply has to handle an answer before emit returns.
        for (int i = 0; i < counts.size(); ++i)
            emit supply.driver->discoveredPorts(counts.at(i), QByteArray(sizes.at(i), '\x01'));
        QCOMPARE(int(supply.portCount()), ports % 256);
        QCOMPARE(supply.property("dorv_port_count").toInt(), ports);
        // The highest index is one below the count, 254 for 255 ports. With no ports there is
        // nothing to ask for a name.
        if (ports > 0)
            QCOMPARE(supply.getPort(quint8(ports - 1))->objectName(),
                     QStringLiteral("Port[Dorv:%1 Index:%2]").arg(supply.uid()).arg(ports - 1));
        QCOMPARE(log.lines(LOG_SEVERE).filter(QStringLiteral("Port answer")).size(), severe);
    }

    // ---------------------------------------------------------- discovery

    void discoveryListensUntilQuiet()
    {
        // The supply starts listening when discovery starts, and a reply restarts the quiet time
        // of 4500 ms. The discovery command stays at the head of the device queue for as long as
        // the supply listens.
        Supply supply(1);
        QSignalSpy timer(&supply, &DorvDevice::discoveryTimerStart);
        QSignalSpy done(&supply, &DorvDevice::doneDiscoveringFixture);
        QSignalSpy found(&supply, &DorvDevice::discoveredFixture);
        PropertySpy properties(&supply);
        DeviceLogSpy log(&supply);
        supply.discoverFixtures();
        // The node count is reported as unread when discovery starts, so an old count is not shown
        // while the search runs.
        QVERIFY(isUnread(properties.values(QStringLiteral("dorv_node_count")).value(0)));
        QCOMPARE(codesOf(supply.deviceQueue()), QList<int>{2});
        QCOMPARE(timer.size(), 1);
        QVERIFY(supply.driver->waitForCount(1));
        QCOMPARE(supply.driver->received().first().arguments.at(0).toUInt(), supply.uid());
        emit supply.driver->discoveringFixtures(int(supply.uid()));

        // Three replies a second apart: each pushes the end out again.
        for (quint64 sn : {0x1001u, 0x1002u, 0x1003u}) {
            // A gap of 1000 ms is well inside the quiet time, so none of the three gaps may end
            // the discovery.
            advance(1000);
            supply.handleBlinkScanResponse(kAddress, 0, sn);
        }
        QCOMPARE(found.size(), 3);
        // The last reply came at 3000 ms, so the end is due at 3000 + 4500 = 7500 ms. This step
        // stops at 7499.
        advance(4499);
        QVERIFY(done.isEmpty());
        QVERIFY(!log.lines(LOG_FINE_TRACE).contains(kTimeoutLine));
        advance(1);
        QCOMPARE(done.size(), 1);
        // A single line shows that the replies moved one timer along rather than leaving a timer
        // behind for each reply.
        QCOMPARE(log.lines(LOG_FINE_TRACE).filter(QStringLiteral("No more")), QStringList{kTimeoutLine});
        // The false tells listeners that listening has stopped; a supply that starts to listen
        // sends true.
        QCOMPARE(timer.last(), (QList<QVariant>{int(supply.uid()), false}));
        QVERIFY(supply.deviceQueue().isEmpty());
        // Nothing more happens: the timer is gone.
        advance(10000);
        QCOMPARE(done.size(), 1);
    }

    // With no fixtures scripted, the timeout alone can end the discovery and release the command
    // from the queue.
    void discoveryThatHearsNothingEndsByItsTimeout()
    {
        Supply supply(1);
        supply.driver->setFixtures({});
        QSignalSpy done(&supply, &DorvDevice::doneDiscoveringFixture);
        supply.discoverFixtures();
        // While it listens a second discovery is not started.
        supply.discoverFixtures();
        QCOMPARE(supply.deviceQueue().size(), 1);
        QVERIFY(supply.driver->waitForCount(1));
        // No reply has restarted the quiet time, so it runs its 4500 ms from the start of the
        // discovery.
        advance(4500);
        QCOMPARE(done.size(), 1);
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    void driverRepliesFindFixtures()
    {
        Supply supply(2);
        // Each pair is a port index and a serial number. Index 7 does not exist on a supply with
        // two ports.
        supply.driver->setFixtures({{0, 0xAB}, {1, 0xCD}, {7, 0xEF}});
        QSignalSpy found(&supply, &DorvDevice::discoveredFixture);
        DeviceLogSpy log(&supply);
        supply.discoverFixtures();
        // The reply for port 7 comes last, so once its severe line is there the two good replies
        // have been handled as well.
        QTRY_COMPARE(log.lines(LOG_SEVERE).size(), 1);
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(1), (QList<QVariant>{supply.uid(), QVariant::fromValue(quint8(1)), quint64(0xCD)}));
        // A reply naming a port the supply lacks still counts as a sign of life.
        QCOMPARE(log.lines(LOG_SEVERE), QStringList{QStringLiteral("Port index 7 invalid.")});
        QSignalSpy done(&supply, &DorvDevice::doneDiscoveringFixture);
        advance(4500);
        QCOMPARE(done.size(), 1);
    }

    // A reply of the second form sets a quiet time of 7500 ms, in place of the 3500 ms that were
    // left of the first 4500.
    void secondBlinkScanFormWaitsLonger()
    {
        Supply supply(1);
        QSignalSpy done(&supply, &DorvDevice::doneDiscoveringFixture);
        DeviceLogSpy log(&supply);
        supply.discoverFixtures();
        advance(1000);
        BlinkScan2_Reply_Entry entry;
        supply.handleSignalBlinkScan2Response(0x0A000001u, 0, 1, &entry); // elsewhere: ignored
        supply.handleSignalBlinkScan2Response(kIp, 0, 1, &entry);
        // 7499 ms is far beyond the shorter wait, so a discovery still open here proves that the
        // longer one applies.
        advance(7499);
        QVERIFY(done.isEmpty());
        advance(1);
        QCOMPARE(done.size(), 1);
        QCOMPARE(log.lines(LOG_FINE_TRACE).filter(QStringLiteral("No more")), QStringList{kTimeoutLine});
    }

    void replyAfterTheTimeoutOpensANewDiscovery()
    {
        // The first discovery has to be over, and its command seen by the driver, before the late
        // reply comes. Only then can the counts below tell the old command from the new one.
        Supply supply(1);
        QSignalSpy timer(&supply, &DorvDevice::discoveryTimerStart);
        supply.discoverFixtures();
        advance(4500);
        QVERIFY(supply.deviceQueue().isEmpty());
        QVERIFY(supply.driver->waitForCount(1));

        supply.handleBlinkScanResponse(kAddress, 0, 0x77);
        QCOMPARE(timer.last(), (QList<QVariant>{int(supply.uid()), true}));
        QCOMPARE(codesOf(supply.deviceQueue()), QList<int>{2}); // queued, not sent
        // The count stays at 1 after the driver has settled, which shows that the reply handler
        // queued the command without running the executor.
        supply.driver->settle();
        QCOMPARE(supply.driver->count(), 1);
        // Sent when the executor next runs.
        supply.commandExecutor();
        QVERIFY(supply.driver->waitForCount(2));
        QCOMPARE(supply.driver->codes().last(), ASYNCCMD::DiscoverFixtures);
        QCOMPARE(supply.driver->received().last().arguments.at(2).toUInt(), kIp);
    }

    void repliesFromElsewhereAreIgnored()
    {
        Supply supply(1);
        // The port gets a fixture so that a pixel chain reply would have someone to report to.
        // Without it the silence of the chain signal would prove little.
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 5, QStringLiteral("f"), FixtureDevice::TypeZqDMX);
        QSignalSpy found(&supply, &DorvDevice::discoveredFixture);
        QSignalSpy chain(&supply, &VexNETDorvDevice::updateChainPixelCount);
        QSignalSpy timer(&supply, &DorvDevice::discoveryTimerStart);
        supply.handleBlinkScanResponse(kElsewhere, 0, 1);
        supply.handleBlinkScanResponsePixelChain(kElsewhere, 0, 0, 10);
        supply.handleBlinkEEReadResponse(0x0A000001u, 1, 0, 0);
        QVERIFY(found.isEmpty() && chain.isEmpty() && timer.isEmpty());
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    void serialNumbersAreLoggedPadded_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<QString>("text");
        // Serial numbers are logged as upper-case hex, filled with zeros to eight digits. The
        // width is a minimum, so nine digits are logged in full.
        QTest::newRow("short") << quint64(0x1234) << QStringLiteral("00001234");
        QTest::newRow("eight") << quint64(0x7F00ABCD) << QStringLiteral("7F00ABCD");
        QTest::newRow("long") << quint64(0x123456789ull) << QStringLiteral("123456789");
    }
    void serialNumbersAreLoggedPadded()
    {
        QFETCH(quint64, sn);
        QFETCH(QString, text);
        // Three ports make index 2 valid; otherwise the reply would be turned away as an invalid
        // port.
        Supply supply(3, false);
        DeviceLogSpy log(&supply);
        supply.handleBlinkScanResponse(kAddress, 2, sn);
        QCOMPARE(log.lines(LOG_FINEST_TRACE).filter(QStringLiteral("blink scan")),
                 QStringList{QStringLiteral("blink scan from port 2 - SN:%1.").arg(text)});
    }

    void pixelChains()
    {
        Supply supply(2, false);
        supply.setProductType(0x39);
        // Fixture 88 on port 0 decides which signal is sent: a chain on a port with a fixture
        // updates that fixture, while one on an empty port is reported as a discovery.
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 88, QStringLiteral("f"), FixtureDevice::TypeZqDMX);
        QSignalSpy update(&supply, &VexNETDorvDevice::updateChainPixelCount);
        QSignalSpy chain(&supply, &DorvDevice::discoveredPixelChain);
        DeviceLogSpy log(&supply);
        supply.handleBlinkScanResponsePixelChain(kAddress, 0, 3, 300);
        supply.handleBlinkScanResponsePixelChain(kAddress, 1, 0, 300);
        QCOMPARE(update.size(), 1);
        // The update signal carries its count as a quint8, so 300 arrives as 300 - 256 = 44.
        QCOMPARE(update.first(), (QList<QVariant>{88u, QVariant::fromValue(quint8(44))}));
        QCOMPARE(chain.size(), 1);
        // The discovery signal carries the count in 32 bits, so 300 stays whole, and adds the
        // product type set above.
        QCOMPARE(chain.first(), (QList<QVariant>{supply.uid(), QVariant::fromValue(quint8(1)), 300u, 0x39u}));
        QVERIFY(log.lines(LOG_FINEST_TRACE)
                    .contains(QStringLiteral("V2 CA Blink Scan from 10.255.255.255:P0CA:3 - Count:300.")));
        // A chain on a port the supply lacks is dropped.
        supply.handleBlinkScanResponsePixelChain(kAddress, 9, 0, 12);
        // Still one update and one discovery from before, so the chain for port 9 reached neither
        // signal and left one severe line.
        QCOMPARE(update.size() + chain.size(), 2);
        QCOMPARE(log.lines(LOG_SEVERE).size(), 1);
    }

    // ------------------------------------------------------ fixture reads

    void eepromReadCollectsOneByteARequest()
    {
        Supply supply(2);
        // The length is given because the first byte is zero and would end a plain string. Offsets
        // 4 to 7 hold A4, 05, F6 and 07.
        supply.driver->setEeprom(0x25012345, QByteArray("\x00\x01\x02\x03\xA4\x05\xF6\x07\x08", 9));
        QSignalSpy bytes(&supply, &DorvDevice::fixturePropertyMapByteData);
        supply.receivePortCommand(1, eepromRead(0x25012345, 4, 7));
        QTRY_COMPARE(bytes.size(), 1);
        // Bytes are reported unsigned and in offset order, so A4 is 164 and not a negative number.
        QCOMPARE(bytes.first(), (QList<QVariant>{0x25012345u, QStringLiteral("serial_block"),
                                                 QVariant::fromValue(QVector<QVariant>{0xA4, 5, 0xF6, 7})}));
        const auto sent = supply.driver->received();
        // Offsets 4 to 7 take 7 - 4 + 1 = 4 requests, and slot 10 moves on by one each time. The
        // read stays at its port until the last byte is in.
        QCOMPARE(sent.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(sent.at(i).code, ASYNCCMD::FixturePropertyGet);
            QCOMPARE(sent.at(i).arguments.at(10).toInt(), 4 + i);
        }
        QVERIFY(supply.portQueue(1).isEmpty());
        QVERIFY(!supply.isPortRunning(1));
    }

    void answersForNoWaitingReadAreDropped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("eeprom byte, no read") << 0;
        QTest::newRow("eeprom byte, other fixture") << 1;
        QTest::newRow("code, no such port") << 2;
        QTest::newRow("code, no such fixture position") << 3;
    }
    void answersForNoWaitingReadAreDropped()
    {
        QFETCH(int, kind);
        // With no driver to answer, the reads queued below are still waiting when the test hands
        // in its own answer.
        Supply supply(1, false);
        QSignalSpy bytes(&supply, &DorvDevice::fixturePropertyMapByteData);
        QSignalSpy vx(&supply, &VexNETDorvDevice::fixturePropertyVXTypeData);
        DeviceLogSpy log(&supply);
        switch (kind) {
        case 0: supply.handleBlinkEEReadResponse(kIp, 0x25012345, 0, 1); break;
        case 1:
            supply.receivePortCommand(0, eepromRead(0x25012345, 0, 1));
            supply.handleBlinkEEReadResponse(kIp, 0x25099999, 0, 1);
            QCOMPARE(supply.portQueue(0).size(), 1);
            // Collected bytes gather in miscData, so an empty list shows that the other fixture's
            // byte was not mixed into this read.
            QVERIFY(supply.portQueue(0).first()->miscData().isEmpty());
            break;
        // Port 5 is outside a supply with one port, so the answer must be refused before a port is
        // looked up.
        case 2: supply.handleFixtureVariableReply(5, 0, 310, 1); break;
        case 3:
            // The port has no fixture to name: the read ends unreported
            // rather than hold its port for ever.
            supply.receivePortCommand(0, codeRead(310));
            supply.handleDeviceVariableReply(kIp, 310, 1);
            QVERIFY(supply.portQueue(0).isEmpty());
            break;
        }
        QVERIFY(bytes.isEmpty() && vx.isEmpty());
        // One severe line per row: an answer is dropped with a trace in the log, and only once.
        QCOMPARE(log.lines(LOG_SEVERE).size(), 1);
    }

    void propertyCodeAnswerNamesTheFixture()
    {
        Supply supply(1);
        // The answer itself carries no fixture, so the supply has to name the one at the answering
        // position, 61 here.
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 61, QStringLiteral("f"), FixtureDevice::TypeZqDMX);
        supply.driver->setVariable(352, 99);
        QSignalSpy vx(&supply, &VexNETDorvDevice::fixturePropertyVXTypeData);
        // An answer to another code leaves the read waiting.
        supply.receivePortCommand(0, codeRead(352));
        supply.handleFixtureVariableReply(0, 0, 353, 1);
        QCOMPARE(supply.portQueue(0).size(), 1);
        // Now the driver's own answer to 352 arrives, ends the waiting read and is reported with
        // the property name from slot 6.
        QTRY_COMPARE(vx.size(), 1);
        QCOMPARE(vx.first(), (QList<QVariant>{61u, QStringLiteral("fixture_mode"), 99u}));
        QVERIFY(supply.portQueue(0).isEmpty());
    }

    // --------------------------------------------------------------- hooks

    void lightDataWaitsAtItsPortHeadWhileDiscoveryListens()
    {
        Supply supply(1);
        // Outside discovery light data fires and forgets.
        lightData(supply, 0);
        QVERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(!supply.isPortRunning(0));
        QVERIFY(supply.driver->waitForFrames(1));

        // A late reply of the second blink-scan form opens a quiet time: the
        // next frame waits at the head of its port queue.
        supply.handleSignalBlinkScan2Response(kIp, 0, 0, nullptr);
        // A reply with no entries and a null pointer is enough to start the quiet time. Code 16
        // below is the waiting frame.
        lightData(supply, 0);
        QCOMPARE(codesOf(supply.portQueue(0)), QList<int>{16});
        supply.driver->settle();
        QCOMPARE(supply.driver->frames(), 1);

        // When the port's turn comes while the supply still listens, the
        // frame goes out but holds its port until the driver reports it sent.
        supply.driver->setVariable(80, 1);
        // The driver's answer to this value read ends a device command, and that is what gives the
        // waiting port its turn.
        supply.getValue(7, 80);
        QVERIFY(supply.driver->waitForFrames(2));
        // The slot is what asks the driver to report the frame as sent; the queue checked next
        // empties when that report comes.
        QVERIFY(supply.driver->received().last().arguments.at(VexNETDriverThread::ReplyWantedSlot).toBool());
        QTRY_VERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(!supply.isPortRunning(0));

        // Once the quiet time is over frames fire and forget again.
        advance(7500);
        // The quiet time of the second form, 7500 ms, has run out, so the frame leaves no entry in
        // the queue even for a moment.
        lightData(supply, 0);
        QVERIFY(supply.portQueue(0).isEmpty());
        QVERIFY(supply.driver->waitForFrames(3));
    }

    void unservedCodesAreDeletedUnsent()
    {
        Supply supply(1);
        QSignalSpy proxy(&supply, &DorvDevice::proxyFixturePropertyMapByteData);
        // A QPointer turns null when its command is deleted, so the test can watch a command it
        // has already handed over.
        QPointer<ZqCommand> link = command(ASYNCCMD::UsbConnect);
        QPointer<ZqCommand> blind = command(ASYNCCMD::FixturePropertySet);
        blind->arguments()[6] = QStringLiteral("dmx_address");
        blind->arguments()[7] = 12;
        blind->arguments()[8] = quint64(0x25012345);
        // With slot 21 set, the write is not sent to the driver. Its serial number, name and value
        // are reported through the proxy signal instead.
        blind->arguments()[21] = true;
        supply.appendDeviceCommand(link);
        supply.appendDeviceCommand(blind);
        QVERIFY(link.isNull() && blind.isNull());
        QCOMPARE(proxy.size(), 1);
        QCOMPARE(proxy.first(), (QList<QVariant>{0x25012345u, QStringLiteral("dmx_address"),
                                                 QVariant::fromValue(QVector<QVariant>{12})}));

        // On a port: dropped, and the port serves the next command at once.
        QPointer<ZqCommand> program = command(ASYNCCMD::DvDorvProgram);
        // The first read holds the port, so the two commands after it have to wait behind it.
        supply.receivePortCommand(0, codeRead(352));
        supply.receivePortCommand(0, program);
        supply.receivePortCommand(0, codeRead(353, QStringLiteral("other")));
        // The driver has the read; then its end report comes.
        QVERIFY(supply.driver->waitForCount(1));
        supply.endPortCommand(0, ASYNCCMD::FixturePropertyGet);
        QVERIFY(program.isNull());
        // Ending the read removed it, dropped the program command and started the second read, the
        // one entry of code 17 that is left.
        QCOMPARE(codesOf(supply.portQueue(0)), QList<int>{17});
        QVERIFY(supply.driver->waitForCount(2));
        supply.driver->settle();
        const auto sent = supply.driver->received();
        // The two commands are the reads of 352 and 353; the program command between them never
        // reached the driver.
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).arguments.at(12).toInt(), 353);
    }

    void programmingModeFollowsTheEntryAndReset()
    {
        Supply supply(1, false);
        ZqCommand* entry = command(ASYNCCMD::AdvancedModeEntry);
        entry->arguments()[5] = 1;
        supply.receivePortCommand(0, entry);
        // The port changes mode when the command is served, without waiting for its end.
        QVERIFY(supply.getPort(0)->isInAdvancedMode());
        // The entry must end first, since a port serves one command at a time and the reset would
        // otherwise wait behind it.
        supply.endPortCommand(0, ASYNCCMD::AdvancedModeEntry);
        supply.receivePortCommand(0, command(ASYNCCMD::AdvancedModeReset));
        QVERIFY(!supply.getPort(0)->isInAdvancedMode());
    }

    // The supplies differ in nothing but the serial number, so that alone decides the result. A
    // value with all bits set stands for no serial number.
    void fileTransfer_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<bool>("supported");
        QTest::newRow("light-string controller") << quint64(0x89012345) << true;
        QTest::newRow("data distribution device") << quint64(0x7F001234) << false;
        QTest::newRow("no serial number") << ~quint64(0) << false;
    }
    void fileTransfer()
    {
        QFETCH(quint64, sn);
        QFETCH(bool, supported);
        Supply supply(0, false);
        supply.setSerialNumber(sn);
        QCOMPARE(supply.supportsFileTransfer(), supported);
    }

    void testReachesTheFirstPort()
    {
        // Two ports make the check sharper: two log lines mean that the supply and one port were
        // reached, while a third would mean that the call went to both ports.
        Supply supply(2, false);
        DeviceLogSpy log(&supply);
        supply.test();
        QCOMPARE(log.lines(LOG_FINEST_TRACE), (QStringList{QStringLiteral("test()"), QStringLiteral("test()")}));
    }
};

// The moc output has to be included in this source because the Q_OBJECT classes are declared here
// and not in a header.
LP_TEST_MAIN(TestVexNETDiscovery)
#include "tst_vexnetdiscovery.moc"
