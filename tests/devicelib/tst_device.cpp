/*
 * Checks what the Device base class gives the classes built on it, mainly through two signals:
 * devicePropertyValue, with which getProperty() answers instead of returning a value, and log,
 * which carries its complaints. CachedDevice stands for a derived device whose property starts
 * without a known value, and serves to test inherited listing, reading and writability. The uid
 * counter is shared by the whole process, so uidsCountFromZero() has to stay the first slot; the
 * other tests do not depend on where the counter stands.
 */
#include "devicelib/device.h"
#include "devicelib/unreadpropertyvalue.h"
#include "support/testmain.h"

#include <QSignalSpy>

using ZqDeviceLib::Device;

namespace {
// A device with a cached property that starts unread, as the fixtures have.
class CachedDevice : public Device
{
    Q_OBJECT
    Q_PROPERTY(quint64 zqdmx_serial_number READ serialNumber)
    Q_PROPERTY(QVariant fixture_dmx_offset READ dmxOffset WRITE setDmxOffset)
public:
    using Device::Device;
    // The property has no WRITE accessor, so when writability() finds it writable, that can only
    // come from the proxy flag.
    quint64 serialNumber() const { return 0x1234; }
    QVariant dmxOffset()
    {
        // Notes whether the caller of getProperty() asked for a hard read. The getter takes no
        // argument, so the wish reaches it through the base class.
        sawHardRead = hardReadRequested();
        return m_offset;
    }
    void setDmxOffset(const QVariant& v) { m_offset = v; }
    bool sawHardRead = false;

private:
    // Starts as the special unread marker. Zero would not do, since it could be a value the device
    // really reported.
    QVariant m_offset = ZqDeviceLib::unreadPropertyValue();
};

// The order counts, because the tests compare whole lists. QObject's own objectName is not among
// them: the listing starts at Device.
QStringList deviceProperties()
{
    return {QStringLiteral("device_uid"), QStringLiteral("device_category"),
            QStringLiteral("device_product_type"), QStringLiteral("device_name"),
            QStringLiteral("device_image_path"), QStringLiteral("device_url"),
            QStringLiteral("device_proxy_flag"), QStringLiteral("discovered")};
}
}

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot it is named after.
class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    // Must run first: it sees the process's first uid.
    void uidsCountFromZero();
    void freshDeviceDefaults_data();
    void freshDeviceDefaults();
    void propertyListRunsBaseFirst();
    void formatSN_data();
    void formatSN();
    void getPropertyEmitsOnlyKnownValues();
    void unreadValueIsReportedAsUnread();
    void forcedAllOnesUidIsReportedEmpty();
    void writability_data();
    void writability();
    void baseHooksLogWarnings();
};

void TestDevice::uidsCountFromZero()
{
    Device first;
    Device second;
    QCOMPARE(first.uid(), quint32(0));
    QCOMPARE(first.objectName(), QStringLiteral("Device UID[0]"));
    QCOMPARE(second.uid(), quint32(1));
    QCOMPARE(second.objectName(), QStringLiteral("Device UID[1]"));
    // Uids are never reused, and forcing one leaves the counter alone.
    second.forceUID(0);
    Device third;
    QCOMPARE(third.uid(), quint32(2));
    // first and second now share uid 0: forceUID() does not check for duplicates.
    QCOMPARE(second.uid(), quint32(0));
}

void TestDevice::freshDeviceDefaults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("product type") << "device_product_type" << QVariant::fromValue<quint16>(0xFFFF);
    QTest::newRow("name") << "device_name" << QVariant(QStringLiteral("Unknown device"));
    QTest::newRow("image") << "device_image_path" << QVariant(QStringLiteral("Unknown image"));
    QTest::newRow("url") << "device_url" << QVariant(QStringLiteral("Unknown URL"));
    QTest::newRow("proxy") << "device_proxy_flag" << QVariant(false);
    QTest::newRow("discovered") << "discovered" << QVariant(false);
    QTest::newRow("category") << "device_category" << QVariant::fromValue<quint8>(0);
}

void TestDevice::freshDeviceDefaults()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    Device device;
    QSignalSpy values(&device, &Device::devicePropertyValue);
    device.getProperty(name, false);
    QCOMPARE(values.count(), 1);
    // The signal carries category, uid, property name and value, in this order, so a receiver can
    // tell which device the answer belongs to.
    QCOMPARE(values.at(0).at(0).value<Device::Category>(), Device::Category::None);
    QCOMPARE(values.at(0).at(1).toUInt(), device.uid());
    QCOMPARE(values.at(0).at(2).toString(), name);
    QCOMPARE(values.at(0).at(3), value);
}

void TestDevice::propertyListRunsBaseFirst()
{
    Device plain;
    QStringList list;
    plain.appendPropertiesUpToClass(list, plain.metaObject());
    QCOMPARE(list, deviceProperties());

    CachedDevice cached;
    // The method appends to the list it is given, so the entries of the first call have to go
    // first.
    list.clear();
    cached.appendPropertiesUpToClass(list, cached.metaObject());
    // The eight properties of Device come first, then the two of the derived class in the order
    // they are declared.
    QCOMPARE(list, deviceProperties() << QStringLiteral("zqdmx_serial_number")
                                      << QStringLiteral("fixture_dmx_offset"));

    // No meta-object: nothing appended, one severe line.
    QSignalSpy logs(&plain, &Device::log);
    list.clear();
    plain.appendPropertiesUpToClass(list, nullptr);
    QVERIFY(list.isEmpty());
    QCOMPARE(logs.count(), 1);
    QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_SEVERE);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("appendPropertiesUpToClass: NULL meta-object"));
}

// The lower 32 bits give eight lower-case hex digits. The upper half appears before a colon only
// when it is not zero: 1 is padded to four digits, giving 0001:, while 0x10000 does not fit into
// four and is padded to eight, giving 00010000:.
void TestDevice::formatSN_data()
{
    QTest::addColumn<quint64>("sn");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << Q_UINT64_C(0) << "00000000";
    QTest::newRow("small") << Q_UINT64_C(0x12AB) << "000012ab";
    QTest::newRow("32 bits") << Q_UINT64_C(0xFFFFFFFF) << "ffffffff";
    QTest::newRow("2^32") << Q_UINT64_C(0x100000000) << "0001:00000000";
    QTest::newRow("short upper") << Q_UINT64_C(0x0000000100000002) << "0001:00000002";
    QTest::newRow("long upper") << Q_UINT64_C(0x00010000000000EF) << "00010000:000000ef";
    QTest::newRow("all ones") << Q_UINT64_C(0xFFFFFFFFFFFFFFFF) << "ffffffff:ffffffff";
}

void TestDevice::formatSN()
{
    QFETCH(quint64, sn);
    QFETCH(QString, text);
    QCOMPARE(Device::formatSN(sn), text);
}

void TestDevice::getPropertyEmitsOnlyKnownValues()
{
    Device device;
    QSignalSpy values(&device, &Device::devicePropertyValue);
    // An unknown name gives no signal at all, so a caller waiting for an answer would not get one.
    device.getProperty(QStringLiteral("no_such_property"), false);
    QCOMPARE(values.count(), 0);
    device.setDiscovered(true);
    device.setDeviceCategory(Device::Category::Dorv);
    device.getProperty(QStringLiteral("discovered"), false);
    // The count is 1 after two setters and one getProperty(), so the setters do not send this
    // signal themselves.
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(0).value<Device::Category>(), Device::Category::Dorv);
    QCOMPARE(values.at(0).at(3), QVariant(true));
}

void TestDevice::unreadValueIsReportedAsUnread()
{
    CachedDevice device;
    QSignalSpy values(&device, &Device::devicePropertyValue);
    device.getProperty(QStringLiteral("fixture_dmx_offset"), true);
    QVERIFY(device.sawHardRead);
    QCOMPARE(values.count(), 1);
    // The marker passes through the signal unchanged, which lets the receiver tell "not read yet"
    // from a real value.
    QVERIFY(ZqDeviceLib::isUnread(values.at(0).at(3).value<QVariant>()));

    // A value that has arrived is no longer unread; the hard-read wish is
    // passed on each call.
    device.setDmxOffset(17);
    device.getProperty(QStringLiteral("fixture_dmx_offset"), false);
    QVERIFY(!device.sawHardRead);
    QCOMPARE(values.count(), 2);
    const QVariant read = values.at(1).at(3).value<QVariant>();
    QVERIFY(!ZqDeviceLib::isUnread(read));
    QCOMPARE(read.toInt(), 17);
    // Neither an invalid variant nor a plain 0 counts as unread.
    QVERIFY(!ZqDeviceLib::isUnread(QVariant()));
    QVERIFY(!ZqDeviceLib::isUnread(QVariant(0)));
}

void TestDevice::forcedAllOnesUidIsReportedEmpty()
{
    Device device;
    // Stored in 32 unsigned bits, -1 becomes 0xFFFFFFFF.
    device.forceUID(-1);
    QSignalSpy values(&device, &Device::devicePropertyValue);
    device.getProperty(QStringLiteral("device_uid"), false);
    QCOMPARE(values.count(), 1);
    QCOMPARE(values.at(0).at(1).toUInt(), 0xFFFFFFFFu);
    // Only the reported value is emptied; the uid argument of the same signal still carries all
    // ones.
    QVERIFY(!values.at(0).at(3).value<QVariant>().isValid());

    // The rule goes by property name: the same number under another name stays as it is.
    QVariant other = 0xFFFFFFFFu;
    Device::validateDeviceProperty(QStringLiteral("device_product_type"), other);
    QCOMPARE(other.toUInt(), 0xFFFFFFFFu);
}

void TestDevice::writability_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("proxy");
    QTest::addColumn<bool>("writable");
    QTest::addColumn<QString>("warning");
    QTest::newRow("discovered") << "discovered" << false << true << "";
    QTest::newRow("uid") << "device_uid" << false << false << "";
    // Writability also covers what QObject contributes, although objectName is left out of the
    // property listing.
    QTest::newRow("object name") << "objectName" << false << true << "";
    QTest::newRow("unknown") << "no_such_property" << false << false
                             << "isPropertyEditable: unknown property: no_such_property";
    // This row and the next ask for the same property and differ only in the proxy flag, which
    // alone decides the answer.
    QTest::newRow("serial on proxy") << "zqdmx_serial_number" << true << true << "";
    QTest::newRow("serial on fixture") << "zqdmx_serial_number" << false << false << "";
    QTest::newRow("cached") << "fixture_dmx_offset" << false << true << "";
}

void TestDevice::writability()
{
    QFETCH(QString, name);
    QFETCH(bool, proxy);
    QFETCH(bool, writable);
    QFETCH(QString, warning);
    CachedDevice device;
    device.setProxy(proxy);
    // Attached after setProxy(), so that the lines counted below come from isPropertyWritable()
    // alone.
    QSignalSpy logs(&device, &Device::log);
    QCOMPARE(device.isPropertyWritable(name), writable);
    QCOMPARE(logs.count(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty()) {
        // A log line consists of priority, type, name of the device and text, in this order.
        QCOMPARE(logs.at(0).at(0).value<LOGPRIORITY>(), LOG_WARNING);
        QCOMPARE(logs.at(0).at(1).value<LOGTYPE>(), LOG_TYPE_DEVICELIB);
        QCOMPARE(logs.at(0).at(2).toString(), device.objectName());
        QCOMPARE(logs.at(0).at(3).toString(), warning);
    }
}

void TestDevice::baseHooksLogWarnings()
{
    Device device;
    QSignalSpy logs(&device, &Device::log);
    device.test();
    device.hardPropertyGet(QStringLiteral("fixture_dmx_offset"));
    device.hardPropertySet(QStringLiteral("fixture_dmx_offset"), 3, 0);
    // The base versions do nothing but complain: one line per call, in the order of the calls.
    QCOMPARE(logs.count(), 3);
    QCOMPARE(logs.at(0).at(3).toString(), QStringLiteral("test() not reimplemented for this device."));
    QCOMPARE(logs.at(1).at(3).toString(),
             QStringLiteral("hardPropertyGet() fixture_dmx_offset not reimplemented for this device."));
    QCOMPARE(logs.at(2).at(3).toString(), QStringLiteral("hardwarePropertySet() not reimplemented for this fixture."));
    for (const QList<QVariant>& line : logs)
        QCOMPARE(line.at(0).value<LOGPRIORITY>(), LOG_WARNING);
    QVERIFY(!device.supportsFileTransfer());
    QVERIFY(!device.supportsDirectFileTransfer());
}

LP_TEST_MAIN(TestDevice)
#include "tst_device.moc"
