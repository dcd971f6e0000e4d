/*
 * Checks the plain and the monitored supply: their identities, the order and access of their
 * properties, and the device commands that property access and reset put in the queue. A typical
 * test builds a fresh supply, acts on it, and compares its queue, flattened by queued(), with an
 * exact list. answerAll() plays the hardware's part, feeding values back so that pending reads are
 * settled before the next step. Fake timers are installed before each test body runs and removed
 * after it, so they cover the whole life of the supplies built inside.
 */
#include "devicelib/hovrantranqelpro.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/faketimers.h"
#include "support/propertyspy.h"
#include "support/testmain.h"

#include <memory>

using namespace ZqDeviceLib;

namespace {

using Settings = QList<QPair<uint, int>>;

// The monitor's factory settings, as (variable, value), in the order reset writes them.
const Settings kFactory = {
    {711, 0},     {712, 0},     {713, 0},     {714, 0},     {715, 0},     {716, 620},   {717, 420},
    {719, 20000}, {718, 28000}, {720, 26000}, {721, 23000}, {723, 26000}, {722, 30000}, {724, 30000},
    {725, 26000}, {726, 1600},  {727, 1400},  {728, 2600},  {729, 2400},
};

// (code, variable, value) of every queued device command.
QList<QVariantList> queued(const DorvDevice& supply)
{
    // Slot 12 of a command's arguments holds the variable and slot 7 the value. A read has no
    // value, so a request for 711 flattens to {19, 711, QVariant()}.
    QList<QVariantList> commands;
    for (const ZqCommand* cmd : supply.deviceQueue())
        commands.append({int(cmd->command()), cmd->arguments().at(12), cmd->arguments().at(7)});
    return commands;
}

// Every write (20) is followed directly by a read (19) of the same variable, so {716, 620} becomes
// {20, 716, 620} and {19, 716, QVariant()}. The pairs are interleaved, and the tests compare the
// order as well as the content.
QList<QVariantList> writesWithReadBacks(const Settings& settings)
{
    QList<QVariantList> commands;
    for (const auto& setting : settings) {
        commands.append({20, setting.first, setting.second});
        commands.append({19, setting.first, QVariant()});
    }
    return commands;
}

// Answers as the supply would: the values it holds, then the queue is idle.
void answerAll(VexNETDorvDevice& supply, const Settings& values)
{
    // Values go in as unsigned numbers, so a 2 sent here is later read from the property as 2u.
    for (const auto& value : values) {
        supply.handleDeviceVariableReply(supply.hostAddress().toIPv4Address(), quint16(value.first),
                                         quint32(value.second));
    }
}

} // namespace

class TestTranqelPro : public QObject
{
    Q_OBJECT
private:
    // Held by the fixture because cleanup() runs even when a failed QCOMPARE leaves the test
    // early.
    std::unique_ptr<FakeTimers> m_timers;

private slots:
    void init()
    {
        m_timers = std::make_unique<FakeTimers>();
        m_timers->install();
    }
    void cleanup() { m_timers.reset(); }

    void identities()
    {
        TranqelPro plain;
        HovranTranqelPro monitored;
        QCOMPARE(plain.specialIdentifier(), quint8(6));
        QCOMPARE(plain.objectName(), QStringLiteral("TranqelPro UID[%1]").arg(plain.uid()));
        QCOMPARE(monitored.property("special_identifier").toInt(), 7);
        QCOMPARE(monitored.objectName(), QStringLiteral("Hovran TranqelPro UID[%1]").arg(monitored.uid()));
        QCOMPARE(monitored.dorvInterface(), quint8(0));
    }

    void propertiesAreListedByClass()
    {
        HovranTranqelPro supply;
        QStringList names;
        // Properties are appended from the base class down, so the supply's own names stand at the
        // end of the list.
        supply.appendPropertiesUpToClass(names, supply.metaObject());
        const QStringList vexnet = {"vexnet_mac_address", "vexnet_ip", "vexnet_protocol_version",
                                    "vexnet_manufacturer", "vexnet_device_string", "vexnet_sft",
                                    "vexnet_full_sft", "vexnet_fw_rev", "vexnet_fw_ver",
                                    "vexnet_users_name", "vexnet_universe"};
        const QStringList tranqel = {"vexnet_dmx_mode", "vexnet_power_mode", "vexnet_power_cut_time"};
        const QStringList monitor = {
            "vexnet_protocol_property", "esp_fan_voltage", "esp_24Vrail_voltage", "esp_24Vout_voltage",
            "esp_24Vin_voltage", "esp_1V5_voltage", "esp_2V5_voltage", "esp_rally_on", "esp_board_porisiton",
            "esp_dip_switch", "esp_fanB_rpm", "esp_fanB_on", "esp_fan_mode", "esp_raly_cycles",
            "esp_fixture_runtime", "esp_fan_runtime", "esp_badSupply_runtime", "esp_fanTemp_high_limit",
            "esp_fanTemp_low_limit", "esp_fan_low_limit", "esp_fan_high_limit", "esp_24V_high_limit",
            "esp_24V_low_limit", "esp_24VOut_low_limit", "esp_24VOut_high_limit", "esp_28VIn_low_limit",
            "esp_28VIn_high_limit", "esp_1V5_high_limit", "esp_1V5_low_limit", "esp_2V5_high_limit",
            "esp_2V5_low_limit"};
        // 11 + 3 + 31 names make the 45 compared here. A property added to one of these classes
        // changes both the list and this number.
        QCOMPARE(names.mid(names.size() - 45), vexnet + tranqel + monitor);
        // Positions 1 to 11, esp_fan_voltage to esp_fanB_on, are measurements and refuse writes.
        // From position 12, esp_fan_mode, the remaining 19 can be written.
        for (const QString& name : monitor.mid(1, 11))
            QVERIFY2(!supply.isPropertyWritable(name), qPrintable(name));
        for (const QString& name : monitor.mid(12))
            QVERIFY2(supply.isPropertyWritable(name), qPrintable(name));
    }

    void monitorValuesReachTheSupplyByName()
    {
        HovranTranqelPro supply;
        PropertySpy spy(&supply);
        // With no value held yet, the call reports an unread placeholder at once and queues the
        // read; the real value comes with the reply.
        supply.getProperty(QStringLiteral("esp_fan_mode"), false);
        QVERIFY(isUnread(spy.values(QStringLiteral("esp_fan_mode")).last()));
        QCOMPARE(queued(supply), (QList<QVariantList>{{19, 711u, QVariant()}}));
        // The reply also clears the pending read, so the queue checked below holds just the write
        // and its read-back.
        answerAll(supply, {{711, 2}});
        QCOMPARE(supply.property("esp_fan_mode"), QVariant(2u));

        QVERIFY(supply.setProperty("esp_fan_mode", 1));
        QCOMPARE(queued(supply), (QList<QVariantList>{{20, 711u, 1}, {19, 711u, QVariant()}}));
    }

    void readOnlyMonitorValuesRefuseWrites()
    {
        HovranTranqelPro supply;
        // Stores a value without queueing anything. The spy is attached afterwards so that it sees
        // the refused write alone.
        supply.setFanVoltage(11800u);
        PropertySpy spy(&supply);
        QVERIFY(!supply.setProperty("esp_fan_voltage", 0));
        QCOMPARE(supply.property("esp_fan_voltage"), QVariant(11800u));
        QVERIFY(supply.deviceQueue().isEmpty());
        QVERIFY(spy.isEmpty());
    }

    void resetWritesTheFactorySettings_data()
    {
        QTest::addColumn<Settings>("held");
        QTest::addColumn<QList<QVariantList>>("expected");
        QTest::newRow("never read") << Settings() << writesWithReadBacks(kFactory);
        QTest::newRow("already factory") << kFactory << QList<QVariantList>();
        Settings temperatures = kFactory;
        // Positions 5 and 6 of kFactory are variables 716 and 717. They are moved from 620 and 420
        // to 700 and 300, so reset must queue four commands for these two and nothing for the
        // other 17.
        temperatures[5].second = 700;
        temperatures[6].second = 300;
        QTest::newRow("fan temperature limits")
            << temperatures << writesWithReadBacks({{716, 620}, {717, 420}});
    }
    void resetWritesTheFactorySettings()
    {
        // QFETCH is a macro, so a type with a comma in it, such as QPair<uint, int>, has to be
        // passed under an alias.
        QFETCH(Settings, held);
        QFETCH(QList<QVariantList>, expected);
        HovranTranqelPro supply;
        for (const auto& value : held) {
            supply.getValue(7, value.first);
            answerAll(supply, {value});
        }
        // A read left over here would show up among the commands of the reset.
        QVERIFY(supply.deviceQueue().isEmpty());
        // The supply module resets a supply through the base class.
        static_cast<DorvDevice&>(supply).reset();
        QCOMPARE(queued(supply), expected);
        for (const ZqCommand* cmd : supply.deviceQueue()) {
            // queued() leaves slot 33 out, so it is checked here, for the writes only.
            if (cmd->command() == ASYNCCMD::ValueSet)
                QCOMPARE(cmd->arguments().at(33), QVariant(false));
        }
    }
};

LP_TEST_MAIN(TestTranqelPro)
#include "tst_tranqelpro.moc"
