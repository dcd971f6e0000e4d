/*
 * Drives the device library through its single shared instance: start-up, scripting, live frames,
 * connections, property access, proxies and file transfer. Because the tests share that instance,
 * state carries over, so they remove the supplies and proxies they add and take counts relative to
 * a starting value. openPlayer() supplies one USB player with a recording driver, connected on
 * first use and reused afterwards. Timers are faked before the library starts, so they move only
 * when a test advances them. Qt Test runs the slots in declaration order, and startsOnce() has to
 * stay first because it expects a library with nothing added.
 */
#include "support/fakefiletransfer.h"
#include "support/faketimers.h"
#include "support/recordingdriver.h"
#include "support/testmain.h"

#include "devicelib/brxfactory.h"
#include "devicelib/devicelib2.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/fixturemodule.h"
#include "devicelib/playerdevice.h"
#include "devicelib/tftp2object.h"
#include "zqcommon/timer.h"

#include <QJSEngine>
#include <QSignalSpy>

using namespace ZqDeviceLib;

namespace {

constexpr quint64 LightStringSerial = 0x89012345; // a "Kestova ZRT"
constexpr quint64 FixtureSerial = 0x25012345;     // a "Kestova" fixture
constexpr quint64 PlayerSerial = 0x9A0B0C0D;
constexpr quint64 UmbriskSN = 0x10050123;
constexpr quint32 NoDorv = 0xFFFFFFFF;

QStringList logLines(const QSignalSpy& spy, int priority)
{
    QStringList lines;
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toInt() == priority)
            lines << call.at(3).toString();
    }
    return lines;
}

QList<QColor> colours(const QList<QRgb>& list)
{
    QList<QColor> out;
    for (QRgb rgb : list)
        out << QColor(rgb);
    return out;
}

} // namespace

// The device library facade: one instance that starts the library, routes
// each uid to its module, sends live frames, writes properties (blind where
// a fixture has no supply of its own) and makes fixture proxies.
class TestDeviceLib2 : public QObject
{
    Q_OBJECT

    // Outlives the library, which goes after the test object: its supplies'
    // timers are fakes too.
    FakeTimers& m_timers = *new FakeTimers;
    RecordingDriver* m_driver = nullptr; // owned by the player
    quint32 m_player = 0; // uids count from 0: this may well be 0
    // A separate flag, because a uid of 0 cannot tell whether the player is open.
    bool m_playerOpen = false;

    // A USB show player found and connected, with a driver that records.
    bool openPlayer()
    {
        if (m_playerOpen)
            return true;
        DorvModule* module = DeviceLib2::instance()->dorvModule();
        // The maker has to be in place before the connect, which needs a driver. The script is set
        // before the driver is handed over, so the first frame already meets it.
        module->brxFactory()->setDriverMaker([this](quint64, QObject*) {
            m_driver = new RecordingDriver;
            m_driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
            return m_driver;
        });
        module->brxFactory()->handleDiscoveredDevice(PlayerSerial, 0x00010200, QString());
        PlayerDevice* device = module->brxFactory()->deviceBySerialNumber(PlayerSerial);
        m_player = device->uid();
        if (DeviceLib2::instance()->dorvConnect(m_player, false) != 0 || !m_driver->waitForCount(1))
            return false;
        // Stands in for the hardware report that the USB link is up. connected() is read straight
        // afterwards, so the device must handle the signal during the emit.
        emit m_driver->devicePropertyValue(m_player, QStringLiteral("usb_connected"), true);
        m_playerOpen = device->connected();
        return m_playerOpen;
    }

private slots:
    // Runs before the first test, and so before instance() first builds the library; timers made
    // earlier would be real ones.
    void initTestCase() { m_timers.install(); }

    void startsOnce()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        QCOMPARE(DeviceLib2::instance(), lib);
        // The banner names the toolkit the program runs on.
        QCOMPARE(lib->objectName(), QStringLiteral("DeviceLib 2.0.0B20120202 (Qt %1)").arg(qVersion()));
        QString dump;
        QTextStream stream(&dump);
        lib->getLog(stream);
        stream.flush();
        for (const char* line : {"Initting Logger Module...", "Initting Dorv Module...", "Initting Fixture Module..."})
            QCOMPARE(dump.count(QLatin1String(line)), 1);
        QCOMPARE(lib->getLogLevel(), quint16(100));
        QVERIFY(lib->getFixtureDeviceList().isEmpty());
    }

    void scriptsReachSlotsAndProperties()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        QJSEngine engine;
        // Must come before newQObject(): the engine would otherwise take ownership of a parentless
        // object and could delete the shared library when it collects garbage.
        QJSEngine::setObjectOwnership(lib, QJSEngine::CppOwnership);
        engine.globalObject().setProperty("lib", engine.newQObject(lib));
        QCOMPARE(engine.evaluate("lib.devlib_version_string").toString(),
                 QStringLiteral("2.0.0B20120202 (Qt %1)").arg(qVersion()));
        engine.evaluate("lib.devlib_log_level = 300");
        QCOMPARE(lib->getLogLevel(), quint16(300));
        QCOMPARE(engine.evaluate("typeof lib.discoverDorvDevices").toString(), QStringLiteral("function"));
        QCOMPARE(engine.evaluate("typeof lib.setRuloProFirmwareVersion").toString(), QStringLiteral("undefined"));
        lib->setLogLevel(100);
    }

    void liveFramesGoOnlyToPortsThatExist()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        QVERIFY(openPlayer());
        const quint32 uid = m_player;
        lib->setFrameRecording(true);
        const int before = m_driver->count();

        // The player has port 0 but no port 1, and 4242 is no known uid, so the first two frames
        // are refused. With the second argument true the unknown uid is accepted, yet sentFrames()
        // stays empty after all three calls.
        QVERIFY(!lib->setPortDMXBuffer(uid, false, 1, QVector<quint8>(512, 1), false, true, NoDorv));
        QVERIFY(!lib->setPortDMXBuffer(4242, false, 0, QVector<quint8>(512, 1), false, true, NoDorv));
        QVERIFY(lib->setPortDMXBuffer(4242, true, 0, QVector<quint8>(512, 1), false, true, NoDorv));
        QVERIFY(lib->sentFrames().isEmpty());

        // A ramp in steps of 3 that wraps at 256, for example 86 * 3 = 258 gives 2, so a slightly
        // shifted, cut or constant buffer would not compare equal.
        QVector<quint8> frame(512);
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = quint8(i * 3);
        QVERIFY(lib->setPortDMXBuffer(uid, false, 0, frame, false, true, NoDorv));
        QVERIFY(m_driver->waitForCount(before + 1));
        QCOMPARE(m_driver->count(), before + 1);
        QCOMPARE(m_driver->codes().last(), ASYNCCMD::SendZqDMX);
        bool valid = false;
        QCOMPARE(lib->getPortDMXBuffer(uid, 0, valid), frame);
        QVERIFY(valid);
        lib->getPortDMXBuffer(uid, 3, valid);
        QVERIFY(!valid);
        QCOMPARE(lib->sentFrames().size(), 1);
        QCOMPARE(lib->sentFrames().first().buffer, frame);
        lib->setFrameRecording(false);
    }

    void connectAnswersForTheUid()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        // An unknown uid gives -2, whereas connecting the player again, once openPlayer() has
        // connected it, gives 0 like a first connect.
        QCOMPARE(lib->dorvConnect(4242, false), -2);
        QCOMPARE(lib->dorvDisconnect(4242, false), -2);
        QVERIFY(openPlayer());
        const quint32 uid = m_player;
        QCOMPARE(lib->dorvConnect(uid, false), 0);
        QCOMPARE(lib->deviceCategory(uid), int(Device::Category::Dorv));
        QCOMPARE(lib->dorvDeviceInterface(uid), DORV_INTERFACE::UsbPlayer);
    }

    void propertiesRouteByUid()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        const quint32 supply = lib->addNetworkSupply(QStringLiteral("127.0.0.1"), LightStringSerial, 1);
        lib->createProxyDevice(UmbriskSN);
        const quint32 fixture = lib->fixtureModule()->proxyDeviceUIDList().last();
        QSignalSpy values(lib, &DeviceLib2::devicePropertyValue);
        QSignalSpy logs(lib, &DeviceLib2::log);

        // Three requests that cannot be met: a supply not yet discovered, a property the fixture
        // lacks, and an unknown uid. Each is dropped without a value and without a log line.
        lib->getDeviceProperty(supply, QStringLiteral("vexnet_ip"), false); // not discovered
        lib->setDeviceProperty(fixture, QStringLiteral("no_such_property"), 3);
        lib->getDeviceProperty(4242, QStringLiteral("device_uid"), false);
        QCOMPARE(values.size(), 0);
        QCOMPARE(logs.size(), 0);

        QCOMPARE(lib->deviceCategory(fixture), 1); // serialised: its kind, not its category
        QCOMPARE(lib->deviceCategory(4242), 0);
        QVERIFY(lib->isProxyDevice(fixture));
        QVERIFY(!lib->isDiscovered(supply));
        QVERIFY(lib->devicePropertiesList(fixture).contains(QStringLiteral("curve_type")));
        lib->destroyProxyDevice(fixture);
        lib->removeSupply(supply);
        QVERIFY(!lib->getDorvDeviceList().contains(supply));
    }

    void updateBufferPaintsChannels_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("full");
        QTest::addColumn<QList<QRgb>>("colors");
        QTest::addColumn<QVector<quint8>>("expected");
        const QVector<quint8> untouched{1, 2, 3};
        // The range is start up to but not including end, and the buffer is sized end + 1:
        // channels 0 to 5 take the two colours and byte 6 stays 0.
        QTest::newRow("two colours") << 0 << 6 << false << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)}
                                     << QVector<quint8>{255, 0, 0, 0, 0, 255, 0};
        QVector<quint8> universe(512, 0);
        const quint8 painted[] = {20, 30, 10, 20, 30};
        // The component follows the channel number, not the distance from start: channel 4 gives 4
        // % 3 = 1, green 20, then 30, and channel 6 begins again with red 10. One colour fills the
        // whole range.
        for (int c = 4; c <= 8; ++c)
            universe[c] = painted[c - 4];
        QTest::newRow("from channel 4, whole universe") << 4 << 9 << true << QList<QRgb>{qRgb(10, 20, 30)} << universe;
        // With end 0 nothing is painted but the buffer still becomes end + 1 = 1 zero byte, while
        // the two rows after it leave the old contents alone.
        QTest::newRow("end below 1") << 0 << 0 << false << QList<QRgb>{qRgb(9, 9, 9)} << QVector<quint8>{0};
        QTest::newRow("no colours") << 0 << 6 << false << QList<QRgb>{} << untouched;
        QTest::newRow("end past the counter") << 0 << 70000 << false << QList<QRgb>{qRgb(9, 9, 9)} << untouched;
    }

    void updateBufferPaintsChannels()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, full);
        QFETCH(QList<QRgb>, colors);
        QFETCH(QVector<quint8>, expected);
        QVector<quint8> buffer{1, 2, 3};
        DeviceLib2::updateBuffer(buffer, start, end, full, colours(colors));
        QCOMPARE(buffer, expected);
    }

    void proxiesByProductType()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        const quint32 supply = lib->addNetworkSupply(QStringLiteral("127.0.0.1"), LightStringSerial, 1);
        QSignalSpy logs(lib, &DeviceLib2::log);
        QSignalSpy created(lib, &DeviceLib2::createdFixtureDevice);
        const int fixturesBefore = lib->fixtureModule()->deviceUIDList().size();

        lib->createProxyDevice(0x18); // neither a fixture nor a supply
        QCOMPARE(lib->fixtureModule()->deviceUIDList().size(), fixturesBefore);
        QCOMPARE(logs.size(), 0);

        // The supply exists but the port does not, so the proxy is still made, only detached: it
        // reports NoDorv as its supply and 255 as its port index.
        lib->createProxyDevice(UmbriskSN, supply, 9); // the supply has no port 9
        QCOMPARE(logLines(logs, 200), QStringList(QStringLiteral("Creating an orphan fixture.")));
        QCOMPARE(created.size(), 1);
        const quint32 uid = created.first().at(1).toUInt();
        QCOMPARE(created.first().at(0).toUInt(), NoDorv);
        FixtureDevice* proxy = lib->fixtureModule()->getFixtureDeviceByUID(uid);
        QCOMPARE(proxy->dorvUID(), NoDorv);
        QCOMPARE(proxy->portIndex(), quint8(255));
        QCOMPARE(lib->getFixtureUIDforSN(UmbriskSN), NoDorv); // proxies are not looked up

        lib->destroyFixture(4242);
        QCOMPARE(logLines(logs, 600), QStringList(QStringLiteral("destroyFixture - invalid UID[4242]")));
        lib->destroyProxyDevice(uid);
        lib->removeSupply(supply);
    }

    void blindWritesToAnOrphanResetOnce()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        lib->createProxyDevice(UmbriskSN);
        const quint32 orphan = lib->fixtureModule()->proxyDeviceUIDList().last();
        lib->setDeviceProperty(orphan, QStringLiteral("curve_type"), 1);
        // The timer is found by type among the library's direct children, once the first write has
        // been made. A second Timer placed directly under the library could be picked up instead.
        auto* timer = lib->findChild<ZqCommonUtils::Timer*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(timer);
        QSignalSpy resets(timer, &ZqCommonUtils::Timer::timeout);
        // Each write restarts a 100 ms wait. Writes at 0, 50 and 100 ms put the timeout at 200:
        // advancing 99 reaches 199 with no reset, and 1 more brings it. Without the restart the
        // first write would have led to a reset at 100.
        m_timers.advance(50);
        lib->setDeviceProperty(orphan, QStringLiteral("curve_type"), 2);
        m_timers.advance(50);
        lib->setDeviceProperty(orphan, QStringLiteral("curve_type"), 3);
        m_timers.advance(99);
        QCOMPARE(resets.size(), 0);
        m_timers.advance(1);
        QCOMPARE(resets.size(), 1);
        QVERIFY(!timer->isActive());
        m_timers.advance(500);
        QCOMPARE(resets.size(), 1);
        lib->destroyProxyDevice(orphan);
    }

    void fileTransferObjectOfAnEthernetSupply()
    {
        DeviceLib2* lib = DeviceLib2::instance();
        const quint32 supply = lib->addNetworkSupply(QStringLiteral("127.0.0.1"), LightStringSerial, 1);
        auto* made = qobject_cast<TFTP2Object*>(lib->getFileTransferObject(supply));
        QVERIFY(made);
        QCOMPARE(made->address(), QStringLiteral("127.0.0.1"));
        QCOMPARE(made->uid(), supply);
        QCOMPARE(lib->getFileTransferObject(supply), made);

        // An address alone is not enough: this supply is added the same way but carries a
        // fixture's serial number, and it gets no transfer object.
        const quint32 other = lib->addNetworkSupply(QStringLiteral("127.0.0.2"), FixtureSerial, 1);
        QCOMPARE(lib->getFileTransferObject(other), nullptr);
        QCOMPARE(lib->getFileTransferObject(4242), nullptr);
        QVERIFY(openPlayer());
        QCOMPARE(lib->getFileTransferObject(m_player), nullptr);

        // A stand-in wins while it is set, and only while it lives.
        {
            // The fake dies at the closing brace while still registered, so the library has to
            // notice the destruction. The lookup then falls back to the object made earlier, not
            // to a new one.
            FakeFileTransfer fake(supply);
            lib->setFileTransferObject(supply, &fake);
            QCOMPARE(lib->getFileTransferObject(supply), &fake);
        }
        QCOMPARE(lib->getFileTransferObject(supply), made);
        lib->removeSupply(supply);
        lib->removeSupply(other);
    }
};

LP_TEST_MAIN(TestDeviceLib2)
#include "tst_devicelib2.moc"
