/*
 * Checks the values a VexNET supply keeps about itself: its defaults, the reads and writes it
 * queues for them, and how replies fill its cache and end the waiting commands. Most tests run
 * without a driver, so queued commands stay in place to be inspected and the test calls the reply
 * handlers itself. A getter returns the cached value or queues a read, and a setter queues a
 * write, for the numbered variables followed by a read-back. Replies are matched by the supply's
 * address, so its current host address matters to almost every exchange.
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

#include <functional>
#include <memory>

using namespace ZqDeviceLib;

namespace {

using Call = std::function<void(VexNETDorvDevice&)>;

// Slot 5, slot 12 and slot 33 of each queued command: kind, variable, pause.
QList<QVariantList> valueCommands(const DorvDevice& supply)
{
    // A slot that was never filled comes out as an invalid QVariant. Reads therefore show
    // QVariant() for the pause, while writes show true or false.
    QList<QVariantList> commands;
    for (const ZqCommand* cmd : supply.deviceQueue())
        commands.append({int(cmd->command()), cmd->arguments().at(5), cmd->arguments().at(12), cmd->arguments().at(33)});
    return commands;
}

const quint32 kDefaultIp = 0x0AFFFFFF; // 10.255.255.255

} // namespace

// QFETCH and addColumn need the type known to the meta-type system. The macro has to stand outside
// any namespace and before the first use of Call as a column.
Q_DECLARE_METATYPE(Call)

class TestVexNETDorvDevice : public QObject
{
    Q_OBJECT
private:
    // Holds the fake timers for one test row at a time, so that no test depends on real time
    // passing.
    std::unique_ptr<FakeTimers> m_timers;

private slots:
    void init()
    {
        m_timers = std::make_unique<FakeTimers>();
        m_timers->install();
    }
    void cleanup() { m_timers.reset(); }

    // ------------------------------------------------------------ identity

    void newSupplyReportsItsDefaults()
    {
        VexNETDorvDevice supply;
        QCOMPARE(supply.property("vexnet_ip").toString(), QStringLiteral("10.255.255.255"));
        // 16777215 is 0xFFFFFF, the largest 24-bit number.
        QCOMPARE(supply.property("vexnet_universe").toInt(), 16777215);
        // 255 marks a protocol version that has not been read yet.
        QCOMPARE(supply.property("vexnet_protocol_version").toInt(), 255);
        QCOMPARE(supply.property("vexnet_manufacturer").toString(), QStringLiteral("Unknown"));
        QCOMPARE(supply.property("vexnet_device_string").toString(), QStringLiteral("Unknown"));
        QCOMPARE(supply.property("vexnet_sft").toString(), QStringLiteral("SFT-999999-99"));
        QCOMPARE(supply.property("vexnet_users_name").toString(), QStringLiteral("VexNET device"));
        // These three have no default text or number and show the unread marker until something
        // sets them.
        QVERIFY(isUnread(supply.property("vexnet_fw_rev")));
        QVERIFY(isUnread(supply.property("vexnet_fw_ver")));
        QVERIFY(isUnread(supply.property("vexnet_full_sft")));
        // Only the second half of the address is fixed by this check; the first half is left open.
        QVERIFY(supply.property("vexnet_mac_address").toString().endsWith(QStringLiteral(":FF:FF:FF")));
        QCOMPARE(supply.property("dorv_interface_type").toInt(), 0);
        QCOMPARE(supply.objectName(), QStringLiteral("VexNETDorvDevice UID[%1]").arg(supply.uid()));
        // Looking at the identity properties must not ask the supply for anything, unlike the
        // getters for numbered variables.
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    // Each row pairs a setter with the property it must report. The last column tells whether
    // setting the same value a second time is reported again.
    void identitySettersReportOnlyChanges_data()
    {
        QTest::addColumn<Call>("set");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("always");
        auto row = [](const char* name, Call set, const char* property, const QVariant& value, bool always = false) {
            QTest::newRow(name) << set << QString::fromLatin1(property) << value << always;
        };
        row("mac", [](VexNETDorvDevice& s) { s.setMACString(QStringLiteral("00:11:22:33:44:55")); },
            "vexnet_mac_address", QStringLiteral("00:11:22:33:44:55"));
        row("version", [](VexNETDorvDevice& s) { s.setVexNETVersion(2); }, "vexnet_protocol_version", 2);
        row("manufacturer", [](VexNETDorvDevice& s) { s.setManufacturer(QStringLiteral("Maker")); },
            "vexnet_manufacturer", QStringLiteral("Maker"));
        row("device string", [](VexNETDorvDevice& s) { s.setDeviceType(QStringLiteral("DDP")); },
            "vexnet_device_string", QStringLiteral("DDP"));
        row("sft", [](VexNETDorvDevice& s) { s.setSFT(QStringLiteral("SFT-1")); }, "vexnet_sft",
            QStringLiteral("SFT-1"));
        row("fw rev", [](VexNETDorvDevice& s) { s.setFWRev(7); }, "vexnet_fw_rev", 7);
        row("fw ver", [](VexNETDorvDevice& s) { s.setFWVer(3); }, "vexnet_fw_ver", 3);
        row("full sft", [](VexNETDorvDevice& s) { s.setFullSftVersion(QStringLiteral("1.2.3")); },
            "vexnet_full_sft", QStringLiteral("1.2.3"));
        row("user's name", [](VexNETDorvDevice& s) { s.setIDString(QStringLiteral("Stage left")); },
            "vexnet_users_name", QStringLiteral("Stage left"));
        row("universe", [](VexNETDorvDevice& s) { s.setUniverse(12); }, "vexnet_universe", 12);
        // The address is the one identity value reported on each call, changed or not, so this row
        // expects two reports.
        row("ip", [](VexNETDorvDevice& s) { s.setIPAddress(QHostAddress(QStringLiteral("10.0.0.9"))); },
            "vexnet_ip", QStringLiteral("10.0.0.9"), true);
    }
    void identitySettersReportOnlyChanges()
    {
        QFETCH(Call, set);
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        QFETCH(bool, always);
        VexNETDorvDevice supply;
        PropertySpy spy(&supply);
        set(supply);
        // Comparing the whole list checks both the value and that it was reported exactly once.
        QCOMPARE(spy.values(property), QVariantList{value});
        QCOMPARE(supply.property(property.toLatin1()), value);
        set(supply);
        QCOMPARE(spy.values(property).size(), always ? 2 : 1);
        // These setters only store what is known about the supply. Programming a new name,
        // universe or address goes through other calls, which do queue a write.
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    // ---------------------------------------------------- reads and writes

    void firstReadReportsUnreadAndAsks()
    {
        // A getter without a cached value returns the unread marker, reports it and queues a read.
        // It does not wait for the answer.
        VexNETDorvDevice supply;
        PropertySpy spy(&supply);
        QVERIFY(isUnread(supply.dmxMode()));
        QCOMPARE(spy.values(QStringLiteral("vexnet_dmx_mode")).size(), 1);
        QVERIFY(isUnread(spy.values(QStringLiteral("vexnet_dmx_mode")).first()));
        // 19 is the code of a value read, 7 the kind used for numbered variables and 80 the
        // variable behind the DMX mode.
        QCOMPARE(valueCommands(supply), (QList<QVariantList>{{19, 7u, 80u, QVariant()}}));
        // Nothing answered yet: a second read asks again.
        supply.dmxMode();
        // Waiting reads are not merged, so two calls before an answer leave two commands in the
        // queue.
        QCOMPARE(codesOf(supply.deviceQueue()), (QList<int>{19, 19}));
        // Power mode asks as quietly as it answers.
        spy.clear();
        QVERIFY(isUnread(supply.powerMode()));
        // The read is queued as usual, but no property change is sent for it.
        QVERIFY(spy.values(QStringLiteral("vexnet_power_mode")).isEmpty());
        QCOMPARE(supply.deviceQueue().last()->arguments().at(12).toUInt(), 81u);
    }

    void cachedValueIsReadAgainOnlyWhenRefreshed()
    {
        VexNETDorvDevice supply;
        // Fills the cache the way an answer does, so the getter that follows has no reason to
        // queue a read.
        supply.setFanModeValue(2u);
        QCOMPARE(supply.getFanMode().toUInt(), 2u);
        QVERIFY(supply.deviceQueue().isEmpty());
        // getProperty's refresh flag goes to the supply even for a cached value.
        supply.getProperty(QStringLiteral("vexnet_users_name"), true);
        // The refresh was asked for through another property, yet it makes the fan mode unread.
        // The flag therefore counts for the supply and not for the one name given.
        QVERIFY(isUnread(supply.getFanMode()));
        // The single command is the fan mode's own read; asking for the user's name queued none.
        QCOMPARE(valueCommands(supply), (QList<QVariantList>{{19, 7u, 711u, QVariant()}}));
    }

    // Rows give the variable written, the one read back and whether the write asks for a pause in
    // slot 33.
    void writeQueuesSetAndReadBack_data()
    {
        QTest::addColumn<Call>("write");
        QTest::addColumn<uint>("written");
        QTest::addColumn<uint>("readBack");
        QTest::addColumn<bool>("pause");
        QTest::newRow("fan mode") << Call([](VexNETDorvDevice& s) { s.setFanMode(1); }) << 711u << 711u << false;
        QTest::newRow("24 V high limit") << Call([](VexNETDorvDevice& s) { s.set24VHighLimit(26000); }) << 720u
                                         << 720u << false;
        QTest::newRow("2.5 V low limit") << Call([](VexNETDorvDevice& s) { s.set2V5LowLimit(2400); }) << 729u
                                         << 729u << false;
        QTest::newRow("dmx mode") << Call([](VexNETDorvDevice& s) { s.setDMXMode(1); }) << 80u << 80u << true;
        // The port count is the row where the two differ: it is written through variable 9 and
        // read back through 17.
        QTest::newRow("port count") << Call([](VexNETDorvDevice& s) { s.setMPCnumPorts(4); }) << 9u << 17u << true;
        QTest::newRow("lights") << Call([](VexNETDorvDevice& s) { s.setMPCnumLights(50); }) << 601u << 601u << true;
    }
    void writeQueuesSetAndReadBack()
    {
        QFETCH(Call, write);
        QFETCH(uint, written);
        QFETCH(uint, readBack);
        QFETCH(bool, pause);
        VexNETDorvDevice supply;
        write(supply);
        // The write has to come before the read-back, or the cache would be filled with the old
        // value. Kind 6 marks the write and kind 7 the read.
        QCOMPARE(valueCommands(supply),
                 (QList<QVariantList>{{20, 6u, written, pause}, {19, 7u, readBack, QVariant()}}));
        QCOMPARE(supply.deviceQueue().first()->arguments().at(0).toUInt(), supply.uid());
    }

    void writeOfTheCachedValueQueuesNothing()
    {
        VexNETDorvDevice supply;
        // The cached 2 is what the write is compared with; without it the supply could not tell
        // that 2 is already set.
        supply.setFanModeValue(2u);
        PropertySpy spy(&supply);
        supply.setFanMode(2);
        QVERIFY(supply.deviceQueue().isEmpty());
        QVERIFY(spy.isEmpty());
        supply.setFanMode(1);
        // The value reads unread until the read-back answers: reported at the
        // write and again at the read-back.
        const QVariantList reported = spy.values(QStringLiteral("esp_fan_mode"));
        QCOMPARE(reported.size(), 2);
        QVERIFY(isUnread(reported.at(0)) && isUnread(reported.at(1)));
        // Slot 7 carries the value to be written.
        QCOMPARE(supply.deviceQueue().first()->arguments().at(7).toInt(), 1);
    }

    void valuesTravelThroughTheDriver()
    {
        auto* driver = new ScriptedVexNETDriver;
        driver->setVariable(711, 3);
        // Written values take effect in the script, so the read-back of variable 711 has to give 1
        // and no longer the 3 set above.
        driver->answerWrites();
        VexNETDorvDevice supply;
        supply.setDriverThread(driver);
        PropertySpy spy(&supply);

        // The first result is the unread marker, as the driver's answer can only arrive later. The
        // next line waits for it.
        QVERIFY(isUnread(supply.getFanMode()));
        QTRY_COMPARE(spy.values(QStringLiteral("esp_fan_mode")).last(), QVariant(3u));
        QVERIFY(supply.deviceQueue().isEmpty());
        const auto read = driver->received().first();
        QCOMPARE(read.arguments.at(0).toUInt(), supply.uid());
        QCOMPARE(read.arguments.at(2).toUInt(), kDefaultIp);
        // The version has not been read, so commands leave with the default 255 in slot 3.
        QCOMPARE(read.arguments.at(3).toInt(), 255);

        supply.setFanMode(1);
        QTRY_COMPARE(spy.values(QStringLiteral("esp_fan_mode")).last(), QVariant(1u));
        // The first read, the write and its read-back, in this order and with nothing sent twice.
        QCOMPARE(driver->codes(), (QList<ASYNCCMD>{ASYNCCMD::ValueGet, ASYNCCMD::ValueSet, ASYNCCMD::ValueGet}));
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    // ------------------------------------------------------------- replies

    void protocolReplySetsTheSpokenVersion_data()
    {
        QTest::addColumn<quint32>("reply");
        QTest::addColumn<int>("version");
        QTest::newRow("2") << 2u << 2;
        // A reply that names no spoken version falls back to 1, so neither 5 nor 0 may reach the
        // version that later commands carry.
        QTest::newRow("5 means 1") << 5u << 1;
        QTest::newRow("0 means 1") << 0u << 1;
    }
    void protocolReplySetsTheSpokenVersion()
    {
        QFETCH(quint32, reply);
        QFETCH(int, version);
        VexNETDorvDevice supply;
        // Queues the read that the reply to variable 83 has to end; the empty queue at the bottom
        // depends on it.
        supply.getVexnetProtocol();
        PropertySpy spy(&supply);
        supply.handleDeviceVariableReply(kDefaultIp, 83, reply);
        // One reply updates two properties, and both get the corrected version: a reply of 5 is
        // reported as 1 in each.
        QCOMPARE(spy.values(QStringLiteral("vexnet_protocol_property")), QVariantList{version});
        QCOMPARE(spy.values(QStringLiteral("vexnet_protocol_version")), QVariantList{version});
        QCOMPARE(supply.vexnetVersion().toInt(), version);
        QVERIFY(supply.deviceQueue().isEmpty());
    }

    void replyEndsTheReadAndReportsEveryTime()
    {
        VexNETDorvDevice supply;
        supply.getFanVoltage();
        PropertySpy spy(&supply);
        supply.handleDeviceVariableReply(kDefaultIp, 700, 12000);
        // The value now comes from the cache, so this call adds no read and the queue can be empty
        // in the next check.
        QCOMPARE(supply.getFanVoltage(), QVariant(12000u));
        QVERIFY(supply.deviceQueue().isEmpty());
        // Reply setters report unchanged values too.
        supply.setFanVoltage(12000u);
        // One report comes from the reply and one from the setter, although both carry 12000. The
        // identity setters would have stayed silent the second time.
        QCOMPARE(spy.values(QStringLiteral("esp_fan_voltage")).size(), 2);
    }

    void replyFromElsewhereOrUnknownChangesNothing_data()
    {
        QTest::addColumn<quint32>("ip");
        QTest::addColumn<quint16>("id");
        QTest::addColumn<QString>("logged");
        // The reply names the variable that is being read, so its address is the only reason to
        // ignore it. Nothing is expected in the log for this row.
        QTest::newRow("other address") << 0x0A000001u << quint16(80) << QString();
        QTest::newRow("unknown variable")
            << kDefaultIp << quint16(999)
            << QStringLiteral("VexNETDorvDevice::handleDeviceVariableReply 999 = 1 was NOT FOUND!!! ");
    }
    void replyFromElsewhereOrUnknownChangesNothing()
    {
        QFETCH(quint32, ip);
        QFETCH(quint16, id);
        QFETCH(QString, logged);
        VexNETDorvDevice supply;
        // Puts a read in the queue first, so there is something a wrongly accepted reply would
        // end.
        supply.dmxMode();
        PropertySpy spy(&supply);
        DeviceLogSpy log(&supply);
        supply.handleDeviceVariableReply(ip, id, 1);
        QVERIFY(spy.isEmpty());
        // Asking again queues another read, which is why only the first command is compared below.
        QVERIFY(isUnread(supply.dmxMode()));
        QCOMPARE(codesOf(supply.deviceQueue()).first(), 19); // the read still runs
        if (!logged.isEmpty())
            QVERIFY(log.lines(LOG_FINEST_TRACE).contains(logged));
        // An unknown variable is a matter for the finest trace, not an error.
        QVERIFY(log.lines(LOG_SEVERE).isEmpty());
    }

    // Variable 28 is shared by the supply's own offset and a fixture's DMX address, so the reply
    // alone does not tell whose value it is. The head of the device queue settles it.
    void dmxOffsetReplyDependsOnTheDeviceQueue()
    {
        VexNETDorvDevice supply;
        supply.setDiscovered(true);
        supply.addPort(Port::PortTypeDmx, 0);
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 41, QStringLiteral("f"),
                                         FixtureDevice::TypeZqDMX);
        // A fixture read that waits in the port queue, not the device queue. Slot 12 holds the
        // same variable number, 28.
        auto* read = new ZqCommand;
        read->setCommand(ASYNCCMD::FixturePropertyGet);
        read->arguments()[6] = QStringLiteral("dmx_address");
        read->arguments()[12] = 28;
        supply.receivePortCommand(0, read);
        QSignalSpy vx(&supply, &VexNETDorvDevice::fixturePropertyVXTypeData);

        // Device queue empty: the answer is the fixture's.
        supply.handleDeviceVariableReply(kDefaultIp, 28, 17);
        // The value 17 goes out under fixture 41 and the read leaves its port.
        QCOMPARE(vx.size(), 1);
        QCOMPARE(vx.first(), (QList<QVariant>{41u, QStringLiteral("dmx_address"), 17u}));
        QVERIFY(supply.portQueue(0).isEmpty());

        // A value read at the head: the supply's own offset.
        supply.getMPCdmxOffset();
        // The offset getter has put a value read at the head of the device queue, so 5 is stored
        // as the supply's own.
        supply.handleDeviceVariableReply(kDefaultIp, 28, 5);
        QCOMPARE(supply.getMPCdmxOffset(), QVariant(5u));
        QVERIFY(supply.deviceQueue().isEmpty());

        // Any other command at the head: nobody's.
        supply.setUserName(QStringLiteral("Name"));
        supply.handleDeviceVariableReply(kDefaultIp, 28, 9);
        // Still 5, so the 9 was dropped. The cached value also keeps this getter from queuing a
        // read that would upset the next check.
        QCOMPARE(supply.getMPCdmxOffset(), QVariant(5u));
        QCOMPARE(codesOf(supply.deviceQueue()), QList<int>{20});
        QCOMPARE(vx.size(), 1);
    }

    void setAnswerEndsTheWriteForItsSupplyOnly()
    {
        VexNETDorvDevice supply;
        // Queues a write and its read-back, so the test can see that an answer ends the first and
        // leaves the second.
        supply.setDMXMode(1);
        DeviceLogSpy log(&supply);
        // Neither the number nor the address belongs to this supply, so both commands must stay.
        supply.handleDorvSetProperty(int(supply.uid() + 1), QHostAddress(QStringLiteral("10.0.0.1")), true);
        QCOMPARE(codesOf(supply.deviceQueue()), (QList<int>{20, 19}));
        // A failed write still ends: the read-back tells the truth.
        supply.handleDorvSetProperty(int(supply.uid() + 1), supply.hostAddress(), false);
        // The number was still a wrong one. The address alone makes the answer count, and the
        // false result does not keep the write in the queue.
        QCOMPARE(codesOf(supply.deviceQueue()), QList<int>{19});
        // The 0 at the end is the result passed in. The answer from elsewhere left no line.
        QCOMPARE(log.lines(LOG_FINE_TRACE), QStringList{QStringLiteral("User name was set correctly 0.")});
    }

    // ---------------------------------------------- name, universe, address

    void userName_data()
    {
        // A name of nothing but spaces counts as empty and is refused, while spaces around a real
        // name are kept and sent.
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<bool>("sent");
        QTest::newRow("new") << QVariant(QStringLiteral(" Stage ")) << QStringLiteral(" Stage ") << true;
        QTest::newRow("spaces") << QVariant(QStringLiteral("   ")) << QStringLiteral("VexNET device") << false;
        QTest::newRow("empty") << QVariant(QString()) << QStringLiteral("VexNET device") << false;
    }
    void userName()
    {
        QFETCH(QVariant, name);
        QFETCH(QString, kept);
        QFETCH(bool, sent);
        VexNETDorvDevice supply;
        PropertySpy spy(&supply);
        QVERIFY(supply.setProperty("vexnet_users_name", name));
        // A refused name is answered with a report of the kept one, so a view that shows the
        // rejected text is set right.
        QCOMPARE(spy.values(QStringLiteral("vexnet_users_name")), QVariantList{kept});
        QCOMPARE(supply.idString().toString(), kept);
        if (sent) {
            // Kind 4 is the user's name. It uses no variable number, asks for a pause and has no
            // read-back behind it.
            QCOMPARE(valueCommands(supply), (QList<QVariantList>{{20, 4u, 0u, true}}));
            QCOMPARE(supply.deviceQueue().first()->arguments().at(7), name);
        } else {
            QVERIFY(supply.deviceQueue().isEmpty());
        }
        // The same name again does nothing at all.
        spy.clear();
        // Passes the name now held, whichever row set it, so the comparison with the kept name has
        // to match.
        supply.setUserName(supply.idString());
        QVERIFY(spy.isEmpty());
    }

    void universeIsProgrammedAndStampedOnPortWork()
    {
        VexNETDorvDevice supply;
        supply.setDiscovered(true);
        supply.addPort(Port::PortTypeDmx, 0);
        supply.setProperty("vexnet_universe", 7);
        // Kind 5 is the universe. As with the name, one write is queued and no read-back.
        QCOMPARE(valueCommands(supply), (QList<QVariantList>{{20, 5u, 0u, true}}));
        QCOMPARE(supply.vexnetUniverse().toUInt(), 7u);
        supply.setProperty("vexnet_universe", 7);
        // Setting 7 again added nothing, as the new universe is kept at once and not only after
        // the answer.
        QCOMPARE(supply.deviceQueue().size(), 1);
        // Ends the write before the driver is attached. Otherwise the driver would receive that
        // write first and the check on its first command would look at the wrong one.
        supply.handleDorvSetProperty(int(supply.uid()), supply.hostAddress(), true);

        auto* driver = new ScriptedVexNETDriver;
        supply.setDriverThread(driver);
        supply.getPort(0)->setDMXBuffer(QVector<quint8>(3, 9), false, true, 1);
        QVERIFY(driver->waitForCount(1));
        // Slot 4 carries the universe with the light data, so a frame sent after the change
        // already goes out under 7.
        QCOMPARE(driver->received().first().arguments.at(4).toUInt(), 7u);
    }

    void hostAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("taken");
        QTest::newRow("new") << QStringLiteral("10.0.0.7") << true;
        // Spaces around the address are removed before it is read, so this row expects
        // 192.168.1.20.
        QTest::newRow("padded") << QStringLiteral(" 192.168.1.20 ") << true;
        QTest::newRow("octet too big") << QStringLiteral("10.0.300.1") << false;
        QTest::newRow("word") << QStringLiteral("abc") << false;
        QTest::newRow("empty") << QString() << false;
        // Some parsers read 10.1 as 10.0.0.1. The row makes sure that all four numbers are
        // required.
        QTest::newRow("short form") << QStringLiteral("10.1") << false;
        // This one is well formed but is no address a supply could be reached at, so it is refused
        // like the broken texts.
        QTest::newRow("null address") << QStringLiteral("0.0.0.0") << false;
        QTest::newRow("ipv6") << QStringLiteral("::1") << false;
    }
    void hostAddress()
    {
        QFETCH(QString, text);
        QFETCH(bool, taken);
        VexNETDorvDevice supply;
        // The bytes lie on both sides of 0x7F to show how they travel in the command's slot 14.
        supply.setMACValue({0x00, 0x7F, 0x80, 0xFF, 0x01, 0xAB});
        PropertySpy spy(&supply);
        DeviceLogSpy log(&supply);
        QSignalSpy idle(&supply, &DorvDevice::emptyQueue);
        supply.setProperty("vexnet_ip", text);

        // What should be held afterwards: the trimmed new text, or the default address the supply
        // started with.
        const QString expected = taken ? text.trimmed() : QStringLiteral("10.255.255.255");
        // Reported at once, before the supply answers; a refused text gets
        // the kept address back.
        QCOMPARE(spy.values(QStringLiteral("vexnet_ip")), QVariantList{expected});
        QCOMPARE(supply.hostAddress(), QHostAddress(expected));
        // A refused text must leave no command behind and exactly one severe line.
        if (!taken) {
            QVERIFY(supply.deviceQueue().isEmpty());
            QCOMPARE(log.lines(LOG_SEVERE).size(), 1);
            return;
        }
        QVERIFY(log.lines(LOG_SEVERE).isEmpty());
        QCOMPARE(supply.deviceQueue().size(), 1);
        const ZqCommand* cmd = supply.deviceQueue().first();
        QCOMPARE(cmd->command(), ASYNCCMD::ValueSet);
        // Kind 3 is the address write; the new address travels in slot 7 as text.
        QCOMPARE(cmd->arguments().at(5).toUInt(), 3u);
        QCOMPARE(cmd->arguments().at(7).toString(), expected);
        // The MAC bytes are passed as signed numbers: 0x80 becomes -128, 0xFF becomes -1 and 0xAB
        // becomes 171 - 256 = -85.
        QCOMPARE(cmd->arguments().at(14).toList(), (QVariantList{0, 127, -128, -1, 1, -85}));
        // The command leaves already carrying the new address.
        QCOMPARE(cmd->arguments().at(2).toUInt(), QHostAddress(expected).toIPv4Address());

        // The current address again does nothing.
        spy.clear();
        // The spy was cleared just before, so any report seen now would come from setting the same
        // address again.
        supply.setHostAddress(expected);
        QVERIFY(spy.isEmpty());
        QCOMPARE(supply.deviceQueue().size(), 1);
        // The supply answers from its new address.
        supply.handleDorvSetProperty(-1, QHostAddress(expected), true);
        // The number -1 matches no supply. The answer counts because it comes from the new
        // address, which the supply took on when the write was queued.
        QVERIFY(supply.deviceQueue().isEmpty());
        // The signal comes once, when the last command leaves the queue.
        QCOMPARE(idle.size(), 1);
    }
};

// As the test class is declared in this source, its moc output is included right after the entry
// point.
LP_TEST_MAIN(TestVexNETDorvDevice)
#include "tst_vexnetdorvdevice.moc"
