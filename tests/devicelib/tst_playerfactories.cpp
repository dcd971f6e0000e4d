/*
 * Feeds discovery answers straight into a player factory and checks what it creates, lists,
 * signals and logs. Each test builds its own rig around one factory, whose driver maker hands out
 * recording drivers and notes them, so a test can find the driver behind a player and emit that
 * driver's answers by hand. Players are made by calling the factory's handler for a found device.
 * Discovery passes run the factory's own discovery driver over a bus and a port list that stay
 * empty, so they show what a pass does to players already known.
 */
#include "devicelib/brxfactory.h"
#include "devicelib/os3factory.h"
#include "devicelib/playerdevice.h"
#include "support/fakeserialportlister.h"
#include "support/recordingdriver.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include <QSignalSpy>

#include <memory>

using namespace ZqDeviceLib;

namespace {

enum class Kind { Os3, Brx };

// A factory whose players get recording drivers. The real discovery driver
// looks at an empty bus and an empty list of serial ports.
struct FactoryRig
{
    // The maker installed here captures this rig by pointer, so a rig must stay where it was built
    // and outlive its factory's use of the maker.
    explicit FactoryRig(Kind kind)
    {
        if (kind == Kind::Os3)
            factory = std::make_unique<Os3Factory>();
        else
            factory = std::make_unique<BrxFactory>();
        factory->setDriverMaker([this](quint64 sn, QObject* creator) {
            // The script is set before the driver is returned, so it is in place before the player
            // can queue a frame. The three lists grow together: the same index in each describes
            // the same driver.
            auto* driver = new RecordingDriver;
            driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
            drivers.append(driver);
            serials.append(sn);
            creators.append(creator);
            return driver;
        });
    }

    // Stands in for the answer of a discovery driver and returns the factory's player for that
    // serial, or null if it made none. The default firmware 0x00010200 reads as 1.2.0: high word
    // 1, then byte 2, then byte 0.
    PlayerDevice* found(quint64 sn, quint64 fw = 0x00010200)
    {
        factory->handleDiscoveredDevice(sn, fw, QStringLiteral("driver 1.2"));
        return factory->deviceBySerialNumber(sn);
    }

    void connectPlayer(PlayerDevice* player, RecordingDriver* driver)
    {
        // The recording driver does not answer by itself. The test waits until the connect command
        // has reached it, then reports the link as up in its place.
        player->usbConnect(false);
        QVERIFY(driver->waitForCount(1));
        // No event loop runs between this emit and the check below, so the player must take the
        // value in during the emit.
        emit driver->devicePropertyValue(player->uid(), QStringLiteral("usb_connected"), true);
        QVERIFY(player->connected());
    }

    // Runs a discovery pass to its end: the discovery driver has answered
    // all it will.
    void discover()
    {
        factory->discoverDevices();
        // The empty call queues behind the work already posted to the discovery driver and blocks
        // until that driver's thread gets to it. It would deadlock if the driver lived in the
        // calling thread.
        QMetaObject::invokeMethod(factory->discoveryDriver(), [] {}, Qt::BlockingQueuedConnection);
        // What the driver emitted from its own thread is waiting in this thread's event queue;
        // without this call the factory would not have seen it yet.
        QCoreApplication::processEvents();
    }

    std::unique_ptr<PlayerFactory> factory;
    QList<RecordingDriver*> drivers; // owned by their players
    QList<quint64> serials;
    QList<QObject*> creators;
};

// Picks the texts of one priority in the order they were logged. In the log signal argument 0 is
// the priority and argument 3 the text.
QStringList logTexts(const QSignalSpy& spy, int priority)
{
    QStringList texts;
    for (const QList<QVariant>& call : spy) {
        if (call.at(0).toInt() == priority)
            texts.append(call.at(3).toString());
    }
    return texts;
}

} // namespace

// Lets the enum travel in a QVariant, which the "kind" columns and QFETCH need.
Q_DECLARE_METATYPE(Kind)

// The player factories: one supply per player found, re-found players
// reported, proxies without a driver, nothing ever removed.
class TestPlayerFactories : public QObject
{
    Q_OBJECT

    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;

private slots:
    // Installed once for the whole run. No test adds a port or plugs anything into the bus, so a
    // pass has nothing to find.
    void initTestCase() { m_ports.install(); }

    void kinds_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<int>("factoryType");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<int>("ports");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<bool>("playerNamesDriver");
        QTest::newRow("third-generation player") << Kind::Os3 << "Os3Factory" << 2 << "Ostrel3" << 2 << "Os3" << true;
        QTest::newRow("USB show player") << Kind::Brx << "BrxFactory" << 4 << "Brisel" << 1 << "Brx" << false;
    }
    void kinds()
    {
        QFETCH(Kind, kind);
        QFETCH(int, ports);
        QFETCH(QString, shortName);
        FactoryRig rig(kind);
        QTEST(rig.factory->objectName(), "objectName");
        QTEST(int(rig.factory->rtti()), "factoryType");

        // Both listeners must be in place before the player is found, since creation is announced
        // from within that call.
        QSignalSpy log(rig.factory.get(), &DeviceFactory::log);
        QList<int> portsWhenCreated;
        // The port count is read inside the signal. Read afterwards it would give the final number
        // and hide the order of creation.
        connect(rig.factory.get(), &DeviceFactory::createdDorvDevice, this, [&](quint32 uid) {
            portsWhenCreated.append(rig.factory->getDorvDevice(uid)->portCount());
        });
        // The upper half of the 32-bit serial is the product type: 0xFD220042 gives 0xFD22, with
        // either factory. Firmware 0x00010035 gives 1.0.53, as 0x35 is 53.
        PlayerDevice* player = rig.found(0xFD220042, 0x00010035);
        QVERIFY(player);
        QTEST(player->name(), "deviceName");
        QCOMPARE(player->serialNumber(), quint64(0xFD220042));
        QCOMPARE(player->productType(), quint32(0xFD22));
        QCOMPARE(player->firmwareVersionString(), QStringLiteral("1.0.53"));
        QCOMPARE(player->driverVersionString(), QStringLiteral("driver 1.2"));
        QVERIFY(player->isDiscovered());
        QCOMPARE(player->portCount(), quint8(ports));
        // Listeners hear of the player before it has ports.
        QCOMPARE(portsWhenCreated, QList<int>{0});
        QCOMPARE(rig.serials, QList<quint64>{0xFD220042});
        // The third-generation player is itself the creator passed to the driver maker; for the
        // USB show player it is some other object.
        QCOMPARE(rig.creators.first() == player, QTest::currentDataTag() == QByteArray("third-generation player"));
        QCOMPARE(player->driverThread(), rig.drivers.first());
        QCOMPARE(rig.factory->discoveredDeviceList(), QList<quint32>{player->uid()});
        QCOMPARE(rig.factory->currentlyDiscoveredList(), QList<quint32>{player->uid()});
        // Comparing whole lists also proves that there was exactly one line of each priority.
        // Serials are logged as 16 hex digits, padded with zeros.
        QCOMPARE(logTexts(log, 300), QStringList{shortName + " response from SN[00000000FD220042]."});
        QCOMPARE(logTexts(log, 500),
                 QStringList{QStringLiteral("New %1 Dorv UID[%2] SN[00000000FD220042].").arg(shortName).arg(player->uid())});
    }

    void serialAnsweredTwiceMakesOneDevice()
    {
        FactoryRig rig(Kind::Brx);
        QSignalSpy created(rig.factory.get(), &DeviceFactory::createdDorvDevice);
        QSignalSpy exists(rig.factory.get(), &DorvFactory::alreadyExists);
        PlayerDevice* player = rig.found(0x9A0B0C0D, 0x00010200);
        // The second answer claims firmware 2.0.0, so the version check at the end can tell
        // whether the known player was overwritten.
        rig.found(0x9A0B0C0D, 0x00020000);
        QCOMPARE(created.size(), 1);
        QCOMPARE(exists.size(), 1);
        QCOMPARE(exists.first().at(0).toUInt(), player->uid());
        QCOMPARE(exists.first().at(2).toString(), QStringLiteral("Brisel"));
        QCOMPARE(rig.drivers.size(), 1);
        // This list gets one entry per answer in the current pass, so the same player stands in it
        // twice, while the list of discovered devices holds it once.
        QCOMPARE(rig.factory->currentlyDiscoveredList(), (QList<quint32>{player->uid(), player->uid()}));
        QCOMPARE(rig.factory->discoveredDeviceList(), QList<quint32>{player->uid()});
        // A re-found player keeps what it had.
        QCOMPARE(player->firmwareVersionString(), QStringLiteral("1.2.0"));
    }

    void serialThatMeansNoneMakesNothing_data()
    {
        QTest::addColumn<quint64>("sn");
        QTest::newRow("zero") << quint64(0);
        QTest::newRow("all ones") << ~quint64(0);
        // The upper word is zero here, so a test for all 64 bits set would miss it. The factory
        // has to look at the low 32 bits as well.
        QTest::newRow("low word all ones") << quint64(0xFFFFFFFFull);
    }
    void serialThatMeansNoneMakesNothing()
    {
        QFETCH(quint64, sn);
        FactoryRig rig(Kind::Os3);
        QSignalSpy created(rig.factory.get(), &DeviceFactory::createdDorvDevice);
        QSignalSpy log(rig.factory.get(), &DeviceFactory::log);
        // A refused serial leaves no player, signal or driver behind, just one log line of
        // priority 700.
        QVERIFY(!rig.found(sn));
        QCOMPARE(created.size(), 0);
        QVERIFY(rig.drivers.isEmpty());
        QVERIFY(rig.factory->discoveredDeviceList().isEmpty());
        QCOMPARE(logTexts(log, 700).size(), 1);
    }

    void passThatFindsNothing()
    {
        FactoryRig rig(Kind::Os3);
        PlayerDevice* first = rig.found(0xFD220001);
        PlayerDevice* second = rig.found(0xFD220002);
        // The spies start after both players exist, so what they count comes from the pass alone.
        QSignalSpy created(rig.factory.get(), &DeviceFactory::createdDorvDevice);
        QSignalSpy exists(rig.factory.get(), &DorvFactory::alreadyExists);
        QSignalSpy log(rig.factory.get(), &DeviceFactory::log);
        rig.discover();
        QVERIFY(!first->isDiscovered());
        QVERIFY(!second->isDiscovered());
        QVERIFY(rig.factory->currentlyDiscoveredList().isEmpty());
        // A pass clears the players' discovered state and the current list, but the players
        // themselves stay known to the factory.
        QCOMPARE(rig.factory->discoveredDeviceList().size(), 2);
        QCOMPARE(created.size(), 0);
        QCOMPARE(exists.size(), 0);
        QCOMPARE(logTexts(log, 500), QStringList{"Discovering Ostrel3 devices."});

        // Found again in a later pass.
        rig.found(0xFD220002);
        QVERIFY(second->isDiscovered());
        // One entry, not two: the pass emptied the list, so the answer from before it no longer
        // counts.
        QCOMPARE(rig.factory->currentlyDiscoveredList(), QList<quint32>{second->uid()});
    }

    // A pass closes the third-generation player's link; the USB show player
    // keeps its.
    void passClosesOnlyTheThirdGenerationLink_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("disconnects");
        QTest::newRow("third-generation player") << Kind::Os3 << true;
        QTest::newRow("USB show player") << Kind::Brx << false;
    }
    void passClosesOnlyTheThirdGenerationLink()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, disconnects);
        FactoryRig rig(kind);
        PlayerDevice* player = rig.found(0xFD220001);
        // The link has to be up first, otherwise there would be nothing for the pass to close. The
        // connect is command 1, so a disconnect would be command 2.
        rig.connectPlayer(player, rig.drivers.first());
        rig.discover();
        QVERIFY(!player->isDiscovered());
        if (disconnects) {
            QVERIFY(rig.drivers.first()->waitForCount(2));
            QCOMPARE(rig.drivers.first()->codes().last(), ASYNCCMD::UsbDisconnect);
        } else {
            // There is no command to wait for in this case. The driver is given time to settle
            // first, so a late disconnect would still be counted.
            rig.drivers.first()->settle();
            QCOMPARE(rig.drivers.first()->count(), 1);
            QVERIFY(player->deviceQueue().isEmpty());
        }
    }

    void proxy()
    {
        FactoryRig rig(Kind::Os3);
        QSignalSpy log(rig.factory.get(), &DeviceFactory::log);
        QSignalSpy created(rig.factory.get(), &DeviceFactory::createdDorvDevice);
        // A proxy is made from a product type alone. Its serial is that type followed by 0xFFFF,
        // so 0xFD22 becomes 0xFD22FFFF, and the player can be looked up by it.
        rig.factory->createProxyDevice(QVariant(0xFD22u));
        QCOMPARE(rig.factory->proxyDeviceList().size(), 1);
        const quint32 uid = rig.factory->proxyDeviceList().first();
        QVERIFY(rig.factory->discoveredDeviceList().isEmpty());
        auto* proxy = qobject_cast<PlayerDevice*>(rig.factory->getDorvDevice(uid));
        QVERIFY(proxy);
        QCOMPARE(created.size(), 1);
        QCOMPARE(proxy->name(), QStringLiteral("Ostrel3"));
        QCOMPARE(proxy->portCount(), quint8(2));
        QVERIFY(proxy->isDiscovered());
        QVERIFY(!proxy->isProxy());
        QVERIFY(!proxy->driverThread());
        QCOMPARE(logTexts(log, 500),
                 QStringList{QStringLiteral("New Os3 Dorv UID[%1] SN[00000000FD22FFFF].").arg(uid)});
        QCOMPARE(rig.factory->deviceBySerialNumber(0x00000000FD22FFFFull), proxy);

        // With no driver to carry out a command, a connect request must leave the queue empty; a
        // command left there would never finish.
        proxy->usbConnect(false);
        QVERIFY(proxy->deviceQueue().isEmpty());
        rig.discover();
        // A pass treats a proxy like the found players and clears its discovered state.
        QVERIFY(!proxy->isDiscovered());
        QVERIFY(rig.drivers.isEmpty());
    }

    // Newest firmware known: every player is checked against it, new ones
    // as they are made.
    void latestFirmwareReachesEveryPlayer()
    {
        FactoryRig rig(Kind::Os3);
        PlayerDevice* old = rig.found(0xFD220001, 0x00010035);
        // Set between the two players, so the first is checked by this call and the second when it
        // is made. The first has 1.0.53 and fails against 1.0.54; the second has 0x36, which is
        // 54, and passes.
        rig.factory->setLatestFirmwareVerison(1, 0, 54);
        QVERIFY(!old->getHasLatestFirmware());
        PlayerDevice* current = rig.found(0xFD220002, 0x00010036);
        QVERIFY(current->property("has_latest_firmware").toBool());
        // Lowering the known version to 1.0.53 makes the older player current again, so an earlier
        // verdict is not kept.
        rig.factory->setLatestFirmwareVerison(1, 0, 53);
        QVERIFY(old->property("has_latest_firmware").toBool());
    }

    // A driver's fault reaches the factory's relay and closes the player.
    void driverFaultIsRelayed()
    {
        FactoryRig rig(Kind::Brx);
        PlayerDevice* player = rig.found(0x9A0B0C0D);
        rig.connectPlayer(player, rig.drivers.first());
        QSignalSpy faults(rig.factory.get(), &PlayerFactory::dorvDeviceFault);
        // The fault is expected at the factory as soon as the emit returns; the disconnect takes
        // longer, as it goes through the player's queue to the driver.
        emit rig.drivers.first()->dorvDeviceFault(player->uid(), 1);
        QCOMPARE(faults.size(), 1);
        QVERIFY(!player->isDiscovered());
        QVERIFY(rig.drivers.first()->waitForCount(2));
        QCOMPARE(rig.drivers.first()->codes().last(), ASYNCCMD::UsbDisconnect);
        // The recording driver is told to end the disconnect command, after which nothing may be
        // left in the queue.
        emit rig.drivers.first()->endLastCommand(int(player->uid()));
        QVERIFY(player->deviceQueue().isEmpty());
    }
};

LP_TEST_MAIN(TestPlayerFactories)
#include "tst_playerfactories.moc"
