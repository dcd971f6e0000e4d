#include "devicelib/brxdevice.h"
#include "devicelib/os3device.h"
#include "devicelib/unreadpropertyvalue.h"
#include "devicelib/variantpointer.h"
#include "support/devicelogspy.h"
#include "support/parameterobject.h"
#include "support/recordingdriver.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QSignalSpy>

#include <memory>

using namespace ZqDeviceLib;

namespace {

enum class Kind { Os3, Brx };

std::unique_ptr<PlayerDevice> makePlayer(Kind kind)
{
    if (kind == Kind::Os3)
        return std::make_unique<Os3Device>();
    return std::make_unique<BrxDevice>();
}

// A player found by discovery: discovered, driven by a recording driver,
// with the ports its factory gives it.
struct Rig
{
    explicit Rig(Kind kind) : player(makePlayer(kind)), driver(new RecordingDriver)
    {
        player->setSerialNumber(kind == Kind::Os3 ? 0xFD220001u : 0x9A0B0C0Du);
        player->setDiscovered(true);
        driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
        player->setDriverThread(driver);
        player->addPort(Port::PortTypeUsbPlayer, 0);
        if (kind == Kind::Os3)
            player->addPort(Port::PortTypeUsbPlayer, 1);
    }

    // What the driver reports arrives as from its thread.
    void answer(const char* name, const QVariant& value)
    {
        emit driver->devicePropertyValue(player->uid(), QString::fromLatin1(name), value);
    }

    void connectLink()
    {
        // Counted before asking: the driver thread may take the request at once.
        const int before = driver->count();
        player->usbConnect(false);
        QVERIFY(driver->waitForCount(before + 1));
        answer("usb_connected", true);
        QVERIFY(player->connected());
        QVERIFY(player->deviceQueue().isEmpty());
    }

    QList<int> deviceCodes() const
    {
        QList<int> codes;
        for (const ZqCommand* cmd : player->deviceQueue())
            codes.append(int(cmd->command()));
        return codes;
    }

    std::unique_ptr<PlayerDevice> player;
    RecordingDriver* driver; // the player's
};

} // namespace

Q_DECLARE_METATYPE(Kind)

// The two show players as supplies: who they are, what they let through to
// their drivers and how their drivers' results end their commands.
class TestPlayerDevices : public QObject
{
    Q_OBJECT

private slots:
    void identity_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("namePrefix");
        QTest::addColumn<int>("usbCategory");
        QTest::addColumn<int>("specialIdentifier");
        QTest::addColumn<QList<int>>("accepted");
        QTest::addColumn<bool>("directTransfer");
        QTest::newRow("third-generation player")
            << Kind::Os3 << "Os3Device UID[" << 1 << 11 << QList<int>{4, 5} << false;
        QTest::newRow("USB show player") << Kind::Brx << "BrxDevice UID[" << 3 << 13
                                         << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << true;
    }
    void identity()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, namePrefix);
        QFETCH(QList<int>, accepted);
        auto player = makePlayer(kind);
        QCOMPARE(player->objectName(), namePrefix + QString::number(player->uid()) + "]");
        QTEST(player->getUsbCategory(), "usbCategory");
        QTEST(int(player->specialIdentifier()), "specialIdentifier");
        QCOMPARE(player->dorvInterface(), quint8(DORV_INTERFACE::UsbPlayer));
        QCOMPARE(player->serialNumber(), quint64(0x00000000FD22FFFFull));
        QTEST(player->supportsDirectFileTransfer(), "directTransfer");

        QList<int> taken;
        for (int code = 0; code <= 35; ++code) {
            ZqCommand cmd;
            cmd.setCommand(ASYNCCMD(code));
            if (player->deviceSpecificDeviceCommandExecutor(&cmd))
                taken.append(code);
            QCOMPARE(cmd.arguments().at(0).toUInt(), player->uid());
        }
        QCOMPARE(taken, accepted);
    }

    // A request the third-generation player does not take through the
    // library never reaches its driver, and the queue moves on.
    void refusedDeviceCommandNeverReachesTheDriver()
    {
        Rig rig(Kind::Os3);
        rig.connectLink();
        const int before = rig.driver->count();
        rig.player->getFileList(false);
        rig.player->usbDisconnect(false);
        QVERIFY(rig.driver->waitForCount(before + 1));
        rig.driver->settle();
        QCOMPARE(rig.driver->codes().mid(before), QList<ASYNCCMD>{ASYNCCMD::UsbDisconnect});
        QCOMPARE(rig.deviceCodes(), QList<int>{5});
    }

    void versions()
    {
        Os3Device proxy;
        QCOMPARE(proxy.firmwareVersionString(), QStringLiteral("255.255.255"));
        QCOMPARE(proxy.property("os3_driver_version"), QVariant(QString()));

        BrxDevice player;
        player.setFirmwareVersion(0x00010035);
        player.setDriverVersion(QStringLiteral("D2XX 1.4.27"));
        QCOMPARE(player.property("usb_fw_version_string").toString(), QStringLiteral("1.0.53"));
        QCOMPARE(player.getFirmwareVersion(), quint16(0x0035));
        QCOMPARE(player.property("os3_driver_version").toString(), QStringLiteral("D2XX 1.4.27"));
    }

    // The third-generation player's whole version counts, major included.
    void firmwareCheck_data()
    {
        QTest::addColumn<QList<quint32>>("latest");
        QTest::addColumn<bool>("upToDate");
        QTest::newRow("same version") << QList<quint32>{1, 0, 53} << true;
        QTest::newRow("newer build out") << QList<quint32>{1, 0, 54} << false;
        QTest::newRow("newer minor out") << QList<quint32>{1, 1, 0} << false;
        QTest::newRow("newer major out") << QList<quint32>{2, 0, 0} << false;
        QTest::newRow("older major, higher build") << QList<quint32>{0, 9, 99} << true;
    }
    void firmwareCheck()
    {
        QFETCH(QList<quint32>, latest);
        Os3Device player;
        player.setSerialNumber(0xFD220001);
        player.setFirmwareVersion(0x00010035);
        player.setLatestOstrelFirmwareVersion(latest[0], latest[1], latest[2]);
        QTEST(player.property("has_latest_firmware").toBool(), "upToDate");
    }

    // The driver switches live play off before it closes the link: that
    // result does not match the disconnect at the head, the link's does.
    void disconnectPassesLivePlayOn()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        QSignalSpy passed(rig.player.get(), &Device::devicePropertyValue);
        DeviceLogSpy log(rig.player.get());
        rig.player->usbDisconnect(false);
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_live_play_enabled", false);
        QCOMPARE(rig.deviceCodes(), QList<int>{5});
        QCOMPARE(log.lines(700), QStringList{"COMMAND COMPLETION MISMATCH!!!"});
        rig.answer("usb_connected", false);
        QVERIFY(rig.deviceCodes().isEmpty());
        QVERIFY(!rig.player->connected());
        QCOMPARE(passed.size(), 2);
        QCOMPARE(passed.at(0).at(2).toString(), QStringLiteral("usb_live_play_enabled"));
        QCOMPARE(passed.at(1).at(2).toString(), QStringLiteral("usb_connected"));
        QCOMPARE(passed.at(1).at(0).value<Device::Category>(), Device::Category::Dorv);
    }

    void activeEffectIsCached()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        rig.player->setActiveEffect(QStringLiteral("Rainbow"), false);
        QCOMPARE(rig.deviceCodes(), QList<int>{14});
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_active_effect_set", true);
        QVERIFY(rig.deviceCodes().isEmpty());
        rig.answer("usb_got_active_effect", QStringLiteral("Rainbow"));
        QCOMPARE(rig.player->property("usb_got_active_effect").toString(), QStringLiteral("Rainbow"));
        QVERIFY(rig.deviceCodes().isEmpty());

        // A failed read is an answer too: false is kept, not asked again.
        const int sent = rig.driver->count();
        rig.answer("usb_got_active_effect", false);
        QCOMPARE(rig.player->getCurrentEffect(), QVariant(false));
        QVERIFY(rig.deviceCodes().isEmpty());
        rig.driver->settle();
        QCOMPARE(rig.driver->count(), sent);
    }

    // After an effect is set the driver tells its name again: that report
    // keeps the current effect up to date, but a read queued behind the set
    // ends with its own answer, and nothing is logged as out of turn.
    void aReadBehindASetGetsItsOwnAnswer()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        DeviceLogSpy log(rig.player.get());
        rig.player->setActiveEffect(QStringLiteral("rainbow"), false);
        rig.player->getActiveEffect(false);
        QCOMPARE(rig.deviceCodes(), (QList<int>{14, 13}));
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_active_effect_set", true);
        QCOMPARE(rig.deviceCodes(), QList<int>{13});
        QVERIFY(rig.driver->waitForCount(3));
        rig.answer("usb_got_active_effect", QStringLiteral("rainbow"));
        QCOMPARE(rig.player->getCurrentEffect().toString(), QStringLiteral("rainbow"));
        QCOMPARE(rig.deviceCodes(), QList<int>{13});
        // The read's own answer, whatever it says, is the one that ends it.
        rig.answer("usb_got_active_effect", QStringLiteral("white"));
        QVERIFY(rig.deviceCodes().isEmpty());
        QCOMPARE(rig.player->getCurrentEffect().toString(), QStringLiteral("white"));
        QCOMPARE(log.lines(700), QStringList());

        // A set the player refused is told once: the next report is a read's.
        rig.player->setActiveEffect(QStringLiteral("none"), false);
        rig.player->getActiveEffect(false);
        QVERIFY(rig.driver->waitForCount(4));
        rig.answer("usb_active_effect_set", false);
        QVERIFY(rig.driver->waitForCount(5));
        rig.answer("usb_got_active_effect", QStringLiteral("white"));
        QVERIFY(rig.deviceCodes().isEmpty());
    }

    // An effect crosses to the driver as its name and values, read here when
    // the command is queued, and what the player holds comes back as values
    // written here: the driver's thread never touches the object.
    void effectsCrossAsPlainValues()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        QSignalSpy results(rig.player.get(), &Device::devicePropertyValue);
        QSignalSpy objects(rig.player.get(), &Device::devicePropertyObjectValue);
        ParameterObject sent;
        sent.setObjectName(QStringLiteral("color_wash"));
        sent.setSpeed(30);
        rig.player->sendQObject(&sent, {QStringLiteral("objectName"), QStringLiteral("anything")}, false);
        QCOMPARE(rig.deviceCodes(), QList<int>{int(ASYNCCMD::UsbSendObject)});
        const QVector<QVariant> arguments = rig.player->deviceQueue().first()->arguments();
        for (const QVariant& argument : arguments) {
            QVERIFY(!(argument.metaType().flags() & QMetaType::PointerToQObject));
            QVERIFY(argument.metaType() != QMetaType::fromType<void*>());
        }
        QCOMPARE(arguments.at(26).toMap(),
                 (QVariantMap{{"speed", 30}, {"label", sent.label()}, {"loop", true}}));
        QCOMPARE(arguments.at(29).toString(), QStringLiteral("color_wash"));
        rig.answer("usb_sent_qobject", true);
        QCOMPARE(pointerFromVariant(results.last().at(3)), static_cast<void*>(&sent));

        ParameterObject read;
        rig.player->getQObject(&read, QStringLiteral("sparkle"), false);
        rig.answer("usb_got_qobject", QVariantMap{{"speed", 77}, {"label", "fizz"}});
        QCOMPARE(read.speed(), 77);
        QCOMPARE(read.label(), QStringLiteral("fizz"));
        QCOMPARE(pointerFromVariant(results.last().at(3)), static_cast<void*>(&read));
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first().at(2).value<const QObject*>(), &read);

        // Gone before the player answered: nothing to fill, a failure to report.
        auto gone = std::make_unique<ParameterObject>();
        rig.player->getQObject(gone.get(), QStringLiteral("sparkle"), false);
        gone.reset();
        rig.answer("usb_got_qobject", QVariantMap{{"speed", 5}});
        QCOMPARE(results.last().at(3), QVariant(false));
        QCOMPARE(objects.size(), 1);
        QVERIFY(rig.player->deviceQueue().isEmpty());
    }

    // Every request gets its answer once the link has closed: one waiting
    // behind the disconnect goes on to the driver, which answers it without
    // a link, and one made afterwards is answered false at once.
    void aClosedLinkAnswersEveryRequest()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        QBuffer show;
        rig.player->usbDisconnect(false);
        rig.player->writeFile(&show, QStringLiteral("SUNSET.SHO"), false);
        QCOMPARE(rig.deviceCodes(), (QList<int>{5, 8}));
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_connected", false);
        QVERIFY(rig.driver->waitForCount(3));
        QCOMPARE(rig.driver->codes().last(), ASYNCCMD::UsbWriteFile);
        rig.answer("usb_wrote_file", false);
        QVERIFY(rig.deviceCodes().isEmpty());

        QSignalSpy results(rig.player.get(), &Device::devicePropertyValue);
        rig.player->writeFile(&show, QStringLiteral("SUNSET.SHO"), false);
        rig.player->getQObject(&show, QStringLiteral("sparkle"), false);
        rig.player->usbDisconnect(false);
        QVERIFY(rig.deviceCodes().isEmpty());
        // Answered later, as a driver answers.
        QVERIFY(results.isEmpty());
        QTRY_COMPARE(results.size(), 3);
        QStringList names;
        for (const QList<QVariant>& result : std::as_const(results)) {
            names << result.at(2).toString();
            QCOMPARE(result.at(3), QVariant(false));
        }
        QCOMPARE(names, (QStringList{"usb_wrote_file", "usb_got_qobject", "usb_connected"}));
        rig.driver->settle();
        QCOMPARE(rig.driver->count(), 3);
    }

    // A failed result ends its command as a success does.
    void failedResultEndsItsCommand()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        rig.player->getFileList(false);
        rig.player->getActiveEffect(false);
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_got_file_list", false);
        QCOMPARE(rig.deviceCodes(), QList<int>{13});
    }

    void os3EndsOnlyTheLink()
    {
        Rig rig(Kind::Os3);
        rig.player->usbConnect(false);
        QVERIFY(rig.driver->waitForCount(1));
        QSignalSpy passed(rig.player.get(), &Device::devicePropertyValue);
        rig.answer("usb_got_file_list", QVariantMap());
        QCOMPARE(rig.deviceCodes(), QList<int>{4});
        QCOMPARE(passed.size(), 1);
        rig.answer("usb_connected", true);
        QVERIFY(rig.deviceCodes().isEmpty());
    }

    // Frames already on their way fail one after another when a player is
    // pulled: one disconnect answers them all, and the queue ends empty.
    void faultsQueueOneDisconnect()
    {
        Rig rig(Kind::Os3);
        rig.connectLink();
        for (int i = 0; i < 3; ++i)
            rig.player->handleDorvDeviceFault(rig.player->uid(), 1);
        QVERIFY(!rig.player->isDiscovered());
        QCOMPARE(rig.deviceCodes(), QList<int>{5});
        QVERIFY(rig.driver->waitForCount(2));
        rig.answer("usb_connected", false);
        QVERIFY(rig.deviceCodes().isEmpty());
    }

    // Live frames go out fire-and-forget and leave the port free.
    void lightDataLeavesThePortFree_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("third-generation player") << Kind::Os3;
        QTest::newRow("USB show player") << Kind::Brx;
    }
    void lightDataLeavesThePortFree()
    {
        QFETCH(Kind, kind);
        Rig rig(kind);
        rig.connectLink();
        const int before = rig.driver->count();
        const QVector<quint8> frame(512, 7);
        rig.player->getPort(0)->setDMXBuffer(frame, false, true, 0);
        rig.player->getPort(0)->setDMXBuffer(frame, false, true, 0);
        QVERIFY(rig.driver->waitForCount(before + 2));
        QVERIFY(rig.player->portQueue(0).isEmpty());
        QVERIFY(!rig.player->isPortRunning(0));
        QCOMPARE(rig.driver->received().last().arguments.at(0).toUInt(), rig.player->uid());
    }

    // Port work that finds the USB show player's link closed stays at the
    // head, the port held, and never reaches the driver.
    void closedLinkHoldsThePort()
    {
        Rig rig(Kind::Brx);
        rig.connectLink();
        rig.player->getPort(0)->blindFixtureAddressBySN(Port::AccessByEeprom, 0x10020001, 17);
        QVERIFY(rig.driver->waitForCount(2));
        QCOMPARE(rig.driver->codes().last(), ASYNCCMD::AdvancedModeEntry);
        QVERIFY(rig.player->getPort(0)->isInAdvancedMode());
        rig.answer("usb_connected", false);
        emit rig.driver->unidirectionalCommandReply(rig.player->uid(), 0, quint32(ASYNCCMD::AdvancedModeEntry));
        QTRY_COMPARE(rig.player->portQueue(0).size(), 2);
        QCOMPARE(rig.player->portQueue(0).first()->command(), ASYNCCMD::FixturePropertySet);
        QVERIFY(rig.player->isPortRunning(0));
        rig.driver->settle();
        QCOMPARE(rig.driver->count(), 2);
    }

    // Work a player cannot run is dropped without holding the port.
    void unrunnablePortWorkIsDropped()
    {
        Rig rig(Kind::Os3);
        rig.connectLink();
        auto* cmd = new ZqCommand;
        cmd->setCommand(ASYNCCMD::ValueGet);
        cmd->arguments()[1] = 1;
        QPointer<ZqCommand> guard(cmd);
        rig.player->receivePortCommand(1, cmd);
        QVERIFY(!guard);
        QVERIFY(rig.player->portQueue(1).isEmpty());
        QVERIFY(!rig.player->isPortRunning(1));
        rig.player->getPort(1)->setDMXBuffer(QVector<quint8>(512, 1), false, true, 0);
        QVERIFY(rig.driver->waitForCount(2));
        QCOMPARE(rig.driver->codes().last(), ASYNCCMD::SendZqDMX);
    }
};

LP_TEST_MAIN(TestPlayerDevices)
#include "tst_playerdevices.moc"
