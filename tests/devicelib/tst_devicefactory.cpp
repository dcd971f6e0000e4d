/*
 * Checks how a device factory answers for the uids it holds and how its signals reach a parent
 * module. Small subclasses fill the device table and uid lists directly, so a test can set up a
 * uid that is discovered, a proxy, merely seen, or without a device. Some queries return a value,
 * while getDeviceProperty answers by signal, so a spy must exist before the read. A data-driven
 * test at the end calls base-class operations on factory and module and expects one warning from
 * each call. Every test builds its own factory, so no lists carry over.
 */
#include "devicelib/devicefactory.h"
#include "devicelib/devicemodule.h"
#include "support/testmain.h"

#include <QSignalSpy>

using ZqDeviceLib::Device;
using ZqDeviceLib::DeviceFactory;
using ZqDeviceLib::DeviceModule;

namespace {
// Adds one writable property to the base device. A Qt meta-object lists inherited properties
// first, so fixture_level is the last entry of devicePropertiesList, which one test relies on.
class NamedDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(int fixture_level READ level WRITE setLevel)
public:
    using Device::Device;
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }

private:
    int m_level = 4;
};

// A factory that makes its devices the way the real ones do: as children,
// entered into the table and the lists.
class MakingFactory : public DeviceFactory
{
    Q_OBJECT
public:
    using DeviceFactory::DeviceFactory;

    // Returns the uid of a device that is in the table and on the discovered list, which is enough
    // to own it. With stillPresent false it is missing from the currently-discovered list, like a
    // device found earlier that the running search has not met again.
    quint32 discover(bool stillPresent)
    {
        auto* device = new NamedDevice(this);
        device->setDeviceCategory(Device::Category::Dorv);
        deviceTable().insert(device->uid(), device);
        discoveredDevices().append(device->uid());
        if (stillPresent)
            currentlyDiscovered().append(device->uid());
        return device->uid();
    }
    quint32 makeProxy(quint64 sn)
    {
        auto* device = new NamedDevice(this);
        device->setProxy(true);
        device->setDeviceCategory(Device::Category::Fixture);
        deviceTable().insert(device->uid(), device);
        proxyDevices().append(device->uid());
        proxySerialNumbers().append(sn);
        return device->uid();
    }
    // Seen by a running discovery, but not yet entered as discovered.
    quint32 seenOnly()
    {
        // The device is in the table, yet on neither the discovered nor the proxy list, so a
        // lookup that consulted only the table would wrongly treat it as owned.
        auto* device = new NamedDevice(this);
        deviceTable().insert(device->uid(), device);
        currentlyDiscovered().append(device->uid());
        return device->uid();
    }
    quint32 listedWithoutDevice()
    {
        const quint32 uid = Device::generateUID();
        discoveredDevices().append(uid);
        return uid;
    }
};
}

class TestDeviceFactory : public QObject
{
    Q_OBJECT
private slots:
    void freshFactoryOwnsNothing();
    void ownershipFollowsDiscoveredAndProxyLists();
    void removedFromCurrentlyDiscoveredStaysOwned();
    void valuesAndLogsClimbToTheParent();
    void propertyWritesReachTheDevice();
    void baseOperationsLogOnce_data();
    void baseOperationsLogOnce();
};

void TestDeviceFactory::freshFactoryOwnsNothing()
{
    DeviceFactory factory;
    QCOMPARE(factory.objectName(), QStringLiteral("DeviceFactory"));
    QCOMPARE(factory.rtti(), DeviceFactory::NotSet);
    factory.setFactoryType(DeviceFactory::FixtureFactory);
    QCOMPARE(int(factory.rtti()), 3);
    QSignalSpy values(&factory, &DeviceFactory::devicePropertyValue);
    QVERIFY(!factory.ownsUID(0));
    QVERIFY(factory.devicePropertiesList(0).isEmpty());
    QVERIFY(!factory.isPropertyWritable(0, QStringLiteral("discovered")));
    factory.getDeviceProperty(0, QStringLiteral("device_uid"), false);
    QCOMPARE(values.count(), 0);
    QVERIFY(factory.discoveredDeviceList().isEmpty());
    QVERIFY(factory.currentlyDiscoveredList().isEmpty());
    QVERIFY(factory.proxyDeviceList().isEmpty());
    QVERIFY(factory.proxyDeviceSNs().isEmpty());
}

void TestDeviceFactory::ownershipFollowsDiscoveredAndProxyLists()
{
    MakingFactory factory;
    const quint32 found = factory.discover(true);
    const quint32 proxy = factory.makeProxy(0xABCDEF);
    const quint32 seen = factory.seenOnly();
    const quint32 ghost = factory.listedWithoutDevice();

    QVERIFY(factory.ownsUID(found));
    QVERIFY(factory.ownsUID(proxy));
    // The currently-discovered list alone does not make a uid owned.
    QVERIFY(!factory.ownsUID(seen));
    QVERIFY(factory.devicePropertiesList(seen).isEmpty());
    // Created after the four uids were set up, so the count of 0 below covers just the queries on
    // the seen and the ghost uid.
    QSignalSpy logs(&factory, &DeviceFactory::log);
    QVERIFY(!factory.isPropertyWritable(seen, QStringLiteral("discovered")));
    // Owned but without a device behaves like unowned, silently.
    QVERIFY(factory.ownsUID(ghost));
    QVERIFY(factory.devicePropertiesList(ghost).isEmpty());
    QVERIFY(!factory.isPropertyWritable(ghost, QStringLiteral("discovered")));
    QCOMPARE(logs.count(), 0);

    // NamedDevice supplies one of the nine names and its base classes the other eight, so a
    // property added to Device changes this number.
    QCOMPARE(factory.devicePropertiesList(proxy).size(), 9);
    QCOMPARE(factory.devicePropertiesList(proxy).last(), QStringLiteral("fixture_level"));
    QVERIFY(factory.isPropertyWritable(proxy, QStringLiteral("fixture_level")));
    QVERIFY(!factory.isPropertyWritable(proxy, QStringLiteral("device_uid")));
    QCOMPARE(factory.proxyDeviceSNs(), QList<quint64>{0xABCDEF});
}

void TestDeviceFactory::removedFromCurrentlyDiscoveredStaysOwned()
{
    MakingFactory factory;
    const quint32 uid = factory.discover(true);
    const quint32 seen = factory.seenOnly();
    QCOMPARE(factory.currentlyDiscoveredList(), (QList<quint32>{uid, seen}));

    // Removal acts on uids the factory owns and touches just the one list: {uid, seen} becomes
    // {seen}, while the discovered list still holds uid.
    factory.removeFromCurrentlyDiscovered(uid);
    // An unowned uid is left where it is.
    factory.removeFromCurrentlyDiscovered(seen);
    QCOMPARE(factory.currentlyDiscoveredList(), QList<quint32>{seen});
    QVERIFY(factory.ownsUID(uid));
    QCOMPARE(factory.discoveredDeviceList(), QList<quint32>{uid});

    QSignalSpy values(&factory, &DeviceFactory::devicePropertyValue);
    // The device must outlive the removal, and its untouched level of 4 coming back shows that the
    // table entry still leads to it.
    factory.getDeviceProperty(uid, QStringLiteral("fixture_level"), false);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(3).toInt(), 4);
}

void TestDeviceFactory::valuesAndLogsClimbToTheParent()
{
    DeviceModule module;
    // Passing the module as parent is the only link made here; the test connects no signals
    // itself, so the relays must come from construction.
    auto* factory = new MakingFactory(&module);
    const quint32 proxy = factory->makeProxy(1);
    QSignalSpy values(&module, &DeviceModule::devicePropertyValue);
    QSignalSpy logs(&module, &DeviceModule::log);

    factory->getDeviceProperty(proxy, QStringLiteral("device_proxy_flag"), false);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).value<Device::Category>(), Device::Category::Fixture);
    QCOMPARE(values.at(0).at(1).toUInt(), proxy);
    QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("device_proxy_flag"));
    QCOMPARE(values.at(0).at(3).toBool(), true);

    // A device's own log line climbs device, factory, module.
    factory->isPropertyWritable(proxy, QStringLiteral("nothing_here"));
    // The spy was already listening during the successful read above, so a count of 1 also shows
    // that the read logged nothing.
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(2).toString(), QStringLiteral("Device UID[%1]").arg(proxy));

    QSignalSpy created(&module, &DeviceModule::createdDorvDevice);
    emit factory->createdDorvDevice(7, Device::Category::Dorv, QStringLiteral("player"));
    QCOMPARE(created.count(), 1);
    QCOMPARE(created.at(0).at(2).toString(), QStringLiteral("player"));
}

void TestDeviceFactory::propertyWritesReachTheDevice()
{
    MakingFactory factory;
    const quint32 uid = factory.discover(false);
    factory.setDeviceProperty(uid, QStringLiteral("fixture_level"), 9);
    factory.setDeviceProperty(uid, QStringLiteral("discovered"), true);
    // An unowned uid is ignored. Had the write landed on the known device, the level read back
    // below would be 1 instead of 9.
    factory.setDeviceProperty(uid + 1000, QStringLiteral("fixture_level"), 1);
    QSignalSpy values(&factory, &DeviceFactory::devicePropertyValue);
    factory.getDeviceProperty(uid, QStringLiteral("fixture_level"), false);
    factory.getDeviceProperty(uid, QStringLiteral("discovered"), false);
    QCOMPARE(values.count(), 2);
    QCOMPARE(values.at(0).at(3).toInt(), 9);
    QCOMPARE(values.at(1).at(3).toBool(), true);
}

void TestDeviceFactory::baseOperationsLogOnce_data()
{
    // The number selects the case in baseOperationsLogOnce(). Values below 10 belong to the
    // factory and those from 10 up to the module, so a new row needs both a matching case and a
    // number on the right side.
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("text");
    QTest::newRow("factory test") << 0 << "test() not reimplemented for this factory.";
    QTest::newRow("factory discover") << 1 << "discoverDevices() not reimplemented for this factory.";
    QTest::newRow("factory proxy") << 2 << "createProxyDevice() not reimplemented for this factory.";
    QTest::newRow("factory destroy") << 3 << "destroyProxyDevice() not reimplemented for this module.";
    QTest::newRow("factory lookup") << 4 << "populateLookupTables() not reimplemented for this factory.";
    QTest::newRow("module test") << 10 << "test() not reimplemented for this module.";
    QTest::newRow("module uid list") << 11 << "deviceUIDList() not reimplemented for this module.";
    QTest::newRow("module proxy") << 12 << "createProxyDevice() not reimplemented for this module.";
    QTest::newRow("module destroy") << 13 << "destroyProxyDevice() not reimplemented for this module.";
    QTest::newRow("module properties") << 14 << "devicePropertiesList() not reimplemented for this module.";
    QTest::newRow("module writable") << 15 << "isPropertyWritable() not reimplemented for this module.";
    QTest::newRow("module get") << 16 << "getDeviceProperty() not reimplemented for this module.";
    QTest::newRow("module set") << 17 << "setDeviceProperty() not reimplemented for this module.";
}

void TestDeviceFactory::baseOperationsLogOnce()
{
    QFETCH(int, operation);
    QFETCH(QString, text);
    // Both objects exist for every row, though a row calls only one of them. The spies are
    // connected before the call, because the warning is emitted during it.
    DeviceModule module;
    DeviceFactory factory;
    QSignalSpy moduleLogs(&module, &DeviceModule::log);
    QSignalSpy factoryLogs(&factory, &DeviceFactory::log);
    switch (operation) {
    case 0: factory.test(); break;
    case 1: factory.discoverDevices(); break;
    case 2: factory.createProxyDevice(0xFD22, 0, 0); break;
    case 3: factory.destroyProxyDevice(0); break;
    case 4: factory.populateLookupTables(nullptr); break;
    case 10: module.test(); break;
    case 11: QVERIFY(module.deviceUIDList().isEmpty()); break;
    case 12: module.createProxyDevice(0xFD22, 0, 0); break;
    case 13: module.destroyProxyDevice(0); break;
    case 14: QVERIFY(module.devicePropertiesList(0).isEmpty()); break;
    case 15: QVERIFY(!module.isPropertyWritable(0, QStringLiteral("discovered"))); break;
    case 16: module.getDeviceProperty(0, QStringLiteral("discovered")); break;
    case 17: module.setDeviceProperty(0, QStringLiteral("discovered"), true); break;
    }
    // A row number without a case would reach this point with no call made and fail on the count
    // of 0.
    QSignalSpy& logs = operation < 10 ? factoryLogs : moduleLogs;
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QCOMPARE(logs.at(0).at(1).value<LOGTYPE>(), LOG_TYPE_DEVICELIB);
    QCOMPARE(logs.at(0).at(2).toString(), operation < 10 ? QStringLiteral("DeviceFactory") : QStringLiteral("DeviceModule"));
    QCOMPARE(logs.at(0).at(3).toString(), text);
}

// The moc output must be included below because the Q_OBJECT classes are declared in this source
// file and not in a header.
LP_TEST_MAIN(TestDeviceFactory)
#include "tst_devicefactory.moc"
