/*
 * Runs the supply module against recording doubles and checks what it passes on in each direction.
 * Each test but the data tables builds a ModuleRig, announces players to the two factories as if
 * discovery had found them, calls the module by uid, and then looks at the player's queues, at the
 * commands its recording driver received, and at what the facade logged or was told. Drivers are
 * found through the rig's hash by serial number, so a player has to be announced before its driver
 * can be looked up. Commands reach the drivers with a delay, so tests wait for a count, or settle
 * a driver before claiming that nothing came.
 */
#include "devicelib/brxfactory.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/os3factory.h"
#include "devicelib/port.h"
#include "devicelib/playerdevice.h"
#include "support/fakeserialportlister.h"
#include "support/recordingdriver.h"
#include "support/recordingfacade.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QPointer>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace ZqDeviceLib;

namespace {

// The upper 16 bits are the product type: 0xFD220001 >> 16 is 0xFD22, the code createProxyDevice()
// accepts for a third-generation player.
constexpr quint64 Os3Serial = 0xFD220001;
constexpr quint64 BrxSerial = 0x9A0B0C0D;
constexpr quint64 HybridSerial = 0x89000001; // a supply that is itself a pixel string

// Passed to both factories as their driver maker. The factory gets the new driver, and the hash
// keeps a plain pointer to the same object so that tests can inspect it.
RecordingDriver* newDriver(QHash<quint64, RecordingDriver*>& drivers, quint64 sn)
{
    auto* driver = new RecordingDriver;
    driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
    // Fixture programming steps end as soon as they are sent.
    for (ASYNCCMD code : {ASYNCCMD::AdvancedModeEntry, ASYNCCMD::FixturePropertySet, ASYNCCMD::AdvancedModeReset})
        driver->script(code, RecordingDriver::Action::ReplyPort);
    // A second driver for the same serial number replaces the first entry, so the hash leads to
    // the latest one.
    drivers.insert(sn, driver);
    return driver;
}

// The module under a recording facade; its players get recording drivers,
// its discovery drivers look at an empty bus and no serial ports.
struct ModuleRig
{
    // The makers write into this rig's own hash through the captured this. They have to be set
    // before os3() or brx() announces a player, or that player's driver would not be found in the
    // hash.
    ModuleRig()
    {
        module = new DorvModule(&facade);
        module->os3Factory()->setDriverMaker([this](quint64 sn, QObject*) { return newDriver(drivers, sn); });
        module->brxFactory()->setDriverMaker([this](quint64 sn, QObject*) { return newDriver(drivers, sn); });
    }

    // Announces a player the way discovery would, then fetches it from the factory, because
    // nothing is taken from the announcement itself. The default firmware 0x00010035 reads as
    // 1.0.53, since 0x35 is 53; latestFirmware() relies on that.
    PlayerDevice* os3(quint64 sn = Os3Serial, quint64 fw = 0x00010035)
    {
        module->os3Factory()->handleDiscoveredDevice(sn, fw, QString());
        return module->os3Factory()->deviceBySerialNumber(sn);
    }

    PlayerDevice* brx(quint64 sn = BrxSerial)
    {
        module->brxFactory()->handleDiscoveredDevice(sn, 0x00010200, QString());
        return module->brxFactory()->deviceBySerialNumber(sn);
    }

    // Brings a player to the connected state. The module queues the connect command, the driver
    // records it, and the test then plays the device's answer by emitting usb_connected. The
    // player must come from this rig, as its driver is looked up by serial number. A failed check
    // returns from this helper only, not from the calling test.
    void open(PlayerDevice* player)
    {
        RecordingDriver* driver = drivers.value(player->serialNumber());
        // Taken before the request, so the wait below is for this connect and not for an earlier
        // command.
        const int before = driver->count();
        QCOMPARE(module->dorvConnect(player->uid(), false), 0);
        QVERIFY(driver->waitForCount(before + 1));
        emit driver->devicePropertyValue(player->uid(), QStringLiteral("usb_connected"), true);
        QVERIFY(player->connected());
    }

    // Counts lines that have both the level 600 and the module's own prefix, adding each match as
    // 1. Lines logged at that level by a factory carry another prefix and are left out.
    int moduleWarnings() const
    {
        int n = 0;
        for (const auto& line : facade.logs)
            n += line.first == 600 && line.second.startsWith(QLatin1String("DorvModule: "));
        return n;
    }

    // The fixture writes each player's driver ran: serial number per write.
    QList<quint64> writesOf(quint64 playerSerial) const
    {
        // Kept in order of arrival with repeats, so a test can tell one write from two. The driver
        // has to exist, since the looked-up pointer is used unchecked.
        QList<quint64> serials;
        for (const RecordingDriver::Received& r : drivers.value(playerSerial)->received()) {
            if (r.code == ASYNCCMD::FixturePropertySet)
                serials.append(r.arguments.at(8).toULongLong());
        }
        return serials;
    }

    RecordingFacade facade;
    DorvModule* module; // the facade's child
    // Keyed by serial number; value() gives null for one that was never announced.
    QHash<quint64, RecordingDriver*> drivers; // owned by their players
};

using Request = std::function<void(DorvModule&, quint32)>;

} // namespace

// Lets the data table carry a Request in a QVariant, which addColumn and QFETCH need. The macro
// specialises a global Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

// The supply module: lookups by uid, forwarding to supplies and ports, the
// blind work over every supply, and the reports it relays to the facade.
class TestDorvModule : public QObject
{
    Q_OBJECT

    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;

private slots:
    // QtTest calls this once before the first test, so the fake lister is in place for every rig.
    void initTestCase() { m_ports.install(); }

    void buildsItsFactoriesAndRelays()
    {
        ModuleRig rig;
        QCOMPARE(rig.module->objectName(), QStringLiteral("DorvModule"));
        QStringList own;
        for (const auto& line : rig.facade.logs) {
            // The prefix is 12 characters long with its colon and space, so mid(12) leaves the
            // bare message.
            if (line.second.startsWith(QLatin1String("DorvModule: ")))
                own.append(line.second.mid(12));
        }
        QCOMPARE(own, (QStringList{"Creating Os3 factory...", "Creating Brx factory...", "Ready."}));
        // The factory's own line arrives at the same facade, so the module relays log output from
        // below as well as its own.
        QVERIFY(rig.facade.logTexts(500).contains("Os3Factory: Creating Os3 thread..."));

        // A spy records only from its construction on, so both stand before the player is
        // announced.
        QSignalSpy created(&rig.facade, &RecordingFacade::createdDorvDevice);
        QSignalSpy busy(&rig.facade, &RecordingFacade::dorvBusy);
        PlayerDevice* player = rig.brx();
        QCOMPARE(created.size(), 1);
        QCOMPARE(created.first().at(0).toUInt(), player->uid());
        rig.open(player);
        QVERIFY(!busy.isEmpty());
        QCOMPARE(busy.first().at(0).toUInt(), player->uid());
        // The value began as the driver signal emitted in open() and came up through player and
        // module. A list of exactly one shows that it was relayed once.
        QCOMPARE(rig.facade.values(player->uid(), "usb_connected"), QList<QVariant>{true});

        // A fixture assigned on a port reaches the facade's handler.
        rig.module->handleAssignFixtureToPort(FixtureDevice::FixtureType(0), player->uid(), 0, 77, "Strip");
        QCOMPARE(rig.facade.assigned.size(), 1);
        QCOMPARE(std::get<2>(rig.facade.assigned.first()), quint32(77));
        QCOMPARE(rig.module->fixtureUIDList(player->uid()), QList<quint32>{77});
        QCOMPARE(rig.module->fixtureUIDListByPort(player->uid(), 0), QList<quint32>{77});
    }

    void lists()
    {
        ModuleRig rig;
        const quint32 os3 = rig.os3()->uid();
        const quint32 brx = rig.brx()->uid();
        rig.module->createProxyDevice(0xFD22, 0, 0);
        const quint32 os3Proxy = rig.module->os3Factory()->proxyDeviceList().first();
        rig.module->brxFactory()->createProxyDevice(QVariant());
        const quint32 brxProxy = rig.module->brxFactory()->proxyDeviceList().first();
        // Brx players come before Os3 players although the Os3 one was announced first, and
        // proxies follow the real players in the same order. Callers that index into the list
        // depend on this.
        QCOMPARE(rig.module->deviceUIDList(), (QList<quint32>{brx, os3, brxProxy, os3Proxy}));
        QCOMPARE(rig.module->currentlyAvailableDeviceUIDList(), (QList<quint32>{brx, os3}));
        QCOMPARE(rig.module->proxyDeviceUIDList(), (QList<quint32>{brxProxy, os3Proxy}));
        QVERIFY(rig.module->isProxyDevice(rig.module->getDorvDeviceByUID(os3Proxy)));
        QVERIFY(!rig.module->isProxyDevice(rig.module->getDorvDeviceByUID(os3)));
        QVERIFY(!rig.module->getDorvDeviceByUID(9999));
        QVERIFY(!rig.module->getDorvDeviceBySN(Os3Serial));
        // A third-generation player has ports 0 and 1; the other player has no port 1.
        QVERIFY(rig.module->portValid(os3, 1));
        QVERIFY(!rig.module->portValid(brx, 1));
        QVERIFY(rig.module->devicePropertiesList(brx).contains("usb_got_active_effect"));
        // An unknown uid gives an empty list, so callers need no check of their own first.
        QVERIFY(rig.module->devicePropertiesList(9999).isEmpty());

        // A proxy lists the fixtures made for it, not those of its ports.
        rig.module->handleCreatedFixtureDevice(os3Proxy, 5, Device::Category::Fixture, "Wash");
        QCOMPARE(rig.module->fixtureUIDList(os3Proxy), QList<quint32>{5});
    }

    void createProxyDevice_data()
    {
        QTest::addColumn<quint32>("productType");
        QTest::addColumn<int>("proxies");
        // Of these codes only 0xFD22 makes a proxy. The neighbour 0xFD23 guards against a range
        // test or a masked comparison.
        QTest::newRow("third-generation player") << quint32(0xFD22) << 1;
        QTest::newRow("USB DMX interface") << quint32(0x454E) << 0;
        QTest::newRow("next code") << quint32(0xFD23) << 0;
        QTest::newRow("zero") << quint32(0) << 0;
    }
    void createProxyDevice()
    {
        QFETCH(quint32, productType);
        ModuleRig rig;
        rig.module->createProxyDevice(productType, 3, 1);
        // QTEST fetches the expected column by the type of its first argument, so the size is cast
        // to the int the column was declared with.
        QTEST(int(rig.module->proxyDeviceUIDList().size()), "proxies");
        QVERIFY(rig.module->brxFactory()->proxyDeviceList().isEmpty());
    }

    void latestFirmware_data()
    {
        QTest::addColumn<QString>("appName");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("named") << "Ostrel3 Firmware" << true;
        QTest::newRow("lower case") << "ostrel3 firmware" << false;
        QTest::newRow("other player") << "Brisel" << false;
    }
    void latestFirmware()
    {
        QFETCH(QString, appName);
        QFETCH(bool, reaches);
        ModuleRig rig;
        PlayerDevice* player = rig.os3(Os3Serial, 0x00010035);
        QVERIFY(player->getHasLatestFirmware());
        // The player runs 1.0.53. Announcing 1.0.54 under the matching name turns its property
        // false, while a name that differs even in case leaves it true. Announcing 1.0.53
        // afterwards makes the player current again, so the comparison is redone on each call.
        rig.module->setLatestFirmwareVerison(appName, 1, 0, 54);
        QCOMPARE(player->property("has_latest_firmware").toBool(), !reaches);
        rig.module->setLatestFirmwareVerison(appName, 1, 0, 53);
        QVERIFY(player->property("has_latest_firmware").toBool());
    }

    void connectByUid()
    {
        ModuleRig rig;
        PlayerDevice* os3 = rig.os3();
        PlayerDevice* brx = rig.brx();
        // No player has uid 9999. Connect and disconnect report that as -2, the programming call
        // as false.
        QCOMPARE(rig.module->dorvConnect(9999, false), -2);
        QCOMPARE(rig.module->dorvDisconnect(9999, true), -2);
        QVERIFY(!rig.module->dorv60DvProgram(9999, 0, {1, 2, 3, 4, 5, 6, 7}));
        QVERIFY(os3->deviceQueue().isEmpty());
        QVERIFY(brx->deviceQueue().isEmpty());
        // The zero count means something only once both drivers have settled; read at once, it
        // would also pass with a command still on its way.
        rig.drivers.value(Os3Serial)->settle();
        rig.drivers.value(BrxSerial)->settle();
        QCOMPARE(rig.drivers.value(Os3Serial)->count() + rig.drivers.value(BrxSerial)->count(), 0);
        // Unlike open(), nothing answers this connect, so the command is still in the player's
        // queue.
        QCOMPARE(rig.module->dorvConnect(os3->uid(), false), 0);
        QCOMPARE(os3->deviceQueue().size(), 1);
    }

    void faultLeavesTheKnownList()
    {
        ModuleRig rig;
        PlayerDevice* os3 = rig.os3();
        PlayerDevice* brx = rig.brx();
        QSignalSpy faults(rig.module, &DorvModule::dorvDeviceFault);
        // The test emits the driver's signal itself, in place of a failing device. The player then
        // leaves the available list but stays in the full one, so its uid can still be resolved.
        emit rig.drivers.value(BrxSerial)->dorvDeviceFault(brx->uid(), 1);
        QCOMPARE(faults.size(), 1);
        QCOMPARE(faults.first().at(0).toUInt(), brx->uid());
        QCOMPARE(rig.module->currentlyAvailableDeviceUIDList(), QList<quint32>{os3->uid()});
        QCOMPARE(rig.module->deviceUIDList(), (QList<quint32>{brx->uid(), os3->uid()}));
    }

    // Scripts reach these with any uid: nothing happens but a warning.
    void refusedRequestsWarn_data()
    {
        QTest::addColumn<Request>("request");
        QTest::addColumn<bool>("knownOs3");
        // The rows' lambdas run after this function has returned, so the objects they point at
        // must be static. Statics also need no capture.
        static QBuffer file;
        static QObject object;
        // QTest takes a row's values in column order, so the request is streamed before the flag
        // although the parameters come the other way round.
        const auto row = [](const char* name, bool os3, Request r) { QTest::newRow(name) << r << os3; };
        row("resetDevice, unknown uid", false, [](DorvModule& m, quint32 uid) { m.resetDevice(int(uid)); });
        row("clearQueue, unknown uid", false, [](DorvModule& m, quint32 uid) { m.clearQueue(int(uid)); });
        row("getFileList, unknown uid", false, [](DorvModule& m, quint32 uid) { m.getFileList(uid); });
        // Here the uid is known and the refusal depends on the kind of player.
        row("getFileList, third-generation player", true, [](DorvModule& m, quint32 uid) { m.getFileList(uid); });
        row("writeFile, third-generation player", true,
            [](DorvModule& m, quint32 uid) { m.writeFile(uid, &file, "SHOW.SHO"); });
        row("getQObject, unknown uid", false, [](DorvModule& m, quint32 uid) { m.getQObject(uid, "fx", &object); });
        row("setActiveEffect, third-generation player", true,
            [](DorvModule& m, quint32 uid) { m.setActiveEffect(uid, "Rainbow"); });
        row("abortFileTransfer, unknown uid", false, [](DorvModule& m, quint32 uid) { m.abortFileTransfer(uid); });
    }
    void refusedRequestsWarn()
    {
        QFETCH(Request, request);
        QFETCH(bool, knownOs3);
        ModuleRig rig;
        // An open player is present for the unknown uid rows too, so a request sent to the wrong
        // player would show in its queues or its driver.
        PlayerDevice* os3 = rig.os3();
        rig.open(os3);
        // Read after open(), so the connect command is not taken for part of the request.
        const int sent = rig.drivers.value(Os3Serial)->count();
        request(*rig.module, knownOs3 ? os3->uid() : 4242);
        QCOMPARE(rig.moduleWarnings(), 1);
        QVERIFY(os3->deviceQueue().isEmpty());
        QVERIFY(os3->portQueue(0).isEmpty());
        rig.drivers.value(Os3Serial)->settle();
        QCOMPARE(rig.drivers.value(Os3Serial)->count(), sent);
    }

    void fileWorkReachesTheUsbShowPlayer()
    {
        ModuleRig rig;
        PlayerDevice* player = rig.brx();
        rig.open(player);
        QBuffer source;
        rig.module->writeFile(player->uid(), &source, "PARTY.SHO");
        rig.module->getFileList(player->uid());
        // Both requests are held in the device queue in the order they were made: the write is at
        // the head and the file listing waits behind it.
        QCOMPARE(player->deviceQueue().size(), 2);
        QCOMPARE(player->deviceQueue().first()->command(), ASYNCCMD::UsbWriteFile);
        QCOMPARE(player->deviceQueue().first()->arguments().at(5), QVariant(false));
        QCOMPARE(rig.moduleWarnings(), 0);
    }

    void setPortDMXBuffer_data()
    {
        QTest::addColumn<bool>("allPorts");
        QTest::addColumn<int>("portIndex");
        QTest::addColumn<QList<bool>>("touched"); // ports 0 and 1
        // Index 9 is no port of this player. The row passes only if the index is ignored when all
        // ports are meant.
        QTest::newRow("all ports") << true << 9 << QList<bool>{true, true};
        QTest::newRow("port 1") << false << 1 << QList<bool>{false, true};
        QTest::newRow("missing port") << false << 2 << QList<bool>{false, false};
    }
    void setPortDMXBuffer()
    {
        QFETCH(bool, allPorts);
        QFETCH(int, portIndex);
        QFETCH(QList<bool>, touched);
        ModuleRig rig;
        PlayerDevice* player = rig.os3();
        const QVector<quint8> frame(512, 9);
        rig.module->setPortDMXBuffer(player->uid(), allPorts, quint8(portIndex), frame, false, false, 0);
        // The buffer is read back per port and compared as a whole, so an untouched port only has
        // to differ from the frame, whatever it starts with.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(rig.module->getPortDMXBuffer(player->uid(), quint8(i)) == frame, touched.at(i));
        QVERIFY(rig.module->getPortDMXBuffer(player->uid(), 2).isEmpty());
    }

    // A hybrid supply's own address goes to it alone, once, and leaves the
    // table; every other serial number goes out through every other supply.
    void blindAddressingOfAHybridSupply()
    {
        ModuleRig rig;
        PlayerDevice* hybrid = rig.brx(HybridSerial);
        PlayerDevice* os3 = rig.os3();
        rig.open(hybrid);
        rig.open(os3);
        // The table is changed by the call: of its two entries the hybrid's own is taken out and
        // 0x10020005 stays.
        QHash<quint64, quint16> table{{HybridSerial, 10}, {0x10020005, 20}};
        rig.module->blindFixtureAddressBySN(table);
        QCOMPARE(table.keys(), QList<quint64>{0x10020005});
        QTRY_COMPARE(rig.writesOf(HybridSerial), QList<quint64>{HybridSerial});
        // The player has two ports, which matches the two writes of the same serial number.
        QTRY_COMPARE(rig.writesOf(Os3Serial), (QList<quint64>{0x10020005, 0x10020005}));
        // QTRY_COMPARE stops at the first match, so a surplus write could still follow. The lists
        // are compared again once both drivers have settled.
        rig.drivers.value(HybridSerial)->settle();
        rig.drivers.value(Os3Serial)->settle();
        QCOMPARE(rig.writesOf(HybridSerial), QList<quint64>{HybridSerial});
        QVERIFY(!rig.writesOf(Os3Serial).contains(HybridSerial));
    }

    void destroyProxyFixture()
    {
        ModuleRig rig;
        PlayerDevice* player = rig.os3();
        rig.module->handleAssignFixtureToPort(FixtureDevice::FixtureType(0), player->uid(), 0, 42, "Spot");
        QSignalSpy destroyed(&rig.facade, &RecordingFacade::destroyedFixture);

        // Neither the uid nor the port names anything here. The facade is told all the same, with
        // the arguments unchanged, and the fixture stays on its real port.
        rig.module->handleDestroyProxyFixture(0xFFFFFFFF, 255, 42);
        QCOMPARE(destroyed.size(), 1);
        QCOMPARE(destroyed.at(0), (QList<QVariant>{0xFFFFFFFFu, quint8(255), 42u}));
        QCOMPARE(player->getPort(0)->fixtureUIDList(), QList<quint32>{42});

        // The player is right but port 7 does not exist, so again only the signal goes out.
        rig.module->handleDestroyProxyFixture(player->uid(), 7, 42);
        QCOMPARE(destroyed.size(), 2);
        QCOMPARE(player->getPort(0)->fixtureUIDList(), QList<quint32>{42});

        // Only with uid, port and fixture all matching does the port's list lose the entry.
        rig.module->handleDestroyProxyFixture(player->uid(), 0, 42);
        QCOMPARE(destroyed.size(), 3);
        QVERIFY(player->getPort(0)->fixtureUIDList().isEmpty());
    }

    void fixtureCommandWithoutPortIsFreed()
    {
        ModuleRig rig;
        PlayerDevice* player = rig.brx();
        auto* cmd = new ZqCommand;
        // The handler takes over the command. With no port to run it, it is deleted before the
        // call returns, and the QPointer shows that by turning null. A caller must not touch the
        // command afterwards.
        QPointer<ZqCommand> guard(cmd);
        rig.module->handleFixtureCommand(player->uid(), 3, 1, cmd);
        QVERIFY(!guard);
    }

    // Queue clearing reaches every port of every player; a reset reaches
    // the driver of each port.
    void resetsReachEveryPort()
    {
        ModuleRig rig;
        PlayerDevice* os3 = rig.os3();
        rig.open(os3);
        RecordingDriver* driver = rig.drivers.value(Os3Serial);
        const int before = driver->count();
        rig.module->resetDevice(int(os3->uid()));
        // One reset for each of the two ports. The script answers a reset as soon as it arrives,
        // so no real restart time passes.
        QVERIFY(driver->waitForCount(before + 2));
        QList<int> ports;
        for (const RecordingDriver::Received& r : driver->received().mid(before)) {
            QCOMPARE(r.code, ASYNCCMD::AdvancedModeReset);
            ports.append(r.arguments.at(1).toInt());
        }
        QCOMPARE(ports, (QList<int>{0, 1}));
        // Resets both ports once more, which brings the total to four commands since before was
        // read.
        rig.module->clearQueueResetDevices(true);
        QVERIFY(driver->waitForCount(before + 4));
        QCOMPARE(rig.moduleWarnings(), 0);
    }
};

// The test class is declared in this .cpp, so its moc output has to be included after it.
LP_TEST_MAIN(TestDorvModule)
#include "tst_dorvmodule.moc"
