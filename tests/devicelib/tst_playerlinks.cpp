/*
 * Runs the device module with its real drivers against two emulated players and checks connecting,
 * streaming, uploading and recovery after a player is pulled. Each test starts with fresh
 * emulators and a new module, whose signals and property values are collected by a recording
 * facade. The usual path is to discover both players, connect one or both, send data through the
 * module, then wait for the emulator or the facade to show the result. Drivers work in the
 * background, so results are polled with a time limit.
 */
#include "devicelib/brxfactory.h"
#include "devicelib/dorvmodule.h"
#include "devicelib/os3factory.h"
#include "devicelib/os3usbraw.h"
#include "devicelib/playerdevice.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/fakeserialportlister.h"
#include "support/os3playeremulator.h"
#include "support/recordingfacade.h"
#include "support/simchip.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <memory>

using namespace ZqDeviceLib;

namespace {
constexpr quint64 Os3Serial = 0xFD220001;
// The same number as the serial text "9A0B0C0D" in the emulator's descriptor; the lookups fail if
// the two differ.
constexpr quint64 BrxSerial = 0x9A0B0C0D;
}

// Both show players end to end: the module and its factories with their real
// drivers, over the third-generation player's emulator on a simulated USB bus
// and the USB show player's emulator behind a pseudo-terminal.
class TestPlayerLinks : public QObject
{
    Q_OBJECT

    SimUsbBus m_bus;
    FakeSerialPortLister m_ports;
    std::unique_ptr<Os3PlayerEmulator> m_os3;
    std::unique_ptr<BrxPlayerEmulator> m_brx;
    std::unique_ptr<RecordingFacade> m_facade;
    // Owned by the facade as its parent, so it must not be deleted here.
    DorvModule* m_module = nullptr;

    void plugOs3() { m_os3 = std::make_unique<Os3PlayerEmulator>(m_bus); }

    void plugBrx()
    {
        // Assigning destroys the earlier emulator, which is why the port list is then cleared and
        // filled with the new port's name; otherwise discovery would still be offered the old one.
        m_brx = std::make_unique<BrxPlayerEmulator>();
        m_brx->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0D")));
        m_ports.clear();
        m_ports.addPlayer(m_brx->portName());
    }

    // Looked up afresh on each call, and null until the player has been discovered.
    PlayerDevice* os3() const
    {
        return m_module->os3Factory()->deviceBySerialNumber(Os3Serial);
    }
    PlayerDevice* brx() const
    {
        return m_module->brxFactory()->deviceBySerialNumber(BrxSerial);
    }

    // Gives the newest value reported for a property. With no report yet it returns an invalid
    // QVariant, which equals neither true nor false, so waiting for either cannot succeed too
    // early.
    QVariant lastValue(PlayerDevice* player, const char* name) const
    {
        const QList<QVariant> values = m_facade->values(player->uid(), QString::fromLatin1(name));
        return values.isEmpty() ? QVariant() : values.last();
    }

    bool discoverBoth()
    {
        // A new player is announced as created and a known one as already existing, so the sum
        // works for a first discovery and for a later one. Both spies must exist before discovery
        // starts.
        QSignalSpy created(m_facade.get(), &RecordingFacade::createdDorvDevice);
        QSignalSpy exists(m_facade.get(), &RecordingFacade::alreadyExists);
        m_module->discoverDevices();
        return QTest::qWaitFor([&] { return created.size() + exists.size() >= 2; }, ArrivesMs);
    }

    bool connectPlayer(PlayerDevice* player)
    {
        // A result of 0 means that the connect was accepted. The link is up only later, when the
        // facade receives the property.
        if (m_module->dorvConnect(player->uid(), false) != 0)
            return false;
        return QTest::qWaitFor([&] { return lastValue(player, "usb_connected") == QVariant(true); }, ArrivesMs)
            && player->deviceQueue().isEmpty();
    }

    // Waits until a fault has closed the player's link for good.
    bool faultClosed(PlayerDevice* player, const QSignalSpy& faults)
    {
        const bool ok = QTest::qWaitFor(
            [&] {
                // The fault signal alone does not show that closing is complete. The reported
                // value, the player's own state and its queue must all agree before a test may
                // plug the player in again.
                return !faults.isEmpty() && lastValue(player, "usb_connected") == QVariant(false)
                    && !player->connected() && player->deviceQueue().isEmpty();
            },
            ArrivesMs);
        // After a timeout this prints each part of the condition, to show which one was not met.
        if (!ok)
            qWarning() << "faults" << faults.size() << "connected" << lastValue(player, "usb_connected")
                       << player->connected() << "queue" << player->deviceQueue().size();
        return ok;
    }

private slots:
    void initTestCase()
    {
        // These settings are static and are made before the first emulator or module exists.
        Os3USBRaw::setStandardReadTimeout(1000);
        FakeSerialPortLister::setByteWaitMs(1000);
        m_ports.install();
    }

    // The emulators are plugged in before the module is built, so both are present when a test
    // starts discovery.
    void init()
    {
        plugOs3();
        plugBrx();
        m_facade = std::make_unique<RecordingFacade>();
        m_module = new DorvModule(m_facade.get());
    }

    void cleanup()
    {
        m_facade.reset(); // the module and its players with it; drivers stop first
        // Deleting the facade has left this pointer dangling. The emulators go after it, so
        // running drivers do not lose their device during teardown.
        m_module = nullptr;
        m_os3.reset();
        m_bus.clear();
        m_brx.reset();
        m_ports.clear();
    }

    void discoversConnectsAndStreams()
    {
        QVERIFY(discoverBoth());
        QCOMPARE(m_module->deviceUIDList().size(), 2);
        QVERIFY(os3() && brx());
        QCOMPARE(os3()->firmwareVersionString(), QStringLiteral("1.0.53"));
        QCOMPARE(brx()->firmwareVersionString(), QStringLiteral("1.2.0"));
        QVERIFY(connectPlayer(os3()));
        QVERIFY(connectPlayer(brx()));
        // Drops what was recorded while connecting, so the counts below cover the stream alone.
        m_brx->clearRecords();
        m_os3->clearRequests();

        // 40 frames a second for ten seconds, every port of both players.
        QVector<quint8> frame(512);
        // The longest port queue seen. It may not exceed 1: a new frame has to merge with one
        // still waiting, or a slow link would fall further and further behind.
        int highest = 0;
        // What had arrived halfway: frames flow while the stream runs,
        // however fast the machine lets them (a loaded one merges more).
        int brxHalfway = 0;
        qsizetype os3Halfway = 0;
        QElapsedTimer clock;
        clock.start();
        for (int n = 0; n < 400; ++n) {
            if (n == 200) {
                brxHalfway = m_brx->frameCount();
                os3Halfway = m_os3->requests(0x1A).size();
            }
            // Successive frames differ in every channel. The last has n = 399, so its channel 0
            // holds 399 - 256 = 143.
            for (int i = 0; i < frame.size(); ++i)
                frame[i] = quint8(n + i);
            for (PlayerDevice* player : {os3(), brx()}) {
                m_module->setPortDMXBuffer(player->uid(), true, 0, frame, false, true, 0);
                for (int port = 0; port < player->portCount(); ++port)
                    highest = qMax(highest, int(player->portQueue(quint8(port)).size()));
            }
            // Each deadline is counted from the start of the stream, so delays do not add up:
            // frame 0 is due at 25 ms and frame 399 at 10,000 ms. When late, the wait is 0, which
            // still processes events.
            const qint64 due = qint64(n + 1) * 25;
            QTest::qWait(int(qMax<qint64>(0, due - clock.elapsed())));
        }
        QVERIFY2(highest <= 1, qPrintable(QString::number(highest)));
        const QByteArray last(reinterpret_cast<const char*>(frame.constData()), frame.size());
        // Frames in between may be merged away, but the newest must arrive. The channels are the
        // last 512 bytes of what the emulator received.
        QTRY_COMPARE_WITH_TIMEOUT(m_brx->lastFrame().right(512), last, ArrivesMs);
        QVERIFY(brxHalfway > 0);
        QVERIFY(m_brx->frameCount() > brxHalfway);
        const auto lastOs3Frame = [&] {
            const auto frames = m_os3->requests(0x1A);
            // The first four bytes of the payload come before the channel data and are left out of
            // the comparison.
            return frames.isEmpty() ? QByteArray() : frames.last().payload.mid(4);
        };
        QTRY_COMPARE_WITH_TIMEOUT(lastOs3Frame(), last, ArrivesMs);
        QVERIFY(os3Halfway > 0);
        QVERIFY(m_os3->requests(0x1A).size() > os3Halfway);

        // A show goes up to the USB show player.
        QByteArray show(2000, Qt::Uninitialized);
        // A period of 253 does not line up with blocks of 256 or 512 bytes, so a lost or repeated
        // block shows: byte 512 is 6, where byte 0 is 0.
        for (int i = 0; i < show.size(); ++i)
            show[i] = char(i % 253);
        QBuffer source(&show);
        QVERIFY(source.open(QIODevice::ReadOnly));
        m_module->writeFile(brx()->uid(), &source, QStringLiteral("PARTY.SHO"));
        // The buffer is a local of this test, so the test waits here for the upload to end before
        // it goes out of scope.
        QTRY_COMPARE_WITH_TIMEOUT(lastValue(brx(), "usb_wrote_file"), QVariant(true), ArrivesMs);
        QCOMPARE(m_brx->showFile(), show);
        QVERIFY(brx()->deviceQueue().isEmpty());
    }

    // Pulled while it plays live frames: a fault closes the link, and the
    // player is found and connected again once it is back.
    void os3PulledMidFrames()
    {
        QVERIFY(discoverBoth());
        PlayerDevice* player = os3();
        const quint32 uid = player->uid();
        QVERIFY(connectPlayer(player));
        QSignalSpy faults(m_module, &DorvModule::dorvDeviceFault);
        for (int n = 0; n < 20; ++n) {
            // Ten frames go out before the unplugging and ten after it, so the driver still has
            // work when the device is gone.
            if (n == 10)
                m_os3->chip()->unplug();
            m_module->setPortDMXBuffer(uid, true, 0, QVector<quint8>(512, quint8(n)), false, true, 0);
            QTest::qWait(25);
        }
        QVERIFY(faultClosed(player, faults));
        QCOMPARE(faults.first().at(0).toUInt(), uid);
        // The player is no longer available, yet the module still knows it. That is what lets it
        // return with the same uid.
        QVERIFY(!m_module->currentlyAvailableDeviceUIDList().contains(uid));
        QVERIFY(m_module->deviceUIDList().contains(uid));

        // The old emulator is removed and the bus cleared before the new one is built. Plugging in
        // directly would build the new one while the old still existed.
        m_os3.reset();
        m_bus.clear();
        plugOs3();
        QVERIFY(discoverBoth());
        // Same pointer and a single entry in the list: the returning serial was matched to the
        // known player instead of making a second one.
        QCOMPARE(os3(), player);
        QCOMPARE(m_module->os3Factory()->discoveredDeviceList(), QList<quint32>{uid});
        QVERIFY(m_module->currentlyAvailableDeviceUIDList().contains(uid));
        QVERIFY(connectPlayer(player));
    }

    void brxPulledMidUpload()
    {
        QVERIFY(discoverBoth());
        PlayerDevice* player = brx();
        const quint32 uid = player->uid();
        QVERIFY(connectPlayer(player));
        QSignalSpy faults(m_module, &DorvModule::dorvDeviceFault);
        // Added after the connection is up, so the fault cannot disturb connecting.
        m_brx->addFault({BrxPlayerEmulator::Fault::Close, 1, "custom_show.sho"});
        QByteArray show(6000, 'x');
        QBuffer source(&show);
        QVERIFY(source.open(QIODevice::ReadOnly));
        m_module->writeFile(uid, &source, QStringLiteral("PARTY.SHO"));
        // The upload has to report its failure as well; a caller waiting for this property would
        // otherwise wait for ever.
        QTRY_COMPARE_WITH_TIMEOUT(lastValue(player, "usb_wrote_file"), QVariant(false), ArrivesMs);
        QVERIFY(faultClosed(player, faults));
        QCOMPARE(faults.first().at(0).toUInt(), uid);

        plugBrx();
        QVERIFY(discoverBoth());
        QCOMPARE(brx(), player);
        // The last reported value was false since the fault, so this succeeds only on a new report
        // of true.
        QVERIFY(connectPlayer(player));
    }
};

LP_TEST_MAIN(TestPlayerLinks)
#include "tst_playerlinks.moc"
