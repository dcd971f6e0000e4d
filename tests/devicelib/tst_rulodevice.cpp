/*
 * Checks RuloDevice at two levels. In the first half a request on the device queues a command, a
 * recording driver takes it on its own thread, and the test plays the interface by calling the
 * device's report handlers, which end the command and emit signals. In the second half the same
 * device works through RuloDriverThread with an emulated interface on a simulated bus, so answers
 * arrive by themselves and the tests wait for them. With the recording driver, a command must be
 * in the driver's hands before an answer may end it. The emulated half shares members that
 * cleanup() takes down after each test, the device ahead of what its driver talks to.
 */
#include "devicelib/rdmhelper.h"
#include "devicelib/rulodevice.h"
#include "devicelib/rulodriverthread.h"
#include "support/arrives.h"
#include "support/fakeclock.h"
#include "support/faketimers.h"
#include "support/queuecodes.h"
#include "support/recordingdriver.h"
#include "support/ruloemulator.h"
#include "support/simusbbus.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace ZqDeviceLib;

namespace {

// Needs more than 32 bits, so a path that narrowed it would show. As an RDM UID it is manufacturer
// 0x0012 in the upper 16 bits and device 0x340000A1 in the lower 32.
constexpr quint64 FixtureRdmUid = 0x12340000A1ull;

// The interface with a driver that only records what it is handed; the
// test answers for it.
struct Rig
{
    // The driver goes in before the link is reported up, because the device queues requests only
    // with both present. With connected false the link stays down, so a test can hold the driver
    // before the first command reaches it.
    explicit Rig(bool connected = true)
    {
        driver = new RecordingDriver;
        device.setDriverThread(driver);
        device.setDiscovered(true);
        if (connected)
            device.handleDevicePropertyValue(device.uid(), QStringLiteral("usb_connected"), true);
    }

    // An interface answers only what its driver has taken: the driver's
    // thread takes every command sent so far before an answer or a
    // disconnect may end one of them.
    void settle() { QMetaObject::invokeMethod(driver, [] {}, Qt::BlockingQueuedConnection); }

    // Settles first, then calls the handler directly on the test's thread, so the effect on the
    // queue and the signals can be checked on the very next line.
    void answer(const char* name, const QVariant& value)
    {
        settle();
        device.handleDevicePropertyValue(device.uid(), QString::fromLatin1(name), value);
    }

    RuloDevice device;
    RecordingDriver* driver = nullptr;
};

using Request = std::function<void(RuloDevice&)>;

// Pairs a request with the command code it has to queue. The name is only the start of a data
// row's label.
struct Operation
{
    const char* name;
    ASYNCCMD code;
    Request call;
};

// Built anew on each call. The data function and the test both index into it, so the order must
// not depend on anything that changes between calls. Writing the refresh_rate property has to lead
// to the same command as setRefreshRate().
QList<Operation> requests()
{
    return {
        {"getRDMProperty", ASYNCCMD::RdmPropertyGet,
         [](RuloDevice& d) { d.getRDMProperty(55, FixtureRdmUid, QStringLiteral("rdm_footprint")); }},
        {"setRDMProperty", ASYNCCMD::RdmPropertySet,
         [](RuloDevice& d) { d.setRDMProperty(55, FixtureRdmUid, QStringLiteral("fixture_dmx_offset"), 101); }},
        {"setRefreshRate", ASYNCCMD::SetRefreshRate, [](RuloDevice& d) { d.setRefreshRate(40); }},
        {"refresh_rate property", ASYNCCMD::SetRefreshRate,
         [](RuloDevice& d) { d.setProperty("refresh_rate", 25u); }},
        {"setFirmwareVersion", ASYNCCMD::SetFirmware,
         [](RuloDevice& d) { d.setFirmwareVersion("\x01\x02\x03", 3); }},
    };
}

} // namespace

class TestRuloDevice : public QObject
{
    Q_OBJECT

private slots:
    // Pins the values of a device that has heard nothing from an interface yet. The version 0xFFFF
    // splits into high byte 255 and low byte 255, hence the text 255.255, and the lower 32 bits of
    // the serial number are all ones.
    void identity()
    {
        RuloDevice device;
        QCOMPARE(device.objectName(), QStringLiteral("RuloDevice UID[%1]").arg(device.uid()));
        QCOMPARE(device.getUsbCategory(), int(USBDorvDevice::UsbDmxInterface));
        QCOMPARE(device.specialIdentifier(), quint8(10));
        QCOMPARE(device.dorvInterface(), quint8(DORV_INTERFACE::UsbDmx));
        QCOMPARE(device.serialNumber(), Q_UINT64_C(0x0000454EFFFFFFFF));
        QCOMPARE(device.property("refresh_rate").toUInt(), 0u);
        QCOMPARE(device.property("rdm_capability").toUInt(), 0u);
        QCOMPARE(device.getFirmwareVersion(), quint16(0xFFFF));
        QCOMPARE(device.firmwareVersionString(), QStringLiteral("255.255"));
    }

    // Makes three rows for each request, fifteen for the five of them: both conditions met, then
    // each one missing in turn. The rows carry the index into requests(), not the callable.
    void requestsNeedDriverAndLink_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("driver");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("queued");
        for (int k = 0; k < requests().size(); ++k) {
            const QByteArray name = requests().at(k).name;
            QTest::newRow(name + " queued") << k << true << true << true;
            QTest::newRow(name + " link down") << k << true << false << false;
            QTest::newRow(name + " no driver") << k << false << true << false;
        }
    }
    void requestsNeedDriverAndLink()
    {
        QFETCH(int, which);
        QFETCH(bool, driver);
        QFETCH(bool, connected);
        const Operation op = requests().at(which);
        RuloDevice device;
        if (driver)
            device.setDriverThread(new RecordingDriver);
        device.handleDevicePropertyValue(device.uid(), QStringLiteral("usb_connected"), connected);
        op.call(device);
        QFETCH(bool, queued);
        // The recording driver gives no answer, so a queued command is still in the device's queue
        // here and no waiting is needed. A request that lacks the driver or the link must leave
        // nothing behind to be sent later.
        QCOMPARE(codesOf(device.deviceQueue()), queued ? QList<int>{int(op.code)} : QList<int>{});
    }

    // The numbers are slots in a command's argument list, the same ones the driver reads: 0 device
    // uid, 26 refresh period, 27 image size, 28 RDM UID, 29 fixture id, 30 property name. Moving
    // one on either side alone breaks the agreement.
    void requestsCarryTheirArguments()
    {
        Rig rig;
        rig.device.getRDMProperty(55, FixtureRdmUid, QStringLiteral("rdm_footprint"));
        QVERIFY(rig.driver->waitForCount(1));
        const QVector<QVariant> read = rig.driver->received().first().arguments;
        QCOMPARE(read.at(0).toUInt(), rig.device.uid());
        QCOMPARE(read.at(28).toULongLong(), FixtureRdmUid);
        QCOMPARE(read.at(29).toUInt(), 55u);
        QCOMPARE(read.at(30).toString(), QStringLiteral("rdm_footprint"));

        Rig other;
        other.device.setFirmwareVersion("\x01\x02\x03", 3);
        QCOMPARE(other.device.deviceQueue().first()->arguments().at(27).toInt(), 3);
        QCOMPARE(other.device.deviceQueue().first()->byteArray(), QByteArray("\x01\x02\x03"));
        // Ends the upload. Without it the firmware command would still be first in the queue and
        // slot 26 would be read from the wrong command.
        other.answer("usb_fw_version_string", false);
        other.device.setRefreshRate(40);
        QCOMPARE(other.device.deviceQueue().first()->arguments().at(26).toUInt(), 40u);
    }

    // ------------------------------------------------------ driver reports

    void firmwareReports_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<quint32>("capability");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("afterDiscover");
        // The high byte is the major version and the low byte the minor, so 0x01FF is 1.255 and
        // the next value, 0x0200, is 2.0. The two rows stand on either side of the step where RDM
        // begins, and below it discoverFixtures() queues nothing.
        QTest::newRow("1.255 has no RDM") << 0x01FF << 0u << "1.255" << QList<int>{};
        QTest::newRow("2.0 has RDM") << 0x0200 << 1u << "2.0" << QList<int>{int(ASYNCCMD::DiscoverFixtures)};
    }
    void firmwareReports()
    {
        QFETCH(int, version);
        // Installed before the device exists, so that the timer a discovery starts runs on the
        // test's time and not on the machine's.
        FakeTimers timers;
        timers.install();
        Rig rig;
        QSignalSpy values(&rig.device, &Device::devicePropertyValue);
        rig.device.setFirmwareVersion("x", 1);
        rig.answer("usb_fw_version_string", version);
        QTEST(rig.device.property("rdm_capability").toUInt(), "capability");
        // One report from the driver becomes two from the device: the version as text, 0x0200
        // going out as "2.0", and after it whether that firmware is the latest.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("usb_fw_version_string"));
        QTEST(values.at(0).at(3).toString(), "text");
        QCOMPARE(values.at(1).at(2).toString(), QStringLiteral("has_latest_firmware"));
        QVERIFY(rig.device.deviceQueue().isEmpty()); // the upload has ended
        rig.device.discoverFixtures();
        QTEST(codesOf(rig.device.deviceQueue()), "afterDiscover");
    }

    void aFailedUploadKeepsTheVersion_data()
    {
        QTest::addColumn<QVariant>("result");
        // The type tells the two failures apart: a bool false is an image that was refused, an int
        // 0 an interface that went away. Both have to pass through the device unchanged.
        QTest::newRow("refused image") << QVariant(false);
        QTest::newRow("interface lost") << QVariant(0);
    }
    // Version 2.3 is known before the upload fails, so a handler that stored the result as a
    // version would show 0.0 here. The failure is passed on as a single report, with no
    // latest-firmware report after it, and it still ends the upload.
    void aFailedUploadKeepsTheVersion()
    {
        QFETCH(QVariant, result);
        Rig rig;
        rig.answer("usb_fw_version_string", 0x0203);
        QSignalSpy values(&rig.device, &Device::devicePropertyValue);
        rig.device.setFirmwareVersion("x", 1);
        rig.answer("usb_fw_version_string", result);
        QCOMPARE(rig.device.firmwareVersionString(), QStringLiteral("2.3"));
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).at(3), result);
        QVERIFY(rig.device.deviceQueue().isEmpty());
    }

    void firmwareCheckKnowsTheInterface_data()
    {
        QTest::addColumn<QList<quint32>>("latest");
        QTest::addColumn<bool>("upToDate");
        // The device holds 2.3 in sixteen bits, which leaves no room for a build number. A latest
        // version of 2.3.0 therefore counts as the same, 2.3.1 as newer, and 1.9.9 as older
        // because the major number decides first.
        QTest::newRow("same") << QList<quint32>{2, 3, 0} << true;
        QTest::newRow("a build ahead") << QList<quint32>{2, 3, 1} << false;
        QTest::newRow("older") << QList<quint32>{1, 9, 9} << true;
    }
    void firmwareCheckKnowsTheInterface()
    {
        QFETCH(QList<quint32>, latest);
        RuloDevice device;
        // The cast picks the one-argument overload, which stores a version. The overload with data
        // and size starts an upload and would need a driver.
        device.setFirmwareVersion(quint16(0x0203));
        device.setRuloLatestFirmware(latest[0], latest[1], latest[2]);
        QTEST(device.getHasLatestFirmware(), "upToDate");
    }

    void refreshRateReplies_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<quint32>("rate");
        // A reply of 0 means that no rate was taken over. The device then keeps the 20 confirmed
        // before, yet still ends the command and passes the 0 on to its listeners.
        QTest::newRow("confirmed") << 25 << 25u;
        QTest::newRow("0 keeps the rate") << 0 << 20u;
    }
    void refreshRateReplies()
    {
        QFETCH(int, reply);
        Rig rig;
        rig.device.setRefreshRate(20);
        rig.answer("refresh_rate", 20);
        rig.device.setRefreshRate(25);
        // Placed after the first exchange, so the confirmation of 20 is not counted and exactly
        // one report is expected.
        QSignalSpy values(&rig.device, &Device::devicePropertyValue);
        rig.answer("refresh_rate", reply);
        QTEST(rig.device.property("refresh_rate").toUInt(), "rate");
        QVERIFY(rig.device.deviceQueue().isEmpty());
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).at(0).value<Device::Category>(), Device::Category::Dorv);
        QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("refresh_rate"));
        QCOMPARE(values.at(0).at(3).toInt(), reply);
    }

    // A name the device does not handle itself is still forwarded. The loss of the link does both:
    // it changes connected() and goes out as the second report.
    void otherReportsPassOn()
    {
        Rig rig;
        QSignalSpy values(&rig.device, &Device::devicePropertyValue);
        rig.answer("usb_something", 3);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.at(0).at(2).toString(), QStringLiteral("usb_something"));
        rig.answer("usb_connected", false);
        QVERIFY(!rig.device.connected());
        QCOMPARE(values.size(), 2);
    }

    // ----------------------------------------------------------------- RDM

    void rdmAnswers_data()
    {
        // The queue column tells whether the read is still waiting afterwards. Only rdm_footprint
        // and device_name end a read in these rows, and they do so whatever name was asked for.
        // Each ended read leaves the queue empty, which is reported once.
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("queueAfter");
        QTest::addColumn<int>("fixtureData");
        QTest::addColumn<int>("categoryThreeValues");
        QTest::addColumn<int>("emptyReports");
        const QList<int> read{int(ASYNCCMD::RdmPropertyGet)};
        const QString footprint = QStringLiteral("rdm_footprint");
        const QString channels = QStringLiteral("fixture_num_chans_per_pixel");
        QTest::newRow("footprint ends the read") << footprint << footprint << QList<int>{} << 1 << 0 << 1;
        QTest::newRow("device name ends the read") << "device_name" << "device_name" << QList<int>{} << 1 << 0 << 1;
        QTest::newRow("channels per pixel ends nothing") << channels << channels << read << 1 << 1 << 0;
        // The asked name does not matter for the end: a read of the channels per pixel stays
        // queued when its own value arrives and ends with the footprint.
        QTest::newRow("the footprint ends a channel read") << channels << footprint << QList<int>{} << 1 << 0 << 1;
        QTest::newRow("an answer on the way ends nothing")
            << footprint << "rdm_fixturePersonality" << read << 1 << 0 << 0;
        // An unknown name reaches no listener and does not end the read, so the command is still
        // queued and no empty queue is reported.
        QTest::newRow("unknown name") << footprint << "rdm_colour" << read << 0 << 0 << 0;
    }
    void rdmAnswers()
    {
        QFETCH(QString, asked);
        QFETCH(QString, name);
        Rig rig;
        rig.device.getRDMProperty(55, FixtureRdmUid, asked);
        QSignalSpy data(&rig.device, &RuloDevice::fixtureRDMPropertyData);
        QSignalSpy values(&rig.device, &Device::devicePropertyValue);
        QSignalSpy empty(&rig.device, &DorvDevice::emptyQueue);
        // The RDM handler is called directly and not through answer(), so the wait for the driver
        // to take the read has to be made here.
        rig.settle();
        rig.device.handleRDMPropertyValue(55, name, 4);
        QTEST(codesOf(rig.device.deviceQueue()), "queueAfter");
        QTEST(int(data.size()), "fixtureData");
        QTEST(int(values.size()), "categoryThreeValues");
        if (!values.isEmpty()) {
            QCOMPARE(int(values.at(0).at(0).value<Device::Category>()), 3);
            QCOMPARE(values.at(0).at(1).toUInt(), 55u);
        }
        QTEST(int(empty.size()), "emptyReports");
        if (!data.isEmpty())
            QCOMPARE(data.at(0), (QList<QVariant>{55u, name, 4}));
    }

    // The opposite of the unknown name in rdmAnswers: with nothing queued the same answer does
    // report an empty queue.
    void anUnknownAnswerOnAnIdleDeviceReportsEmpty()
    {
        Rig rig;
        QSignalSpy empty(&rig.device, &DorvDevice::emptyQueue);
        rig.device.handleRDMPropertyValue(55, QStringLiteral("rdm_colour"), 4);
        QCOMPARE(empty.size(), 1);
    }

    // A finished write is followed by a read of the same property, so the value shown afterwards
    // is the one the fixture gives back. The driver must see the set first, then the get, with the
    // same name in slot 30.
    void anEndedWriteReturnsAsARead()
    {
        Rig rig;
        rig.device.setRDMProperty(55, FixtureRdmUid, QStringLiteral("fixture_dmx_offset"), 101);
        QVERIFY(rig.driver->waitForCount(1)); // the driver's answer follows its run
        rig.answer("rdm_Programmed", true);
        QCOMPARE(codesOf(rig.device.deviceQueue()), QList<int>{int(ASYNCCMD::RdmPropertyGet)});
        QVERIFY(rig.driver->waitForCount(2));
        QCOMPARE(rig.driver->codes(), (QList<ASYNCCMD>{ASYNCCMD::RdmPropertySet, ASYNCCMD::RdmPropertyGet}));
        QCOMPARE(rig.driver->received().last().arguments.at(30).toString(), QStringLiteral("fixture_dmx_offset"));
    }

    void discoveryEndsAfterTheQuietTime()
    {
        FakeTimers timers;
        timers.install();
        Rig rig;
        // Version 2.0 is the first with RDM. Without this report discoverFixtures() would queue
        // nothing and the test would have no timer to watch.
        rig.answer("usb_fw_version_string", 0x0200);
        QSignalSpy timer(&rig.device, &DorvDevice::discoveryTimerStart);
        QSignalSpy found(&rig.device, &DorvDevice::discoveredFixture);
        QSignalSpy done(&rig.device, &DorvDevice::doneDiscoveringFixture);
        rig.device.discoverFixtures();
        QCOMPARE(timer.size(), 1);
        QCOMPARE(timer.at(0), (QList<QVariant>{int(rig.device.uid()), true}));
        QVERIFY(rig.driver->waitForCount(1));
        QCOMPARE(rig.driver->codes(), QList<ASYNCCMD>{ASYNCCMD::DiscoverFixtures});

        timers.advance(1000);
        rig.device.handleDiscoveredRDMFixture(FixtureRdmUid);
        timers.advance(1000);
        rig.device.handleDiscoveredRDMFixture(FixtureRdmUid + 1);
        // The second fixture came at 2000 ms, so this stops at 6499 ms, one short of 4500 ms of
        // quiet. Had that fixture not restarted the wait, the discovery would have ended by 5500
        // ms.
        timers.advance(4499);
        QCOMPARE(timer.size(), 1);
        QCOMPARE(done.size(), 0);
        timers.advance(1);
        QCOMPARE(timer.size(), 2);
        QCOMPARE(timer.at(1), (QList<QVariant>{int(rig.device.uid()), false}));
        QCOMPARE(done.size(), 1);
        QVERIFY(rig.device.deviceQueue().isEmpty());
        QCOMPARE(found.size(), 2);
        QCOMPARE(found.at(1), (QList<QVariant>{rig.device.uid(), quint8(0), FixtureRdmUid + 1}));
        // The timer must not fire again once the discovery is over: still one start and one stop.
        timers.advance(10000);
        QCOMPARE(timer.size(), 2);
    }

    // The two timer reports are the start and the stop. The disconnect takes the discovery out of
    // the queue and stands there alone, without waiting for the quiet time.
    void aDisconnectEndsTheDiscovery()
    {
        FakeTimers timers;
        timers.install();
        Rig rig;
        rig.answer("usb_fw_version_string", 0x0200);
        QSignalSpy timer(&rig.device, &DorvDevice::discoveryTimerStart);
        rig.device.discoverFixtures();
        rig.settle();
        rig.device.usbDisconnect(false);
        QCOMPARE(timer.size(), 2);
        QCOMPARE(codesOf(rig.device.deviceQueue()), QList<int>{int(ASYNCCMD::UsbDisconnect)});
    }

    // A disconnect ends a discovery that the driver has not let go: queued
    // behind a connect the driver still runs, or running itself. The driver
    // never starts one it reaches after that, and nothing is freed under it.
    void aDisconnectWhileTheDriverHoldsTheDiscovery_data()
    {
        QTest::addColumn<bool>("queuedBehind");
        QTest::newRow("queued for the driver") << true;
        QTest::newRow("running in the driver") << false;
    }

    void aDisconnectWhileTheDriverHoldsTheDiscovery()
    {
        QFETCH(bool, queuedBehind);
        FakeTimers timers;
        timers.install();
        Rig rig(false);
        // The driver stays inside the first command it takes. That is the connect in one row and
        // the discovery itself in the other, so the hold has to be in place before either is sent.
        rig.driver->hold();
        if (queuedBehind) {
            rig.device.usbConnect(false);
            QVERIFY(rig.driver->waitForCount(1));
            // The interface has answered; its driver is still inside the connect.
            rig.device.handleDevicePropertyValue(rig.device.uid(), QStringLiteral("usb_connected"), true);
        } else {
            rig.device.handleDevicePropertyValue(rig.device.uid(), QStringLiteral("usb_connected"), true);
        }
        // The handlers are called directly here. answer() would settle first, and that blocks on a
        // driver held inside the connect, while release() comes later on this same thread.
        rig.device.handleDevicePropertyValue(rig.device.uid(), QStringLiteral("usb_fw_version_string"), 0x0200);
        rig.device.discoverFixtures();
        // value(0) gives null for an empty queue, so a missing discovery fails the check below.
        // The QPointer turns null when the command is deleted, which is how the test sees the
        // moment it is freed.
        QPointer<ZqCommand> discovery = rig.device.deviceQueue().value(0);
        QVERIFY(discovery);
        if (!queuedBehind)
            QVERIFY(rig.driver->waitForCount(1));

        rig.device.usbDisconnect(false);
        QCOMPARE(codesOf(rig.device.deviceQueue()), QList<int>{int(ASYNCCMD::UsbDisconnect)});
        // Out of the queue but not yet deleted: the driver still holds this pointer, and freeing
        // the command now would leave it working on dead memory.
        QVERIFY(!discovery.isNull());
        rig.driver->release();
        QTRY_VERIFY(discovery.isNull());
        rig.settle();
        // After the release the driver passes over a discovery it had only been sent. One it had
        // already begun stays in its record.
        QCOMPARE(rig.driver->codes().contains(ASYNCCMD::DiscoverFixtures), !queuedBehind);
        QCOMPARE(rig.driver->codes().last(), ASYNCCMD::UsbDisconnect);
    }

    // A file list is not supported, so the request must neither stay in the queue nor mark the
    // device as running. The refresh rate that follows shows that the queue still moves.
    void unsupportedDeviceWorkIsDropped()
    {
        Rig rig;
        rig.device.getFileList(false);
        QVERIFY(rig.device.deviceQueue().isEmpty());
        QVERIFY(!rig.device.isDeviceRunning());
        rig.device.setRefreshRate(40);
        QVERIFY(rig.driver->waitForCount(1));
        QCOMPARE(rig.driver->codes(), QList<ASYNCCMD>{ASYNCCMD::SetRefreshRate});
    }

    void portCommands_data()
    {
        QTest::addColumn<ASYNCCMD>("code");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("portHeld");
        QTest::addColumn<bool>("advancedMode");
        QTest::newRow("light data goes out unheld") << ASYNCCMD::SendZqDMX << true << false << false;
        QTest::newRow("fixture read is dropped") << ASYNCCMD::FixturePropertyGet << false << false << false;
        QTest::newRow("entry marks the port") << ASYNCCMD::AdvancedModeEntry << true << true << true;
    }
    void portCommands()
    {
        QFETCH(ASYNCCMD, code);
        Rig rig;
        // The driver deletes light data commands itself, as the interface's driver does, so the
        // recording one is told to do the same.
        rig.driver->script(ASYNCCMD::SendZqDMX, RecordingDriver::Action::Delete);
        rig.device.addPort(Port::PortTypeDmx, 0);
        auto* cmd = new ZqCommand;
        cmd->setCommand(code);
        if (code == ASYNCCMD::SendZqDMX)
            cmd->setZqDMXPacket(new ZqDMX_LightData);
        rig.device.receivePortCommand(0, cmd);
        QFETCH(bool, sent);
        if (sent) {
            QVERIFY(rig.driver->waitForCount(1));
            QCOMPARE(rig.driver->codes(), QList<ASYNCCMD>{code});
            // The test left slot 0 unset: the device fills in its own uid before the command goes
            // out.
            QCOMPARE(rig.driver->received().first().arguments.at(0).toUInt(), rig.device.uid());
        } else {
            QVERIFY(rig.device.portQueue(0).isEmpty());
            // Nothing can signal that a command will not come, so the test allows 50 ms for a
            // wrong one to turn up.
            QVERIFY(!rig.driver->waitForCount(1, 50));
        }
        QTEST(rig.device.isPortRunning(0), "portHeld");
        QTEST(rig.device.getPort(0)->isInAdvancedMode(), "advancedMode");
    }

    // ------------------------------------------- with the interface's driver

    void helperComesWithTheDriver()
    {
        RuloDevice device;
        // Without a driver there is nothing to attach an engine to, and setHelper() makes none.
        // With one, the device and the driver must share the same helper.
        device.setHelper();
        QVERIFY(!device.helper());
        auto* driver = new RuloDriverThread;
        device.setDriverThread(driver);
        device.setHelper();
        QVERIFY(device.helper());
        QCOMPARE(driver->helper(), device.helper());
    }

    // ------------------------- the device, its driver and an emulated interface

private:
    // The emulated interfaces are built on the bus, so it is declared first and destroyed last.
    SimUsbBus m_bus;
    std::unique_ptr<FakeClock> m_clock;
    std::vector<std::unique_ptr<RuloEmulator>> m_interfaces;
    std::unique_ptr<RuloDevice> m_device;

    // The reference stays valid when more interfaces are added, because the vector holds pointers
    // and not the emulators themselves.
    RuloEmulator& addInterface()
    {
        m_interfaces.push_back(std::make_unique<RuloEmulator>(m_bus));
        return *m_interfaces.back();
    }

    void connectDevice()
    {
        m_device->setDiscovered(true);
        m_device->usbConnect(false);
        QTRY_VERIFY_WITH_TIMEOUT(m_device->connected(), ArrivesMs);
        QVERIFY(m_device->deviceQueue().isEmpty());
    }

    // The first level carries the frame's number, so a test can tell which frame it looks at:
    // after three frames the last one holds 2. Events are processed between frames so that reports
    // from the driver's thread get in while the output goes on.
    int sendFrames(int count)
    {
        Port* port = m_device->getPort(0);
        QVector<quint8> levels(512, 0x20);
        for (int k = 0; k < count; ++k) {
            levels[0] = quint8(k);
            port->setDMXBuffer(levels, false, true, 0);
            QCoreApplication::processEvents();
        }
        return count;
    }

    void startInterfaceDevice()
    {
        m_clock = std::make_unique<FakeClock>();
        m_clock->install();
        // The simulated line answers at once, but a loaded machine may take
        // its time to carry the answer: the read waits for it.
        RuloDriverThread::setFastReadMs(10000);
        m_device = std::make_unique<RuloDevice>();
        m_device->addPort(Port::PortTypeDmx, 0);
        auto* driver = new RuloDriverThread(m_device.get());
        // A bound driver connects only to the interface with this number, so it is taken from the
        // default settings of the emulator. It has to be set before the device asks for a
        // connection.
        driver->associateWithSN(RuloDriverThread::SerialPrefix | RuloInterfaceSpec().serialNumber);
        m_device->setDriverThread(driver);
        m_device->setHelper();
    }

private slots:
    // Runs after every test, also after those that use only a Rig, where the pointers are null and
    // the resets do nothing.
    void cleanup()
    {
        m_device.reset();
        m_interfaces.clear();
        m_bus.clear();
        m_clock.reset();
        // The read time is static and shared by all drivers in the process, so the longer one must
        // not leak into the next test.
        RuloDriverThread::setFastReadMs(RuloDriverThread::FastReadMs);
    }

    void framesReachTheInterface()
    {
        startInterfaceDevice();
        RuloEmulator& rulo = addInterface();
        connectDevice();
        sendFrames(3);
        QTRY_COMPARE_WITH_TIMEOUT(rulo.frames(6).size(), 3, ArrivesMs);
        // A frame's data is the start code and 512 levels, 513 bytes. Level 0 is therefore at
        // index 1, and the third frame carries 2 there.
        QCOMPARE(rulo.frames(6).last().data.size(), 513);
        QCOMPARE(quint8(rulo.frames(6).last().data[1]), quint8(2));
    }

    void anUnplugDuringFramesDisconnects()
    {
        startInterfaceDevice();
        RuloEmulator& rulo = addInterface();
        connectDevice();
        QSignalSpy values(m_device.get(), &Device::devicePropertyValue);
        rulo.chip()->unplug();
        sendFrames(20);
        QTRY_VERIFY_WITH_TIMEOUT(!m_device->connected(), ArrivesMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_device->deviceQueue().isEmpty(), ArrivesMs);
        QVERIFY(!m_device->isDeviceRunning());
        // Twenty frames fail on a dead line, but the loss may be reported only once. The spy was
        // made after the connect, so the earlier report of the link coming up is not in it.
        int disconnects = 0;
        for (const QList<QVariant>& v : values)
            disconnects += v.at(2).toString() == QLatin1String("usb_connected");
        QCOMPARE(disconnects, 1);

        // The interface back: the device connects again.
        addInterface();
        // The new emulator has the same default serial number as the lost one, so the driver's
        // binding still matches and neither device nor driver has to be made again.
        connectDevice();
        sendFrames(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_interfaces.back()->frames(6).size(), 1, ArrivesMs);
    }

    void anUnplugMidUploadGivesOneResult()
    {
        startInterfaceDevice();
        RuloEmulator& rulo = addInterface();
        connectDevice();
        rulo.unplugAtPage(3);
        QSignalSpy values(m_device.get(), &Device::devicePropertyValue);
        const QByteArray image(6144, '\x11');
        m_device->setFirmwareVersion(image.constData(), int(image.size()));
        QTRY_VERIFY_WITH_TIMEOUT(m_device->deviceQueue().isEmpty(), ArrivesMs);
        QList<QVariant> results;
        for (const QList<QVariant>& v : values)
            if (v.at(2).toString() == QLatin1String("usb_fw_version_string"))
                results.append(v.at(3));
        // The failure is the int 0 of a lost interface, given once even though both the upload and
        // the link ended. The version stays at 0xFFFF and the handle is closed.
        QCOMPARE(results, QList<QVariant>{0});
        QCOMPARE(m_device->getFirmwareVersion(), quint16(0xFFFF));
        QCOMPARE(rulo.chip()->openHandles(), 0);
    }

    // The device made by startInterfaceDevice() is replaced by one on which setHelper() is not
    // called. The RDM read cannot be answered then, but it must still leave the queue, and the
    // refresh rate after it proves that later commands get through.
    void anRdmReadWithoutAnEngineEnds()
    {
        startInterfaceDevice();
        // A device that never made its engine.
        m_device = std::make_unique<RuloDevice>();
        auto* driver = new RuloDriverThread;
        driver->associateWithSN(RuloDriverThread::SerialPrefix | RuloInterfaceSpec().serialNumber);
        m_device->setDriverThread(driver);
        addInterface();
        connectDevice();
        m_device->getRDMProperty(55, FixtureRdmUid, QStringLiteral("rdm_footprint"));
        QTRY_VERIFY_WITH_TIMEOUT(m_device->deviceQueue().isEmpty(), ArrivesMs);
        m_device->setRefreshRate(20);
        QTRY_COMPARE_WITH_TIMEOUT(m_device->property("refresh_rate").toUInt(), 20u, ArrivesMs);
    }

    void rdmReadThroughTheInterface()
    {
        startInterfaceDevice();
        RuloEmulator& rulo = addInterface();
        rulo.rdm().addResponder(FixtureRdmUid).footprint = 6;
        connectDevice();
        QSignalSpy data(m_device.get(), &RuloDevice::fixtureRDMPropertyData);
        m_device->getRDMProperty(55, FixtureRdmUid, QStringLiteral("rdm_footprint"));
        QTRY_VERIFY_WITH_TIMEOUT(m_device->deviceQueue().isEmpty(), ArrivesMs);
        // The personality and the channel count come on the way.
        QCOMPARE(data.size(), 3);
        // The footprint comes last because it is the answer that ends the read. The queue is empty
        // only once it has arrived, so all three values are in by now.
        QCOMPARE(data.last(), (QList<QVariant>{55u, QStringLiteral("rdm_footprint"), 6}));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output has to be included here as
// well, after the class.
LP_TEST_MAIN(TestRuloDevice)
#include "tst_rulodevice.moc"
