/*
 * Runs RuloDriverThread against emulated interfaces and checks both the bytes on the wire and what
 * the driver reports. A command leaves the test through a signal, is carried out on the driver's
 * own thread, and its reports return as queued signals that a recorder stores on the test's
 * thread. Reports may be read only after settle(), which waits for the driver and then delivers
 * them. Some tests instead open a handle themselves and call the driver's frame functions
 * directly. Each test starts from a fresh clock, recorder and bus, and the driver is shut down
 * before the objects it uses are destroyed.
 */
#include "devicelib/rdmhelper.h"
#include "devicelib/rulodriverthread.h"
#include "devicelib/zqcommand.h"
#include "support/commandsource.h"
#include "support/fakeclock.h"
#include "support/ruloemulator.h"
#include "support/simusbbus.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_lightdata.h"
#include "support/arrives.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QTest>

#include <memory>

using namespace ZqDeviceLib;

namespace {

// Goes into slot 0 of each command and has to come back in the ends and faults that the driver
// reports.
constexpr quint32 Uid = 7;
// The default emulated interface has this number, so a driver bound to it finds that interface and
// passes over others.
constexpr quint64 BoundSerial = RuloDriverThread::SerialPrefix | 0x00012345;

// What the driver reports, collected on the test's thread.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // The lists keep the order of arrival and grow over the whole test. A test that compares a
    // complete list must clear it between commands.
    QList<QPair<QString, QVariant>> values;
    QList<int> ended;
    QList<QPair<quint32, quint32>> faults;
    QList<QPair<quint64, quint16>> discovered;
    QList<int> progress;
    QList<QPair<QString, QVariant>> rdm;
    QList<quint64> rdmFound;

    // The recorder is the context object of each connection and lives on the test's thread, so the
    // lambdas run there and the lists need no lock. The price is that nothing arrives until that
    // thread delivers its posted events.
    void watch(RuloDriverThread* driver)
    {
        connect(driver, &DriverThread::devicePropertyValue, this,
                [this](quint32, QString name, QVariant v) { values.append({name, v}); });
        connect(driver, &RuloDriverThread::endLastCommand, this, [this](int uid) { ended.append(uid); });
        connect(driver, &RuloDriverThread::dorvDeviceFault, this,
                [this](quint32 uid, quint32 id) { faults.append({uid, id}); });
        connect(driver, &RuloDriverThread::discoveredDevice, this,
                [this](quint64 sn, quint16 fw) { discovered.append({sn, fw}); });
        connect(driver, &RuloDriverThread::updateFirmwareProgress, this, [this](int p) { progress.append(p); });
    }

    void watch(RDMHelper* helper)
    {
        connect(helper, &RDMHelper::rdmPropertyValue, this,
                [this](quint32, const QString& name, const QVariant& v) { rdm.append({name, v}); });
        connect(helper, &RDMHelper::discoveredRDMFixture, this, [this](quint64 uid) { rdmFound.append(uid); });
    }

    // Comparing the whole result with a list of one value checks in one step that the report came,
    // that it came once and what it said. Without a match the list is empty.
    QList<QVariant> valuesOf(const QString& name) const
    {
        QList<QVariant> out;
        for (const auto& v : values)
            if (v.first == name)
                out.append(v.second);
        return out;
    }
};

// Slots 0 and 1 are filled in first, so an entry in fields may replace them. The slots used here
// are 26 refresh period, 27 image size, 28 RDM UID, 29 fixture id, 30 property name and 31 value
// to write. The caller decides who deletes the command.
ZqCommand* makeCommand(ASYNCCMD code, std::initializer_list<std::pair<int, QVariant>> fields = {})
{
    auto* command = new ZqCommand;
    command->setCommand(code);
    command->arguments()[0] = Uid;
    command->arguments()[1] = 0;
    for (const auto& s : fields)
        command->arguments()[s.first] = s.second;
    return command;
}

// The fast reads give a byte 20 ms (real time) to come: a test that pushes
// bytes itself waits until they are in the chip driver's hands, so a busy
// machine cannot make it fail.
bool waitHeld(FT_HANDLE handle, int count)
{
    // Measured in real time and not on the fake clock, because the wait is for another part of the
    // program to do its work.
    QDeadlineTimer deadline(ArrivesMs);
    for (;;) {
        quint32 held = 0;
        if (FT_GetQueueStatus(handle, &held) == Ftd2xx::StatusOk && int(held) >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
}

// Neighbouring bytes differ and the pattern repeats only after 256 of them: 3, 10, 17 and so on up
// to 255 at index 36, then 6. A byte lost or two adjacent 64-byte pages swapped would therefore
// show in the comparison.
QByteArray imageOf(int size)
{
    QByteArray image(size, '\0');
    for (int k = 0; k < size; ++k)
        image[k] = char((k * 7 + 3) & 0xFF);
    return image;
}

} // namespace

// Makes the enum usable as a column type in the data tables. The macro has to stand outside any
// namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(RuloEmulator::Fault)

// The interface's driver on its own thread, talking through the chip driver
// to an emulated interface on a simulated bus.
class TestRuloDriverThread : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    std::unique_ptr<FakeClock> m_clock;
    std::vector<std::unique_ptr<RuloEmulator>> m_interfaces;
    std::unique_ptr<Recorder> m_recorder;
    std::unique_ptr<CommandSource> m_source;
    std::unique_ptr<RDMHelper> m_helper;
    // Not held by a smart pointer: cleanup() ends the driver through shutdown() and then only
    // drops the pointer.
    RuloDriverThread* m_driver = nullptr;
    // Opened by a test itself, for the frame helpers.
    FT_HANDLE m_handle = nullptr;

    RuloEmulator& addInterface(const RuloInterfaceSpec& spec = RuloInterfaceSpec())
    {
        m_interfaces.push_back(std::make_unique<RuloEmulator>(m_bus, spec));
        return *m_interfaces.back();
    }
    // The first interface added. It needs an earlier addInterface(), since front() on an empty
    // vector is undefined.
    RuloEmulator& rulo() { return *m_interfaces.front(); }

    // The driver is bound and watched before commands are connected to it, so no report can be
    // missed. With Unbound the association is left out, which gives a driver that discovers but
    // does not connect.
    void start(quint64 serialNumber = BoundSerial)
    {
        m_driver = new RuloDriverThread;
        if (serialNumber != RuloDriverThread::Unbound)
            m_driver->associateWithSN(serialNumber);
        m_recorder->watch(m_driver);
        connect(m_source.get(), &CommandSource::command, m_driver, &RuloDriverThread::receiveCommand);
    }

    // Needs start() first, because the engine is built on the driver. Without this call the driver
    // has no RDM engine at all, a state some tests want.
    void withHelper()
    {
        m_helper = std::make_unique<RDMHelper>(m_driver);
        m_recorder->watch(m_helper.get());
        m_driver->setHelper(m_helper.get());
    }

    void send(ZqCommand* command) { emit m_source->command(command); }

    // Runs a command the supply owns to its end; the reports are in.
    void run(ZqCommand* command)
    {
        // Keeps the command alive until settle() has returned, while the driver works on the
        // pointer on its own thread. Light data must not go through here: the driver deletes that
        // command, and it would be freed twice.
        std::unique_ptr<ZqCommand> owned(command);
        send(command);
        settle();
    }

    // The empty call is queued behind the commands already sent, so it returns only when the
    // driver has finished them. Their reports then still wait as posted events for this thread,
    // and the second line delivers them. Without it the recorder would look empty.
    void settle()
    {
        QMetaObject::invokeMethod(m_driver, [] {}, Qt::BlockingQueuedConnection);
        QCoreApplication::sendPostedEvents();
    }

    // Clears the reported values and the frames of the connect itself, so that each test counts
    // only what its own command causes.
    void connectInterface()
    {
        run(makeCommand(ASYNCCMD::UsbConnect));
        QCOMPARE(m_recorder->valuesOf("usb_connected"), QList<QVariant>{true});
        QVERIFY(m_driver->isOpen());
        m_recorder->values.clear();
        for (auto& r : m_interfaces)
            r->clearFrames();
    }

    // Opens the first device on the bus from the test's thread, past the driver's own connect. The
    // handle is kept in the member so that cleanup() closes it even after a failed check.
    void openDirectly()
    {
        m_handle = m_driver->openFTDIDevice(0);
        QVERIFY(m_handle);
    }

private slots:
    // The clock goes in before any driver is started, so that the driver runs on it from its first
    // step.
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        m_clock->install();
        m_recorder = std::make_unique<Recorder>();
        m_source = std::make_unique<CommandSource>();
    }

    void cleanup()
    {
        // Only a handle that is still open is closed. The driver's version query takes the handle
        // by reference and sets it to null when it closes it, which prevents a second close here.
        if (m_handle)
            FT_Close(m_handle);
        m_handle = nullptr;
        if (m_driver)
            m_driver->shutdown();
        m_driver = nullptr;
        // The helper goes only after the driver has shut down, since the driver holds a plain
        // pointer to it and could still be using it.
        m_helper.reset();
        m_source.reset();
        m_recorder.reset();
        m_interfaces.clear();
        m_bus.clear();
        m_clock.reset();
    }

    void startsNamedOnItsThread()
    {
        start();
        QCOMPARE(m_driver->objectName(), QStringLiteral("RuloDriverThread"));
        QCOMPARE(m_driver->rtti(), DriverThread::RuloDriver);
        // The object itself must belong to its worker thread. Queued commands run on the
        // receiver's thread, so otherwise the work would be done on the test's thread.
        QCOMPARE(m_driver->thread(), m_driver->workerThread());
        QCOMPARE(m_driver->serialNumber(), BoundSerial);
    }

    // ------------------------------------------------------------ frames

    void dmxFramesOnTheWire_data()
    {
        QTest::addColumn<int>("startCode");
        QTest::addColumn<int>("slotCount");
        QTest::addColumn<int>("label");
        // Start code 0 goes out under label 6, another start code under label 7. The second row
        // also has a short frame of 24 slots.
        QTest::newRow("start code 0, 512 slots") << 0 << 512 << 6;
        QTest::newRow("another start code") << 0x17 << 24 << 7;
    }
    void dmxFramesOnTheWire()
    {
        QFETCH(int, startCode);
        QFETCH(int, slotCount);
        QFETCH(int, label);
        addInterface();
        start();
        connectInterface();
        // The connect has already written its own requests to the chip, so only the bytes after
        // this point belong to the frame.
        const QByteArray before = rulo().chip()->written(0);
        QByteArray levels(slotCount, '\0');
        for (int k = 0; k < slotCount; ++k)
            levels[k] = char(k * 13);
        ZqCommand* command = makeCommand(ASYNCCMD::SendZqDMX);
        auto* packet = new ZqDMX_LightData;
        packet->setLightData(reinterpret_cast<const unsigned char*>(levels.constData()), quint16(slotCount));
        packet->setStartCode(quint8(startCode));
        command->setZqDMXPacket(packet);
        send(command); // the driver deletes it
        settle();

        // The length counts the start code with the slots and is sent low byte first: 512 slots
        // give 513, that is 01 02, and 24 slots give 25, that is 19 00. Around it stand the start
        // byte, the label and the end byte, so a frame is six bytes longer than its slots.
        QByteArray expected;
        expected.append(char(0x7E)).append(char(label));
        expected.append(char((slotCount + 1) & 0xFF)).append(char((slotCount + 1) >> 8));
        expected.append(char(startCode)).append(levels).append(char(0xE7));
        QCOMPARE(rulo().chip()->written(0).mid(before.size()), expected);
        QCOMPARE(expected.size(), slotCount + 6);
        QVERIFY(m_recorder->faults.isEmpty());
    }

    void outgoingFramesFitTheirBuffer()
    {
        addInterface();
        start();
        openDirectly();
        // The frame adds five bytes: start, label, two for the length and the end. 1018 data bytes
        // thus make 1023 on the wire, and 1019 would make 1024 and are refused as a whole, with
        // nothing written.
        const QByteArray data(1019, '\x55');
        const auto* bytes = reinterpret_cast<const quint8*>(data.constData());
        QVERIFY(!m_driver->sendData(m_handle, 7, bytes, 1019));
        QCOMPARE(rulo().chip()->written(0).size(), 0);
        QVERIFY(m_driver->sendData(m_handle, 7, bytes, 1018));
        QCOMPARE(rulo().chip()->written(0).size(), 1023);
        QVERIFY(!m_driver->sendData(nullptr, 7, bytes, 4));
    }

    void incomingFrames_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("received");
        const QByteArray full(512, '\x42');
        // The limit lies at 512 data bytes. A frame that announces 513 is refused although the
        // buffer in the test has room for 600.
        QTest::newRow("512 data bytes accepted") << RuloEmulator::frame(5, full) << false << 512;
        QTest::newRow("513 announced refused") << RuloEmulator::frame(5, full + "x") << false << 0;
        // The stray bytes include a start byte of their own, directly before a real frame. The
        // reader has to find its place again, pass over the frames with labels 3 and 10, and
        // return only the six bytes of the one asked for.
        QTest::newRow("noise and other labels skipped")
            << QByteArray("\x01\xE7\x7E", 3) + RuloEmulator::frame(3, "abcde") + RuloEmulator::frame(10, "abcd")
                   + RuloEmulator::frame(5, "wanted")
            << true << 6;
        // Seven bytes are the four of the header and three of the six announced, so the reader
        // must give up and not hand out a part.
        QTest::newRow("cut short") << RuloEmulator::frame(5, "wanted").left(7) << false << 0;
        QTest::newRow("cut short, fast") << RuloEmulator::frame(5, "wanted").left(7) << true << 0;
        QByteArray badEnd = RuloEmulator::frame(5, "wanted");
        badEnd[badEnd.size() - 1] = '\x7E';
        QTest::newRow("no end delimiter") << badEnd << true << 0;
        // An empty frame gives 0 just as silence does, so a caller cannot tell the two apart from
        // the count.
        QTest::newRow("empty frame") << RuloEmulator::frame(5, QByteArray()) << true << 0;
        QTest::newRow("silence") << QByteArray() << true << 0;
    }
    void incomingFrames()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, fast);
        addInterface();
        start();
        openDirectly();
        if (!bytes.isEmpty()) {
            rulo().push(bytes);
            QVERIFY(waitHeld(m_handle, int(bytes.size())));
        }
        // An exactly sized heap buffer: the sanitizer catches any overrun.
        std::vector<quint8> buffer(600);
        const int got = m_driver->receiveData(m_handle, 5, buffer.data(), int(buffer.size()), fast);
        QTEST(got, "received");
        if (got > 0) {
            const QByteArray data(reinterpret_cast<const char*>(buffer.data()), got);
            // Counts back from the end over the one end byte, so the same expression also serves
            // the row with other frames in front. For "wanted" it takes the six bytes before that
            // last one.
            QCOMPARE(data, bytes.mid(bytes.size() - got - 1, got)); // the last frame's data
        }
    }

    void shortOrFaultyRepliesCountAsNone_data()
    {
        QTest::addColumn<int>("label");
        QTest::addColumn<RuloEmulator::Fault>("fault");
        QTest::newRow("serial short") << 10 << RuloEmulator::Fault::Short;
        QTest::newRow("serial cut") << 10 << RuloEmulator::Fault::Cut;
        QTest::newRow("serial bad end") << 10 << RuloEmulator::Fault::BadEnd;
        QTest::newRow("serial silent") << 10 << RuloEmulator::Fault::Silent;
        QTest::newRow("parameters short") << 3 << RuloEmulator::Fault::Short;
        QTest::newRow("page result short") << 2 << RuloEmulator::Fault::Short;
    }
    void shortOrFaultyRepliesCountAsNone()
    {
        QFETCH(int, label);
        QFETCH(RuloEmulator::Fault, fault);
        addInterface();
        start();
        // Each label is reached through the function that waits for that reply: the serial number
        // for 10, the parameters for 3 and an upload for 2. The first two give 0 when the reply
        // cannot be used.
        switch (label) {
        case 10:
            openDirectly();
            rulo().addFault(10, fault, 2);
            QCOMPARE(m_driver->getFTDIDeviceSerialNumber(m_handle), quint64(0));
            break;
        case 3:
            openDirectly();
            rulo().addFault(3, fault, 2);
            QCOMPARE(m_driver->getFTDIDeviceFirmwareVersion(m_handle), quint16(0));
            QVERIFY(!m_handle); // closed with the failure
            QCOMPARE(rulo().chip()->openHandles(), 0);
            break;
        // A page result is read only during an upload, so this case needs a connected driver and
        // an image of an accepted size, not just an open handle.
        case 2: {
            connectInterface();
            rulo().addFault(2, fault, 2);
            auto* upload = makeCommand(ASYNCCMD::SetFirmware, {{27, 6144}});
            upload->byteArray() = imageOf(6144);
            run(upload);
            // The first page's result never came whole: the upload fails there.
            QCOMPARE(m_recorder->valuesOf("usb_fw_version_string"), QList<QVariant>{0});
            QCOMPARE(rulo().frames(2).size(), 1);
            QVERIFY(!m_driver->isOpen());
            break;
        }
        }
    }

    void rdmReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("length");
        QByteArray packet(40, '\0');
        for (int k = 0; k < packet.size(); ++k)
            packet[k] = char(0xCC + k);
        // The first data byte of the frame is a status, 0 for a good packet, and is not part of
        // what the caller gets. A packet of 40 bytes with room for 10 is cut to 10 and still
        // counts as received.
        QTest::newRow("cut to the room") << RuloEmulator::frame(5, QByteArray(1, '\0') + packet) << 10
                                         << int(RDMLine::Received) << 10;
        QTest::newRow("whole") << RuloEmulator::frame(5, QByteArray(1, '\0') + packet) << 258
                               << int(RDMLine::Received) << 40;
        QTest::newRow("bad status") << RuloEmulator::frame(5, QByteArray(1, '\1') + packet) << 258
                                    << int(RDMLine::ReceiveError) << 258;
        QTest::newRow("nothing") << QByteArray() << 258 << int(RDMLine::NothingReceived) << 258;
    }
    void rdmReplies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, room);
        addInterface();
        start();
        connectInterface();
        if (!bytes.isEmpty()) {
            rulo().push(bytes);
            QVERIFY(waitHeld(m_driver->openHandle(), int(bytes.size())));
        }
        auto buffer = std::vector<quint8>(size_t(room));
        // Carries the room in and the received length out. When the status is bad or nothing came,
        // it keeps the room it was given, 258 in those rows.
        quint16 length = quint16(room);
        int result = -1;
        // Runs on the driver's thread, which owns the open connection. The call blocks until it is
        // done, so the references to the local buffer and length stay valid.
        QMetaObject::invokeMethod(
            m_driver, [&] { result = m_driver->recvRDMResponse(buffer.data(), &length); },
            Qt::BlockingQueuedConnection);
        QTEST(result, "result");
        QTEST(int(length), "length");
        // The packet starts at byte 5 of the pushed frame, after four header bytes and the status
        // byte.
        if (result == RDMLine::Received)
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.data()), length), bytes.mid(5, length));
    }

    // ------------------------------------------------------- find and connect

    void discoveryReportsEachInterface()
    {
        addInterface();
        RuloInterfaceSpec other;
        other.serialNumber = 0x777;
        other.firmware = 0x0105;
        other.product = "usb serial converter";
        other.usbSerial = "EN000777";
        addInterface(other);
        // Told apart by its USB texts alone: the check that nothing was written to it shows that
        // the driver did not even ask it for a serial number.
        RuloInterfaceSpec stranger;
        stranger.product = "Ostrel 3";
        stranger.usbSerial = "ZqA00001";
        RuloEmulator& notOne = addInterface(stranger);
        start(RuloDriverThread::Unbound);
        run(makeCommand(ASYNCCMD::DiscoverDevices));
        // The serial numbers are reported with the prefix added, so 0x777 becomes 0x454E00000777,
        // and in the order in which the interfaces were added. Every handle has to be closed again
        // afterwards.
        QCOMPARE(m_recorder->discovered,
                 (QList<QPair<quint64, quint16>>{{BoundSerial, 0x0203}, {0x454E00000777ull, 0x0105}}));
        QVERIFY(notOne.chip()->written(0).isEmpty());
        for (auto& r : m_interfaces)
            QCOMPARE(r->chip()->openHandles(), 0);
    }

    // Discovery belongs to a driver without a serial number. A bound one ignores the command
    // before it writes a byte.
    void boundDriverDoesNotDiscover()
    {
        addInterface();
        start();
        run(makeCommand(ASYNCCMD::DiscoverDevices));
        QVERIFY(m_recorder->discovered.isEmpty());
        QVERIFY(rulo().chip()->written(0).isEmpty());
    }

    // The command is ended and a fault with id 1 reported, both with the uid from the command. No
    // usb_connected value is sent, so a listener must not wait for a false.
    void connectWithNoInterfaceFails()
    {
        start();
        run(makeCommand(ASYNCCMD::UsbConnect));
        QCOMPARE(m_recorder->ended, QList<int>{int(Uid)});
        QCOMPARE(m_recorder->faults, (QList<QPair<quint32, quint32>>{{Uid, 1}}));
        QVERIFY(m_recorder->valuesOf("usb_connected").isEmpty());
    }

    void connectKeepsTheMatchingInterface()
    {
        RuloInterfaceSpec other;
        other.serialNumber = 0x777;
        other.usbSerial = "EN000777";
        // The wrong interface is added first, so the driver meets it first and has to close it
        // again before it goes on to the matching one.
        RuloEmulator& first = addInterface(other);
        RuloEmulator& second = addInterface();
        start();
        run(makeCommand(ASYNCCMD::UsbConnect));
        QCOMPARE(m_recorder->valuesOf("usb_connected"), QList<QVariant>{true});
        QVERIFY(m_recorder->faults.isEmpty());
        QCOMPARE(first.chip()->openHandles(), 0);
        QCOMPARE(second.chip()->openHandles(), 1);
    }

    void connectAsksASilentInterfaceAgain()
    {
        RuloEmulator& r = addInterface();
        r.addFault(10, RuloEmulator::Fault::Silent);
        start();
        // Uses run() and not connectInterface(), which would clear the frames. The first request
        // for the serial number stays unanswered and the second succeeds, so two are counted.
        run(makeCommand(ASYNCCMD::UsbConnect));
        QCOMPARE(m_recorder->valuesOf("usb_connected"), QList<QVariant>{true});
        QCOMPARE(r.frames(10).size(), 2);
    }

    // The command has no effect at all here: neither a value nor an end nor a fault comes back.
    void unboundDriverDoesNotConnect()
    {
        addInterface();
        start(RuloDriverThread::Unbound);
        run(makeCommand(ASYNCCMD::UsbConnect));
        QVERIFY(m_recorder->values.isEmpty());
        QVERIFY(m_recorder->ended.isEmpty());
        QVERIFY(m_recorder->faults.isEmpty());
    }

    void disconnectIsAlwaysAnswered()
    {
        addInterface();
        start();
        run(makeCommand(ASYNCCMD::UsbDisconnect));
        QCOMPARE(m_recorder->valuesOf("usb_connected"), QList<QVariant>{false});
        // connectInterface() compares the whole list of values with a single true, so the false
        // from the first disconnect has to go.
        m_recorder->values.clear();
        connectInterface();
        withHelper();
        run(makeCommand(ASYNCCMD::UsbDisconnect));
        QCOMPARE(m_recorder->valuesOf("usb_connected"), QList<QVariant>{false});
        QVERIFY(!m_driver->isOpen());
        QCOMPARE(rulo().chip()->openHandles(), 0);
        // Identify is switched off for every fixture on the way out.
        const QList<RuloEmulator::Frame> rdm = rulo().frames(7);
        QCOMPARE(rdm.size(), 1);
        // The destination UID of an RDM packet starts at its fourth byte, after the start code,
        // the sub-start code and the length. Six bytes of FF address all fixtures at once, so one
        // frame is enough.
        QCOMPARE(rdm.first().data.mid(3, 6), QByteArray(6, '\xFF'));
    }

    // --------------------------------------------------------- output rate

    void refreshRate_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("reported");
        QTest::addColumn<bool>("open");
        // The period in milliseconds becomes frames per second: 50 ms gives 1000 / 50 = 20, while
        // 20 ms would give 50 and 10 ms 100, both held to 40. The report repeats the period that
        // was asked for, even where the rate was capped.
        QTest::newRow("20 ms") << 20 << false << 40 << 20 << true;
        QTest::newRow("50 ms") << 50 << false << 20 << 50 << true;
        QTest::newRow("10 ms is capped") << 10 << false << 40 << 10 << true;
        // The rate stays at the 33 it had, as nothing is written, yet the command is still
        // answered, with 0. The row without a parameters reply also reports 0 but closes the
        // interface.
        QTest::newRow("0 ms sends nothing") << 0 << false << 33 << 0 << true;
        QTest::newRow("no parameters reply") << 20 << true << 33 << 0 << false;
    }
    void refreshRate()
    {
        QFETCH(int, period);
        QFETCH(bool, silent);
        RuloInterfaceSpec spec;
        spec.outputRate = 33;
        addInterface(spec);
        start();
        connectInterface();
        // Only after the connect, which needs its answers from the interface.
        rulo().setSilent(silent);
        run(makeCommand(ASYNCCMD::SetRefreshRate, {{26, quint32(period)}}));
        QTEST(int(rulo().outputRate()), "rate");
        QCOMPARE(m_recorder->valuesOf("refresh_rate").size(), 1);
        QTEST(m_recorder->valuesOf("refresh_rate").first().toInt(), "reported");
        QTEST(m_driver->isOpen(), "open");
        if (period == 0)
            QVERIFY(rulo().frames().isEmpty());
        const QList<RuloEmulator::Frame> set = rulo().frames(4);
        if (!set.isEmpty()) // the interface's own bytes go back as they came
            QCOMPARE(set.first().data.left(4), QByteArray("\x03\x02\x09\x01", 4));
    }

    // ------------------------------------------------------------ firmware

    void firmwareUpload_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("refusedPage");
        QTest::addColumn<int>("unplugPage");
        QTest::addColumn<QVariant>("result");
        QTest::addColumn<int>("pagesSent");
        QTest::addColumn<bool>("open");
        // The upload is 96 pages of 64 bytes, 6144 in all. Sizes up to 6207 still hold 96 whole
        // pages and their tail is not sent, while 6208 would make a 97th. Other sizes are refused
        // before the upload begins, and the interface stays open.
        QTest::newRow("every page accepted") << 6144 << -1 << -1 << QVariant(0x0203) << 96 << true;
        QTest::newRow("largest size") << 6207 << -1 << -1 << QVariant(0x0203) << 96 << true;
        QTest::newRow("6000 bytes refused") << 6000 << -1 << -1 << QVariant(false) << 0 << true;
        QTest::newRow("6208 bytes refused") << 6208 << -1 << -1 << QVariant(false) << 0 << true;
        // A refused page does not stop the upload: all 96 pages go out, the result is false and
        // the interface stays open. An unplug at page 5 ends it after pages 0 to 5, six frames,
        // with an int 0 and a closed interface.
        QTest::newRow("one page refused") << 6144 << 10 << -1 << QVariant(false) << 96 << true;
        QTest::newRow("unplugged mid-upload") << 6144 << -1 << 5 << QVariant(0) << 6 << false;
    }
    void firmwareUpload()
    {
        QFETCH(int, size);
        QFETCH(int, refusedPage);
        QFETCH(int, unplugPage);
        QFETCH(int, pagesSent);
        addInterface();
        start();
        connectInterface();
        if (refusedPage >= 0)
            rulo().refusePage(refusedPage);
        if (unplugPage >= 0)
            rulo().unplugAtPage(unplugPage);
        ZqCommand* upload = makeCommand(ASYNCCMD::SetFirmware, {{27, size}});
        upload->byteArray() = imageOf(size);
        run(upload);

        const QList<QVariant> results = m_recorder->valuesOf("usb_fw_version_string");
        QCOMPARE(results.size(), 1);
        QFETCH(QVariant, result);
        // The type is compared on its own because false and 0 mean different failures, while
        // QVariant can take them as equal.
        QCOMPARE(results.first().typeId(), result.typeId());
        QCOMPARE(results.first(), result);
        QCOMPARE(rulo().frames(2).size(), pagesSent);
        QCOMPARE(rulo().uploadsBegun(), pagesSent > 0 ? 1 : 0);
        QTEST(m_driver->isOpen(), "open");
        if (result == QVariant(0x0203)) {
            QCOMPARE(rulo().uploaded(), imageOf(size).left(6144));
            QCOMPARE(m_recorder->progress.size(), 96);
            // Progress is the percentage of the given size, rounded down, once a page. The first
            // page gives 64 * 100 / 6144 = 1, and the last gives 100 for 6144 bytes but only 98
            // for 6207, whose tail is not sent.
            QCOMPARE(m_recorder->progress.first(), 1);
            QCOMPARE(m_recorder->progress.last(), 6144 * 100 / size);
            QVERIFY(std::is_sorted(m_recorder->progress.begin(), m_recorder->progress.end()));
        }
    }

    // ----------------------------------------------------------------- RDM

    void rdmThroughTheInterface()
    {
        RuloEmulator& r = addInterface();
        r.rdm().addResponder(0x12340000A1ull).footprint = 6;
        r.rdm().addResponder(0x7FF000000002ull);
        start();
        connectInterface();
        withHelper();
        // A reply that comes later than the fast read's 20 ms is missed, on
        // a busy test machine as on the wire: a discovery may be run again.
        for (int attempt = 0; attempt < 3 && m_recorder->rdmFound.size() < 2; ++attempt) {
            // Starts each attempt from an empty list. A fixture found in an earlier, incomplete
            // run would otherwise be counted twice, and the loop would stop with one still
            // missing.
            m_recorder->rdmFound.clear();
            run(makeCommand(ASYNCCMD::DiscoverFixtures));
        }
        QCOMPARE(m_recorder->rdmFound.size(), 2);
        QVERIFY(m_recorder->rdmFound.contains(0x12340000A1ull));
        QVERIFY(m_recorder->rdmFound.contains(0x7FF000000002ull));
        QVERIFY(!r.frames(11).isEmpty());

        for (int attempt = 0; attempt < 3 && !m_recorder->rdm.contains(QPair<QString, QVariant>(QStringLiteral("rdm_footprint"), 6)); ++attempt)
            run(makeCommand(ASYNCCMD::RdmPropertyGet, {{28, 0x12340000A1ull}, {29, 55}, {30, "rdm_footprint"}}));
        // Other values may come on the way, so the footprint is looked for at the end of the list.
        // The read was answered, and the driver therefore sends no end of its own.
        QCOMPARE(m_recorder->rdm.last(), (QPair<QString, QVariant>{"rdm_footprint", 6}));
        QVERIFY(m_recorder->ended.isEmpty());

        run(makeCommand(ASYNCCMD::RdmPropertySet,
                        {{28, 0x12340000A1ull}, {29, 55}, {30, "fixture_dmx_offset"}, {31, 101}}));
        QCOMPARE(r.rdm().responder(0x12340000A1ull)->startAddress, quint16(102)); // the offset is zero-based
        // The result of a write comes from the driver as a device property, while values that are
        // read come from the RDM engine.
        QCOMPARE(m_recorder->valuesOf("rdm_Programmed").first(), QVariant(true));
    }

    void rdmReadsWithoutAnAnswerEnd_data()
    {
        // There are two ways to have nothing to ask: no engine, or an engine that does not know
        // the name. In both the driver must end the command itself, because no value will come
        // that could end it in the device's queue.
        QTest::addColumn<bool>("helper");
        QTest::addColumn<QString>("name");
        QTest::newRow("no RDM engine") << false << "rdm_footprint";
        QTest::newRow("unknown name") << true << "rdm_colour";
    }
    void rdmReadsWithoutAnAnswerEnd()
    {
        QFETCH(bool, helper);
        QFETCH(QString, name);
        addInterface();
        start();
        connectInterface();
        if (helper)
            withHelper();
        run(makeCommand(ASYNCCMD::RdmPropertyGet, {{28, 0x1234ull}, {29, 55}, {30, name}}));
        QCOMPARE(m_recorder->ended, QList<int>{int(Uid)});
        // The read is given up before anything goes on the wire, so the fixture UID needs no
        // responder behind it.
        QVERIFY(rulo().frames().isEmpty());
    }
};

LP_TEST_MAIN(TestRuloDriverThread)
#include "tst_rulodriverthread.moc"
