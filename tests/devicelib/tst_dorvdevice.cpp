/*
 * Exercises DorvDevice by itself and together with DorvFactory. A supply is given ports, fixtures,
 * a serial number or firmware, and is then read back through getters, Qt properties or the signals
 * it emits. The node count is the most involved part: it draws on fixtures reported to the supply
 * and on those assigned to its ports, and goes out as devicePropertyValue. Where the plain class
 * is not enough, TestSupply makes disconnects and port queues visible and SupplyFactory enters
 * supplies into the table and lists, so lookups and signals passed up to a parent can be checked.
 */
#include "devicelib/dorvfactory.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/devicelogspy.h"
#include "support/testmain.h"
#include "support/testsupply.h"

#include <QSignalSpy>

using namespace ZqDeviceLib;

namespace {

// A factory that enters its supplies into the uid table, as the player
// factories do when they make one.
class SupplyFactory : public DorvFactory
{
    Q_OBJECT
public:
    using DorvFactory::DorvFactory;
    TestSupply* make(bool proxy)
    {
        auto* supply = new TestSupply(1, this);
        supply->setProxy(proxy);
        deviceTable().insert(supply->uid(), supply);
        (proxy ? proxyDevices() : discoveredDevices()).append(supply->uid());
        return supply;
    }
};

// devicePropertyValue carries other properties too, so the name in argument 2 picks out the count.
// Repeats are kept in order, because the tests check how often it was reported as well as its
// value.
QList<QVariant> nodeCountReports(const QSignalSpy& spy)
{
    QList<QVariant> values;
    for (const QList<QVariant>& call : spy) {
        if (call.at(2).toString() == QLatin1String("dorv_node_count"))
            values.append(call.at(3));
    }
    return values;
}

} // namespace

class TestDorvDevice : public QObject
{
    Q_OBJECT
private slots:
    void newSupplyReportsItsDefaults()
    {
        DorvDevice supply;
        // With no serial number set, every bit is 1, which prints as sixteen F digits. The
        // firmware flag starts out true, and the node count starts as unread and not as 0.
        QCOMPARE(supply.property("dorv_serial_number").toULongLong(), 0xFFFFFFFFFFFFFFFFull);
        QCOMPARE(supply.property("dorv_serial_number_string").toString(), QStringLiteral("FFFFFFFFFFFFFFFF"));
        QCOMPARE(supply.property("dorv_interface_type").toUInt(), 255u);
        QCOMPARE(supply.property("dorv_port_count").toUInt(), 0u);
        QCOMPARE(supply.property("has_latest_firmware").toBool(), true);
        QVERIFY(isUnread(supply.property("dorv_node_count")));
        QCOMPARE(supply.rtti(), Device::Category::Dorv);
        QCOMPARE(supply.objectName(), QStringLiteral("DorvDevice UID[%1]").arg(supply.uid()));
    }

    void serialNumberText_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("longForm");
        QTest::newRow("small") << quint64(0x1234) << "00001234" << "0000000000001234";
        QTest::newRow("upper case") << quint64(0xABCDEF01) << "ABCDEF01" << "00000000ABCDEF01";
        // Eight digits is a minimum width for the short form: 0x1234 is padded to 00001234, but a
        // nine-digit number comes out whole.
        QTest::newRow("nine digits are not cut") << quint64(0x123456789) << "123456789" << "0000000123456789";
    }
    void serialNumberText()
    {
        QFETCH(quint64, sn);
        DorvDevice supply;
        supply.setSerialNumber(sn);
        QTEST(supply.serialNumberString(true), "shortForm");
        QTEST(supply.serialNumberString(false), "longForm");
    }

    void portsTakeTheNextPosition()
    {
        DorvDevice supply;
        QSignalSpy created(&supply, &DorvDevice::createdDorvPort);
        supply.addPort(Port::PortTypeDmx, 0);
        supply.addPort(Port::PortTypeDmx, 1);
        QCOMPARE(supply.portCount(), quint8(2));
        QVERIFY(supply.getPort(1) && supply.getPort(1) != supply.getPort(0));
        QCOMPARE(supply.getPort(1)->index(), quint8(1));
        QCOMPARE(supply.getPort(2), nullptr);
        QCOMPARE(created.size(), 2);
        QCOMPARE(created.at(1).at(1).toUInt(), 1u);

        // Port 1 is filled before port 0, yet the combined list reads 10, 20, so it does not
        // follow the order of assignment.
        supply.getPort(1)->assignFixture(Device::Category::Fixture, 20, QStringLiteral("b"),
                                         FixtureDevice::TypeZqDMX);
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 10, QStringLiteral("a"),
                                         FixtureDevice::TypeZqDMX);
        QCOMPARE(supply.fixtureUIDList(), (QList<quint32>{10, 20}));
        QCOMPARE(supply.fixtureUIDListByPort(1), QList<quint32>{20});
        QVERIFY(supply.fixtureUIDListByPort(2).isEmpty());
    }

    void oneFixtureCountsOnceButReportsEveryTime()
    {
        DorvDevice supply;
        supply.addPort(Port::PortTypeDmx, 0);
        QSignalSpy reports(&supply, &Device::devicePropertyValue);
        supply.handleFixtureAlreadyExists(7);
        supply.handleFixtureAlreadyExists(7);
        QCOMPARE(nodeCountReports(reports), (QList<QVariant>{1, 1}));
        QCOMPARE(supply.nodeCount(), QVariant(1));

        // Assignments reach the count through the port's relay; chains do not.
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 8, QStringLiteral("b"),
                                         FixtureDevice::TypeZqDMX);
        supply.getPort(0)->assignFixture(Device::Category::Fixture, 9, QStringLiteral("c"),
                                         FixtureDevice::TypeDravicString);
        // Fixture 8 joins 7 and raises the count to 2. Fixture 9, of type TypeDravicString, adds
        // neither a report nor a node.
        QCOMPARE(nodeCountReports(reports), (QList<QVariant>{1, 1, 2}));
        QCOMPARE(supply.nodeCount(), QVariant(2));

        // Driver-chip strings, once known, are the count.
        supply.getPort(0)->dravicStringFound(30);
        QCOMPARE(supply.nodeCount(), QVariant(1));

        supply.appendProxyFixtureUid(40);
        QCOMPARE(nodeCountReports(reports).last(), QVariant(3)); // fixtures 8 and 9, proxy 40
        supply.removeProxyFixtureUid(40);
        QVERIFY(supply.proxyFixtureUIDList().isEmpty());
    }

    void twoPortSupplyCannotCount()
    {
        DorvDevice supply;
        supply.addPort(Port::PortTypeDmx, 0);
        supply.addPort(Port::PortTypeDmx, 1);
        // With a single port the same call gives a count, as in the test before; a second port
        // leaves it unread.
        supply.handleFixtureAlreadyExists(3);
        QVERIFY(isUnread(supply.property("dorv_node_count")));
    }

    void firmwareCheck_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::addColumn<quint16>("firmware");
        QTest::addColumn<QList<quint32>>("latest"); // empty: nothing stored
        QTest::addColumn<bool>("upToDate");
        const quint64 rulo = 0x454E0001;
        const quint64 os3 = 0xFD220001;
        // Firmware holds major and minor in one byte each, so 0x0203 is 2.3, with no room for a
        // build. A stored 2.3.0 counts as reached, while 2.3.1 counts as newer.
        QTest::newRow("interface equal") << rulo << quint16(0x0203) << QList<quint32>{2, 3, 0} << true;
        // Major decides first: 2.3 is ahead of 1.9.9 although its minor number is lower.
        QTest::newRow("interface newer") << rulo << quint16(0x0203) << QList<quint32>{1, 9, 9} << true;
        QTest::newRow("interface build behind") << rulo << quint16(0x0203) << QList<quint32>{2, 3, 1} << false;
        QTest::newRow("interface minor behind") << rulo << quint16(0x0203) << QList<quint32>{2, 4, 0} << false;
        QTest::newRow("interface nothing stored") << rulo << quint16(0x0001) << QList<quint32>{} << true;
        QTest::newRow("player behind") << os3 << quint16(0x0102) << QList<quint32>{1, 3, 0} << false;
        QTest::newRow("player nothing stored") << os3 << quint16(0) << QList<quint32>{} << true;
        // A serial number of another product is not compared, so the flag stays at its initial
        // true even against 9.9.9.
        QTest::newRow("other product keeps its value") << quint64(0x10020001) << quint16(0) << QList<quint32>{9, 9, 9}
                                                       << true;
    }
    void firmwareCheck()
    {
        QFETCH(quint64, sn);
        QFETCH(quint16, firmware);
        QFETCH(QList<quint32>, latest);
        TestSupply supply(0);
        supply.setSerialNumber(sn);
        supply.setFirmware(firmware);
        if (!latest.isEmpty()) {
            // The latest version is stored through three separate setters. They get the same
            // numbers, so a row need not say which one its serial number is checked against.
            supply.setRuloLatestFirmware(latest[0], latest[1], latest[2]);
            supply.setLatestOstrelFirmwareVersion(latest[0], latest[1], latest[2]);
            supply.setLatestTranqelPRoFirmware(latest[0], latest[1], latest[2]);
        }
        QTEST(supply.property("has_latest_firmware").toBool(), "upToDate");
    }

    void packedFirmwareCheck()
    {
        DorvDevice supply;
        // The packed form spends a byte on each part: 0x00020300 is 2.3.0 and falls short of
        // 2.3.1, while 0x00020301 matches. The second call also shows that a false result is not
        // permanent.
        supply.checkLatestFirmware(0x00020300, 2, 3, 1);
        QCOMPARE(supply.property("has_latest_firmware").toBool(), false); // the product keeps the result
        supply.checkLatestFirmware(0x00020301, 2, 3, 1);
        QCOMPARE(supply.getHasLatestFirmware(), true);
    }

    void faultUndiscoversAndClosesTheLink()
    {
        TestSupply supply(1);
        // A fault names a uid, and one for another supply must leave this one discovered and
        // connected. Only the matching call clears the discovered flag and disconnects, once.
        supply.handleDorvDeviceFault(supply.uid() + 1, 1);
        QVERIFY(supply.isDiscovered());
        QCOMPARE(supply.disconnects(), 0);
        supply.handleDorvDeviceFault(supply.uid(), 1);
        QVERIFY(!supply.isDiscovered());
        QCOMPARE(supply.disconnects(), 1);
        // An undiscovered supply takes no port work.
        QPointer<ZqCommand> cmd = TestSupply::portCommand(ASYNCCMD::ValueGet, supply.uid(), 0);
        // The QPointer turns null when the command is deleted, so the supply has to destroy a
        // refused command at once; merely not queuing it would leak it.
        supply.receivePortCommand(0, cmd);
        QVERIFY(cmd.isNull());
        QVERIFY(supply.portQueue(0).isEmpty());
    }

    void factoryFindsItsSupplies()
    {
        SupplyFactory factory;
        TestSupply* real = factory.make(false);
        TestSupply* proxy = factory.make(true);
        QCOMPARE(factory.getDorvDevice(real->uid()), real);
        QCOMPARE(factory.getDorvDevice(proxy->uid()), proxy);
        QCOMPARE(factory.getDorvDevice(proxy->uid() + 100), nullptr);
    }

    void supplySignalsClimbToTheModule()
    {
        DorvFactory module; // any parent with the same signals stands for the module
        auto* factory = new SupplyFactory(&module);
        TestSupply* supply = factory->make(false);
        // The spies are attached after the supply is made, so the counts below cover only the
        // command and the added port.
        QSignalSpy busy(&module, &DorvFactory::dorvBusy);
        QSignalSpy ports(&module, &DorvFactory::createdDorvPort);
        QSignalSpy logs(&module, &DeviceFactory::log);
        supply->receivePortCommand(0, TestSupply::portCommand(ASYNCCMD::ValueGet, supply->uid(), 0));
        QCOMPARE(busy.size(), 1);
        QCOMPARE(busy.at(0).at(0).toUInt(), supply->uid());
        QCOMPARE(busy.at(0).at(1).toBool(), true);
        supply->addPort(Port::PortTypeDmx, 1);
        QCOMPARE(ports.size(), 1);
        QVERIFY(!logs.isEmpty());
    }
};

LP_TEST_MAIN(TestDorvDevice)
#include "tst_dorvdevice.moc"
