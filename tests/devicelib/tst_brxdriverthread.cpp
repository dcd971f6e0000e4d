/*
 * Drives a BrxDriverThread as its device would: commands go in through a queued signal, are
 * carried out on the driver's thread against an emulated player on a serial port, and the reports
 * come back queued to the test's thread. The fixture builds the player, lets a discovery find it
 * and ties a fresh driver to its serial number before each test, then takes everything down in the
 * opposite direction. Reports collects each signal in lists, and the tests run the event loop
 * until a list has grown to the expected size. Where time matters, a fake clock is installed, and
 * it is advanced only after the player is known to have received the request, so limits can be
 * checked to the millisecond.
 */
#include "devicelib/brxdriverthread.h"
#include "devicelib/device.h"
#include "devicelib/variantpointer.h"
#include "devicelib/zqcommand.h"
#include "support/arrives.h"
#include "support/brxplayeremulator.h"
#include "support/commandsource.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/testmain.h"
#include "zqdmx/zqdmx_lightdata.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using ZqDeviceLib::BrxDriverThread;
using ZqDeviceLib::CBrxUSBInterface;
using ZqDeviceLib::pointerFromVariant;
using ZqDeviceLib::variantFromPointer;
using BrxFault = BrxPlayerEmulator::Fault;

// Lets the fault be a test data column. The macro has to stand at global scope, which is why it is
// outside the namespace below.
Q_DECLARE_METATYPE(BrxPlayerEmulator::Fault)

namespace {
constexpr quint32 Uid = 7;
// The same number that init() gives the player as the text "9A0B0C0D"; the two have to agree for
// the driver to find its player.
constexpr quint64 PlayerSerial = 0x9A0B0C0D; // the top bit set


// Everything a driver reports, gathered on the test's thread.
class Reports : public QObject
{
    Q_OBJECT
public:
    struct Property
    {
        quint32 uid;
        QString name;
        QVariant value;
    };

    // The connections are queued because the driver emits on its own thread. The lambdas then run
    // on the thread this object lives in, so the lists need no lock, but they grow only while that
    // thread runs its event loop. A driver made later is watched as well, and its reports are
    // added to those of the earlier one.
    void watch(BrxDriverThread* driver)
    {
        const auto queued = Qt::QueuedConnection;
        connect(driver, &BrxDriverThread::devicePropertyValue, this,
                [this](quint32 uid, const QString& name, const QVariant& value) {
                    properties.append({uid, name, value});
                    sequence.append(name);
                },
                queued);
        connect(driver, &BrxDriverThread::devicePropertyObjectValue, this,
                [this](quint32, const QString& name, const QObject* object) { objects.append({name, object}); }, queued);
        connect(driver, &BrxDriverThread::endLastCommand, this, [this](int uid) { ended.append(uid); }, queued);
        connect(driver, &BrxDriverThread::dorvDeviceFault, this,
                [this](quint32 uid, quint32 fault) {
                    faults.append({uid, fault});
                    sequence.append(QStringLiteral("fault %1").arg(fault));
                },
                queued);
        connect(driver, &BrxDriverThread::unidirectionalCommandReply, this,
                [this](quint32 uid, quint8 port, quint32 code) { replies.append({uid, port, code}); }, queued);
        connect(driver, &BrxDriverThread::discoveredDevice, this,
                [this](quint64 sn, quint64 fw, const QString&) { discovered.append({sn, fw}); }, queued);
        connect(driver, &BrxDriverThread::log, this,
                [this](LOGPRIORITY priority, LOGTYPE, const QString&, const QString& text) {
                    logs.append({int(priority), text});
                },
                queued);
    }

    QStringList names() const
    {
        QStringList list;
        for (const Property& p : properties)
            list << p.name;
        return list;
    }

    QList<Property> properties;
    // Property names and faults ("fault 2") in the order they came.
    QStringList sequence;
    // Filled by the signal that carries an object pointer. The effects test expects it to stay
    // empty, since effect values cross as plain maps.
    QList<QPair<QString, const QObject*>> objects;
    QList<int> ended;
    QList<QPair<quint32, quint32>> faults;
    QList<std::tuple<quint32, quint8, quint32>> replies;
    QList<QPair<quint64, quint64>> discovered;
    // Priority as a number, and text. Some tests look for a line in here to learn how far the
    // driver has got.
    QList<QPair<int, QString>> logs;
};

}

// The USB show player's driver: commands in, properties out, on its own
// thread, over the real serial link to the player emulator.
class TestBrxDriverThread : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readsSerialAndFirmwareTexts_data();
    void readsSerialAndFirmwareTexts();
    void discoveryReportsPlayers();
    void connectTwiceThenDisconnect();
    void connectWithoutPlayerFails();
    void connectAsksThePlayerWhoItIs_data();
    void connectAsksThePlayerWhoItIs();
    void commandsWithoutLinkAreAnswered_data();
    void commandsWithoutLinkAreAnswered();
    void laterInterfaceWithSameSerialWins();
    void fileListNamesTheShow();
    void effectObjects();
    void activeEffect();
    void downloadToPath();
    void failedDownloadKeepsTheOldFile_data();
    void failedDownloadKeepsTheOldFile();
    void downloadToBufferWithLimit();
    void uploadAndAbortedUpload();
    void programCommandRepliesAtOnce();
    void liveFrames();
    void aSilentPlayerFailsAFrameWithinASecond();
    void aFileListThePlayerCouldNotGiveIsNoList_data();
    void aFileListThePlayerCouldNotGiveIsNoList();
    void shutdownCutsAWaitShort();
    void shutdownCutsALookShort();
    void aConnectWaitsForADiscoveryAskingOnItsPort();

private:
    // Sends a command; the driver deletes a live frame, the test every other.
    void send(ASYNCCMD code, const QList<QPair<int, QVariant>>& args = {}, ZqDMX* packet = nullptr,
              QPointer<ZqCommand>* watch = nullptr);
    void connectDriver();
    void makeDriver(quint64 serial);

    std::unique_ptr<BrxPlayerEmulator> m_player;
    FakeSerialPortLister m_lister;
    std::unique_ptr<Reports> m_reports;
    std::unique_ptr<CommandSource> m_source;
    // Keeps the sent commands alive until cleanup, because the driver may still be reading one
    // after send() has returned. Live frames are left out, as the driver deletes those.
    std::vector<std::unique_ptr<ZqCommand>> m_commands;
    // Not deleted by the tests: a driver is ended with shutdown() and the pointer is then dropped.
    // Null means there is nothing left for cleanup to end.
    BrxDriverThread* m_driver = nullptr;
};

void TestBrxDriverThread::init()
{
    // Set anew for each test, since several tests change it to suit their case. The 5000 is also
    // the step by which the silent connect test advances its clock.
    FakeSerialPortLister::setByteWaitMs(5000);
    m_lister.install();
    m_player = std::make_unique<BrxPlayerEmulator>();
    m_player->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0D")));
    m_lister.addPlayer(m_player->portName());
    // Asks the player who it is and puts it in the shared interface list, so the driver made below
    // has an interface for its serial number. The descriptor and the port must be set before this;
    // the records of the question are cleared after it.
    QCOMPARE(CBrxUSBInterface::getControllerList(true).size(), 1);
    m_player->clearRecords();
    m_source = std::make_unique<CommandSource>();
    m_reports = std::make_unique<Reports>();
    // Last, because makeDriver() connects the driver to both the reports and the command source.
    makeDriver(PlayerSerial);
}

// The order matters. The driver ends first, as it may still be using a command or the player's
// port. The port list is emptied before the interface list is refreshed, so that no interface for
// this player carries over to the next test, and the player itself goes last.
void TestBrxDriverThread::cleanup()
{
    if (m_driver)
        m_driver->shutdown();
    m_driver = nullptr;
    m_commands.clear();
    m_reports.reset();
    m_source.reset();
    m_lister.clear();
    CBrxUSBInterface::getControllerList(true);
    m_player.reset();
}

// Replaces the current driver, ending it first. What it has already reported stays in the lists,
// so a test that makes a second driver has to allow for the entries of the first.
void TestBrxDriverThread::makeDriver(quint64 serial)
{
    if (m_driver)
        m_driver->shutdown();
    m_driver = new BrxDriverThread;
    // Without a serial number the driver belongs to no player; that is the kind of driver that
    // answers a discovery command.
    if (serial != BrxDriverThread::NoSerialNumber)
        m_driver->associateWithSN(serial);
    m_reports->watch(m_driver);
    connect(m_source.get(), &CommandSource::command, m_driver, &BrxDriverThread::receiveCommand,
            Qt::QueuedConnection);
}

// Builds a command and queues it to the driver, returning before it is carried out. Argument 0 is
// set to Uid first and the given arguments are stored after it, so a test can send another uid
// with {0, 42}. A watch pointer becomes null when the command is deleted, which shows who disposed
// of it.
void TestBrxDriverThread::send(ASYNCCMD code, const QList<QPair<int, QVariant>>& args, ZqDMX* packet,
                               QPointer<ZqCommand>* watch)
{
    auto* command = new ZqCommand;
    command->setCommand(code);
    command->arguments()[0] = Uid;
    for (const auto& arg : args)
        command->arguments()[arg.first] = arg.second;
    command->setZqDMXPacket(packet);
    if (watch)
        *watch = command;
    // Keeping a live frame here as well would delete it twice: once by the driver and again in
    // cleanup.
    if (code != ASYNCCMD::SendZqDMX)
        m_commands.emplace_back(command);
    emit m_source->command(command);
}

// Counts from the present size, so it also works for a second connect later in a test. It expects
// exactly one new report; anything else still on its way at the time would be mistaken for the
// answer.
void TestBrxDriverThread::connectDriver()
{
    const int before = int(m_reports->properties.size());
    send(ASYNCCMD::UsbConnect);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), before + 1, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_connected"));
    QCOMPARE(m_reports->properties.last().value, QVariant(true));
    // What the connect asked the player (who it is) is no test's business.
    m_player->clearRecords();
}

// A connect opens the port its player was found on, and the player there
// must say it is the one: one that says nothing is silent; one that says it
// is another, or says nothing that reads, is not the player, which is then
// looked for on every port. Nothing but that question is sent to it.
void TestBrxDriverThread::connectAsksThePlayerWhoItIs_data()
{
    // An empty descriptor stands for a player that hangs instead of answering. The "no player"
    // text does contain the right serial number but is not JSON, so finding the digits somewhere
    // in the answer must not be enough.
    QTest::addColumn<QByteArray>("descriptor");
    QTest::addColumn<quint32>("fault");
    QTest::newRow("another player") << BrxPlayerEmulator::descriptorJson(QStringLiteral("5E6F7A8B"))
                                    << quint32(ZqDeviceLib::Device::NotFoundFault);
    QTest::newRow("no player") << QByteArray("serial_number: 9A0B0C0D")
                               << quint32(ZqDeviceLib::Device::NotFoundFault);
    QTest::newRow("silent") << QByteArray() << quint32(ZqDeviceLib::Device::SilentFault);
}

void TestBrxDriverThread::connectAsksThePlayerWhoItIs()
{
    QFETCH(QByteArray, descriptor);
    QFETCH(quint32, fault);
    FakeClock clock;
    clock.install();
    if (descriptor.isEmpty())
        m_player->hangAt(0, BrxPlayerEmulator::Hang::Silent);
    else
        m_player->setDescriptor(descriptor);
    send(ASYNCCMD::UsbConnect);
    if (descriptor.isEmpty()) {
        // Waiting for the hang first makes sure the question is under way. Advancing earlier would
        // move the clock before the wait had begun, and the wait would then never end.
        QTRY_VERIFY_WITH_TIMEOUT(m_player->hasHung(), ArrivesMs);
        clock.advance(5000);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->faults.size(), 1, ArrivesMs);
    QCOMPARE(m_reports->faults.at(0), qMakePair(Uid, fault));
    // A failed connect gives a single "usb_connected" with false, next to the one fault. The
    // driver must neither report twice nor claim a link.
    QCOMPARE(m_reports->names(), QStringList{"usb_connected"});
    QCOMPARE(m_reports->properties.at(0).value, QVariant(false));
    QVERIFY(!m_driver->isConnected());
    // The silent player swallows its one question whole: packets, not requests.
    QVERIFY(!m_player->hostPackets().isEmpty());
    // A stranger may sit on the port, so this checks that it was sent the harmless question and no
    // other request.
    for (const BrxPlayerEmulator::HostPacket& packet : m_player->hostPackets())
        QVERIFY2(packet.payload.startsWith("GET /v1/descriptor.json "), packet.payload.constData());
    m_player->recover();
}

void TestBrxDriverThread::readsSerialAndFirmwareTexts_data()
{
    QTest::addColumn<QString>("serialText");
    QTest::addColumn<quint64>("serial");
    QTest::addColumn<QString>("firmwareText");
    QTest::addColumn<quint64>("firmware");
    // The firmware number holds the first two parts of the text in its third and second byte.
    // "V1P2P3" gives 0x010200, the last part being left out, and "V12P34" in the next row gives
    // 0x0C for 12 and 0x22 for 34, so 0x0C2200.
    QTest::newRow("factory serial") << "10020000" << quint64(268566528) << "V1P2P3" << quint64(0x010200);
    QTest::newRow("top bit set") << "9A0B0C0D" << quint64(0x9A0B0C0D) << "V12P34" << quint64(0x0C2200);
    // The first firmware part is missing in "VP2" and counts as 0, which leaves 0x000200. "V1" in
    // the next row has no second part at all and gives 0 as a whole.
    QTest::newRow("all ones") << "FFFFFFFF" << quint64(0xFFFFFFFF) << "VP2" << quint64(0x000200);
    QTest::newRow("not hex") << "XYZ" << quint64(0) << "V1" << quint64(0);
    // The text needs 33 bits. It is refused with 0; cutting it to 32 bits would give FFFFFFFF,
    // which is a valid serial number in the row above.
    QTest::newRow("too wide") << "1FFFFFFFF" << quint64(0) << "" << quint64(0);
}

void TestBrxDriverThread::readsSerialAndFirmwareTexts()
{
    QFETCH(QString, serialText);
    QFETCH(quint64, serial);
    QFETCH(QString, firmwareText);
    QFETCH(quint64, firmware);
    QCOMPARE(BrxDriverThread::serialNumberFromText(serialText), serial);
    QCOMPARE(BrxDriverThread::firmwareFromText(firmwareText), firmware);
}

void TestBrxDriverThread::discoveryReportsPlayers()
{
    BrxPlayerEmulator factory;
    BrxPlayerEmulator unreadable;
    factory.setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("10020000"), QStringLiteral("V3P1P9")));
    unreadable.setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("not a serial")));
    m_lister.addPlayer(factory.portName());
    m_lister.addPlayer(unreadable.portName());

    // A player's own driver does not discover.
    send(ASYNCCMD::DiscoverDevices);
    // Commands are carried out in the order they are sent, so the reply to this one proves that
    // the discovery command before it has been dealt with. Only then does an empty list of found
    // players mean anything.
    send(ASYNCCMD::DvDorvProgram);
    QTRY_COMPARE(m_reports->replies.size(), 1);
    QVERIFY(m_reports->discovered.isEmpty());
    QVERIFY(factory.requests().isEmpty());

    makeDriver(BrxDriverThread::NoSerialNumber);
    send(ASYNCCMD::DiscoverDevices);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->discovered.size(), 2, ArrivesMs);
    // Players are reported in the order their ports were added. The firmware "V3P1P9" arrives as
    // 0x030100 by the rule tested above.
    QCOMPARE(m_reports->discovered.at(0), qMakePair(PlayerSerial, quint64(0x010200)));
    QCOMPARE(m_reports->discovered.at(1), qMakePair(quint64(268566528), quint64(0x030100)));
    QCOMPARE(m_reports->logs.last(), qMakePair(100, QStringLiteral("Searching for Brx devices...")));
    // The player whose serial number cannot be read is not reported, yet its interface is in the
    // list: three interfaces against two reports.
    QCOMPARE(CBrxUSBInterface::getControllerList(false).size(), 3);
}

void TestBrxDriverThread::connectTwiceThenDisconnect()
{
    connectDriver();
    QVERIFY(m_driver->isConnected());
    QVERIFY(m_driver->getDeviceInterface()->isOpen());

    // A connect on an open link is answered with true straight away. The player has recorded no
    // request since connectDriver() cleared its records, so it was not asked again.
    send(ASYNCCMD::UsbConnect);
    QTRY_COMPARE(m_reports->properties.size(), 2);
    QCOMPARE(m_reports->properties.last().value, QVariant(true));
    QVERIFY(m_reports->logs.contains(qMakePair(600, QStringLiteral("commandUSBConnect(): Brisel already connected."))));
    QVERIFY(m_player->requests().isEmpty());

    m_player->setActiveEffect(QStringLiteral("rainbow"));
    send(ASYNCCMD::UsbEnableLivePlay, {{31, true}});
    QTRY_COMPARE(m_reports->properties.size(), 3);
    QCOMPARE(m_player->outputStream(), QStringLiteral("passthrough"));

    // Disconnecting switches live play off first.
    send(ASYNCCMD::UsbDisconnect);
    // Two reports come from the disconnect, after the three from the two connects and the switch
    // to live play.
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 5, ArrivesMs);
    QCOMPARE(m_reports->names().mid(3), (QStringList{"usb_live_play_enabled", "usb_connected"}));
    // This true says that the switch succeeded, not that live play is on: the player's output is
    // back on "active_effect".
    QCOMPARE(m_reports->properties.at(3).value, QVariant(true));
    QCOMPARE(m_reports->properties.at(4).value, QVariant(false));
    QCOMPARE(m_player->outputStream(), QStringLiteral("active_effect"));
    QVERIFY(!m_driver->isConnected());
    // The interface stays in the list, closed and free for the next connect.
    const CBrxUSBInterface::Handle interface = m_driver->getDeviceInterface();
    QVERIFY(interface && !interface->isOpen() && !interface->isClaimed());
    // Shows that the claim and the port really were given back, as a second connect on the same
    // interface would fail otherwise.
    connectDriver();
}

void TestBrxDriverThread::connectWithoutPlayerFails()
{
    makeDriver(0x12345678);
    send(ASYNCCMD::UsbConnect);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->faults.size(), 1, ArrivesMs);
    QCOMPARE(m_reports->properties.size(), 1);
    QCOMPARE(m_reports->properties.at(0).name, QStringLiteral("usb_connected"));
    QCOMPARE(m_reports->properties.at(0).value, QVariant(false));
    // A command that fails is also marked as ended, under its own uid, so that its sender does not
    // wait for it.
    QCOMPARE(m_reports->ended, (QList<int>{int(Uid)}));
    // Looked for on every port, and not found there either.
    QCOMPARE(m_reports->faults.at(0), qMakePair(Uid, quint32(ZqDeviceLib::Device::NotFoundFault)));

    // A serial wider than 32 bits never matches.
    makeDriver(PlayerSerial | (quint64(1) << 32));
    // The low 32 bits are those of a player that is in the list. Comparing only them would hand
    // this driver a player that is not its own.
    QVERIFY(!m_driver->getDeviceInterface());
}

void TestBrxDriverThread::commandsWithoutLinkAreAnswered_data()
{
    // The codes are plain numbers and are cast to ASYNCCMD in the test. An empty property marks
    // the live frame, the one command here that gives no report.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("property");
    QTest::newRow("disconnect") << 5 << "usb_connected";
    QTest::newRow("file list") << 7 << "usb_got_file_list";
    QTest::newRow("write file") << 8 << "usb_wrote_file";
    QTest::newRow("get file to path") << 9 << "usb_got_file";
    QTest::newRow("get file to buffer") << 10 << "usb_got_file2";
    QTest::newRow("send object") << 11 << "usb_sent_qobject";
    QTest::newRow("get object") << 12 << "usb_got_qobject";
    QTest::newRow("get active effect") << 13 << "usb_got_active_effect";
    QTest::newRow("set active effect") << 14 << "usb_active_effect_set";
    QTest::newRow("live play") << 15 << "usb_live_play_enabled";
    QTest::newRow("live frame") << 16 << "";
}

void TestBrxDriverThread::commandsWithoutLinkAreAnswered()
{
    QFETCH(int, code);
    QFETCH(QString, property);
    QPointer<ZqCommand> watch;
    // Sent without the arguments the commands normally carry: with no link, the driver has to
    // answer before it looks at them.
    send(ASYNCCMD(code), {}, code == int(ASYNCCMD::SendZqDMX) ? new ZqDMX_LightData : nullptr, &watch);
    // A later command marks the end of this one.
    send(ASYNCCMD::DvDorvProgram);
    QTRY_COMPARE(m_reports->replies.size(), 1);
    if (property.isEmpty()) {
        QVERIFY(!watch); // a live frame is used up
        QVERIFY(m_reports->properties.isEmpty());
    } else {
        QVERIFY(watch); // every other command stays with its sender
        QCOMPARE(m_reports->names(), QStringList{property});
        QCOMPARE(m_reports->properties.at(0).value, QVariant(false));
    }
    // Having no link is not a fault of the device. The commands fail quietly, and nothing may
    // reach the port.
    QVERIFY(m_reports->faults.isEmpty());
    QVERIFY(m_player->hostPackets().isEmpty());
}

void TestBrxDriverThread::laterInterfaceWithSameSerialWins()
{
    BrxPlayerEmulator twin;
    twin.setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("9A0B0C0D")));
    twin.setActiveEffect(QStringLiteral("twin effect"));
    m_lister.addPlayer(twin.portName());
    QCOMPARE(CBrxUSBInterface::getControllerList(true).size(), 2);
    // The driver was tied to the serial number before the twin appeared, yet it now gives the
    // twin's interface: the lookup follows the refreshed list, and the later entry wins.
    QCOMPARE(m_driver->getDeviceInterface()->portInfo().portName, twin.portName());

    connectDriver();
    send(ASYNCCMD::UsbGetActiveEffect);
    QTRY_COMPARE(m_reports->properties.size(), 2);
    QCOMPARE(m_reports->properties.last().value.toString(), QStringLiteral("twin effect"));
    // The twin is local to this test and is gone before cleanup, so the link to it is closed here.
    // A disconnect gives two reports, which makes four in all.
    send(ASYNCCMD::UsbDisconnect);
    QTRY_COMPARE(m_reports->properties.size(), 4);
}

void TestBrxDriverThread::fileListNamesTheShow()
{
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 2000));
    connectDriver();
    send(ASYNCCMD::UsbGetFileList);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_got_file_list"));
    // The show "party" is listed in capitals with the extension, together with its size in bytes.
    QCOMPARE(m_reports->properties.last().value.toMap(), (QVariantMap{{"PARTY.SHO", 2000}}));

    // Without a show the list holds one empty name.
    m_player->setShowFile(QByteArray());
    send(ASYNCCMD::UsbGetFileList);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 3, ArrivesMs);
    QCOMPARE(m_reports->properties.last().value.toMap(), (QVariantMap{{QString(), 0}}));
}

// Effects cross as their name and plain values: the driver sends the values
// it is given and answers a read with the values the player holds.
void TestBrxDriverThread::effectObjects()
{
    connectDriver();
    const QVariantMap values{{"speed", 30}, {"label", "wash"}};
    // Argument 29 is the effect's name, which becomes the path, 26 holds the values and 28 the
    // names to leave out. "label" is sent although it is listed in 28, because the driver passes
    // the values on as they are.
    send(ASYNCCMD::UsbSendObject,
         {{26, values}, {28, QStringList{"objectName", "label"}}, {29, QStringLiteral("color_wash")}});
    QTRY_COMPARE(m_reports->properties.size(), 2);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_sent_qobject"));
    QCOMPARE(m_reports->properties.last().value, QVariant(true));
    auto request = m_player->requests().last();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.path, QByteArray("/v1/color_wash.json"));
    // What to leave out was left out when the values were read.
    QCOMPARE(request.json.toVariantMap(), values);

    // The word "reset" in argument 28 turns the same command into a DELETE of the effect; the
    // values that come with it are not used to set anything.
    send(ASYNCCMD::UsbSendObject, {{26, values}, {28, QStringList{"reset"}}, {29, QStringLiteral("color_wash")}});
    QTRY_COMPARE(m_reports->properties.size(), 3);
    request = m_player->requests().last();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.path, QByteArray("/v1/color_wash.json"));

    m_player->setEffect(QStringLiteral("sparkle"), R"({"speed": 77, "label": "fizz"})");
    send(ASYNCCMD::UsbGetObject, {{29, QStringLiteral("sparkle")}});
    QTRY_COMPARE(m_reports->properties.size(), 4);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_got_qobject"));
    QCOMPARE(m_reports->properties.last().value.toMap(), (QVariantMap{{"speed", 77}, {"label", "fizz"}}));
    QVERIFY(m_reports->objects.isEmpty());

    // The player holds no effect of this name. The answer is false under the same property, so a
    // receiver has to tell a map from a bool.
    send(ASYNCCMD::UsbGetObject, {{29, QStringLiteral("missing")}});
    QTRY_COMPARE(m_reports->properties.size(), 5);
    QCOMPARE(m_reports->properties.last().value, QVariant(false));
}

void TestBrxDriverThread::activeEffect()
{
    connectDriver();
    send(ASYNCCMD::UsbSetActiveEffect, {{27, QStringLiteral("rainbow")}});
    // One command, two reports: the driver confirms the change and then reports which effect is
    // active. With the connect's own report that makes three.
    QTRY_COMPARE(m_reports->properties.size(), 3);
    QCOMPARE(m_reports->names().mid(1), (QStringList{"usb_active_effect_set", "usb_got_active_effect"}));
    QCOMPARE(m_reports->properties.at(2).value.toString(), QStringLiteral("rainbow"));
    QCOMPARE(m_player->activeEffect(), QStringLiteral("rainbow"));
}

void TestBrxDriverThread::downloadToPath()
{
    const QByteArray show = BrxPlayerEmulator::showFileNamed("party", 5000);
    m_player->setShowFile(show);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("party.lp3"));
    connectDriver();
    // Argument 25 names the show on the player and 14 the local path. On success the value
    // reported is that path, not true.
    send(ASYNCCMD::UsbGetFileToPath, {{25, QStringLiteral("PARTY.SHO")}, {14, path}});
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_got_file"));
    QCOMPARE(m_reports->properties.last().value.toString(), path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), show);
}

void TestBrxDriverThread::failedDownloadKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("haveShow");
    QTest::addColumn<BrxFault>("fault");
    // Which packet of the reply the fault strikes. From 2 on, part of the show has already
    // arrived, so these rows show that data received before the failure does not touch the old
    // file.
    QTest::addColumn<int>("replyPacket");
    QTest::newRow("no show on the player") << false << BrxFault::ReplyCut << -1;
    QTest::newRow("cut off mid-download") << true << BrxFault::ReplyCut << 2;
    QTest::newRow("bad length mid-download") << true << BrxFault::ReplyLength << 2;
    QTest::newRow("closed mid-download") << true << BrxFault::Close << 3;
}

void TestBrxDriverThread::failedDownloadKeepsTheOldFile()
{
    QFETCH(bool, haveShow);
    QFETCH(BrxFault, fault);
    QFETCH(int, replyPacket);
    // There is no fake clock here, so this wait passes in real time; it is kept short so that a
    // reply that breaks off does not hold up the test.
    FakeSerialPortLister::setByteWaitMs(300);
    if (haveShow)
        m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 5000));
    m_player->addFault({fault, -1, "GET /v1/custom_show.sho", replyPacket, 2057});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("party.lp3"));
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the show downloaded last week");
    }
    connectDriver();
    send(ASYNCCMD::UsbGetFileToPath, {{25, QStringLiteral("PARTY.SHO")}, {14, path}});
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_got_file"));
    QCOMPARE(m_reports->properties.last().value, QVariant(false));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("the show downloaded last week"));
    // Beyond the old content being kept, no partly written second file may be left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"party.lp3"});
    // Only a player that is gone is a fault; a bad answer is a failed request.
    QCOMPARE(m_reports->faults.isEmpty(), fault != BrxFault::Close);
}

void TestBrxDriverThread::downloadToBufferWithLimit()
{
    const QByteArray show = BrxPlayerEmulator::showFileNamed("party", 5000);
    m_player->setShowFile(show);
    connectDriver();
    QBuffer buffer; // opened by the driver when it is not
    // Argument 30 carries the device as a pointer and 32 the most bytes wanted. The buffer is on
    // the stack, so the test must not return before the driver has answered.
    send(ASYNCCMD::UsbGetFileToDevice, {{30, variantFromPointer(&buffer)}, {32, 60}});
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_got_file2"));
    // The report hands back the pointer it was given, so the receiver can tell which device was
    // filled. It is only an address; the buffer still belongs to the sender.
    QCOMPARE(pointerFromVariant(m_reports->properties.last().value), static_cast<void*>(&buffer));
    QCOMPARE(buffer.data(), show.left(60));
}

void TestBrxDriverThread::uploadAndAbortedUpload()
{
    connectDriver();
    QByteArray data(20000, Qt::Uninitialized);
    // The pattern repeats every 251 bytes. As 251 is odd and prime, blocks of a power of two never
    // line up with it, so a lost, doubled or swapped block of such a size changes the data
    // compared below.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    QBuffer source(&data);
    QVERIFY(source.open(QIODevice::ReadOnly));
    send(ASYNCCMD::UsbWriteFile, {{24, variantFromPointer(&source)}, {14, QStringLiteral("PARTY.SHO")}});
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.last().name, QStringLiteral("usb_wrote_file"));
    QCOMPARE(m_reports->properties.last().value, QVariant(true));
    QCOMPARE(m_player->showFile(), data);

    // The device aborts while the upload runs: the first progress report
    // comes after the header packet, so the abort meets the next one.
    connect(m_driver, &BrxDriverThread::fileTransferProgress, m_driver,
            [this] { m_driver->handleAbortFileTransfer(); }, Qt::DirectConnection);
    send(ASYNCCMD::UsbWriteFile, {{24, variantFromPointer(&source)}});
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 3, ArrivesMs);
    QCOMPARE(m_reports->properties.last().value, QVariant(false));
    // The upload stopped at its second packet, while 20000 bytes of data were still to come: the
    // abort takes effect between packets, not at the end.
    QCOMPARE(m_player->requests().last().packets, 2);

    // No source device is given this time. The command has to be answered with false like any
    // other failure.
    send(ASYNCCMD::UsbWriteFile);
    QTRY_COMPARE(m_reports->properties.size(), 4);
    QCOMPARE(m_reports->properties.last().value, QVariant(false));
    // Neither an abort nor a missing source says anything about the player, so no device fault is
    // raised.
    QVERIFY(m_reports->faults.isEmpty());
}

void TestBrxDriverThread::programCommandRepliesAtOnce()
{
    connectDriver();
    send(ASYNCCMD::DvDorvProgram, {{1, 3}});
    QTRY_COMPARE(m_reports->replies.size(), 1);
    // Argument 1 is the port, and it comes back in the reply. The player is not involved at all,
    // which makes this command useful as an end marker in other tests.
    QCOMPARE(m_reports->replies.at(0), std::make_tuple(Uid, quint8(3), quint32(6)));
    QVERIFY(m_player->hostPackets().isEmpty());
}

void TestBrxDriverThread::liveFrames()
{
    connectDriver();
    auto* frame = new ZqDMX_LightData;
    // The values wrap at 256, so neighbouring channels differ and a shift by one shows up.
    for (int i = 0; i < 512; ++i)
        frame->setLightData(quint16(i), static_cast<unsigned char>(i * 3));
    send(ASYNCCMD::SendZqDMX, {}, frame);
    QTRY_COMPARE(m_player->frameCount(), 1);
    const QByteArray body = m_player->lastFrame();
    // A zero byte leads, followed by the 512 channels, so channel n is at n + 1. Byte 100 is
    // channel 99: 99 * 3 = 297, which wraps to 41.
    QCOMPARE(body.size(), 513);
    QCOMPARE(body.at(0), '\0');
    QCOMPARE(static_cast<unsigned char>(body.at(100)), static_cast<unsigned char>(99 * 3));

    // A player that stops answering turns a frame into a device fault.
    send(ASYNCCMD::UsbDisconnect);
    QTRY_COMPARE(m_reports->properties.size(), 3);
    FakeSerialPortLister::setByteWaitMs(200);
    connectDriver();
    m_player->addFault({BrxFault::AckSilence, -1});
    // The frame carries uid 42 instead of the Uid used to connect, and the fault must come back
    // under 42: it is reported for the command that met it.
    send(ASYNCCMD::SendZqDMX, {{0, 42}}, new ZqDMX_LightData);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->faults.size(), 1, ArrivesMs);
    QCOMPARE(m_reports->faults.at(0), qMakePair(quint32(42), quint32(ZqDeviceLib::Device::SilentFault)));
}

// Frames come 40 a second: a player that leaves one unanswered for a second
// (on the program's clock) has stopped answering, however long a request may
// wait otherwise.
void TestBrxDriverThread::aSilentPlayerFailsAFrameWithinASecond()
{
    // Far longer than a frame may wait, so a fault after one second can only come from the frame's
    // own limit.
    FakeSerialPortLister::setByteWaitMs(60000);
    FakeClock clock;
    clock.install();
    connectDriver();
    // Whatever happens, a wait still on ends before the clock goes.
    const auto release = qScopeGuard([&] {
        clock.advance(60000);
        (void)QTest::qWaitFor([&] { return !m_reports->faults.isEmpty(); }, ArrivesMs);
    });
    // The text limits the fault to the frame's request, leaving others alone.
    m_player->addFault({BrxFault::AckSilence, -1, "passthrough"});
    send(ASYNCCMD::SendZqDMX, {{0, 42}}, new ZqDMX_LightData);
    // The frame has reached the player, so its wait is running before the clock is moved.
    QTRY_COMPARE_WITH_TIMEOUT(m_player->hostPackets().size(), 1, ArrivesMs);
    clock.advance(CBrxUSBInterface::LiveFrameWaitMs - 1);
    // Lets queued reports through. Without it the check below would pass even if the fault had
    // been raised one millisecond too early.
    QTest::qWait(0);
    QVERIFY(m_reports->faults.isEmpty());
    clock.advance(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->faults.size(), 1, ArrivesMs);
    QCOMPARE(m_reports->faults.at(0), qMakePair(quint32(42), quint32(ZqDeviceLib::Device::SilentFault)));
}

// What the player holds is not known when it could not be asked: the list
// fails, and the fault that says why comes first.
void TestBrxDriverThread::aFileListThePlayerCouldNotGiveIsNoList_data()
{
    QTest::addColumn<int>("hang");
    QTest::addColumn<quint32>("fault");
    QTest::newRow("silent") << int(BrxPlayerEmulator::Hang::Silent) << quint32(ZqDeviceLib::Device::SilentFault);
    QTest::newRow("unplugged") << int(BrxPlayerEmulator::Hang::Unplugged) << quint32(ZqDeviceLib::Device::LinkGoneFault);
}

void TestBrxDriverThread::aFileListThePlayerCouldNotGiveIsNoList()
{
    QFETCH(int, hang);
    QFETCH(quint32, fault);
    FakeSerialPortLister::setByteWaitMs(1000);
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 2000));
    connectDriver();
    // Only after the connect, which needs an answer from the player to succeed.
    m_player->hangAt(0, BrxPlayerEmulator::Hang(hang));
    // Drops the connect's own "usb_connected", so that the whole sequence can be compared.
    m_reports->sequence.clear();
    send(ASYNCCMD::UsbGetFileList);
    QTRY_VERIFY_WITH_TIMEOUT(m_reports->sequence.contains(QStringLiteral("usb_got_file_list")), ArrivesMs);
    // Comparing the full list checks the order as well as the content. A receiver that sees the
    // failed list already knows the reason, and no second fault follows.
    QCOMPARE(m_reports->sequence,
             (QStringList{QStringLiteral("fault %1").arg(fault), QStringLiteral("usb_got_file_list")}));
    QCOMPARE(m_reports->properties.last().value, QVariant(false));
}

// A driver ended while its player leaves a request unanswered gives the
// request up: ending it does not wait for the request's time-out.
void TestBrxDriverThread::shutdownCutsAWaitShort()
{
    FakeSerialPortLister::setByteWaitMs(60000);
    FakeClock clock;
    clock.install();
    connectDriver();
    m_player->hangAt(0, BrxPlayerEmulator::Hang::Silent);
    // Any request that waits for an answer would do; the player hangs on the first it gets.
    send(ASYNCCMD::UsbGetActiveEffect);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->hasHung(), ArrivesMs);
    // On the program's clock no time passes: only the cut ends the wait.
    std::atomic<bool> ended{false};
    // Takes the driver out of the fixture, so that cleanup does not shut it down a second time.
    BrxDriverThread* driver = std::exchange(m_driver, nullptr);
    // shutdown() may block, so it runs on a thread of its own. The test's thread stays free to
    // watch the flag and, if the cut fails, to move the clock on.
    std::thread owner([&] {
        driver->shutdown();
        ended = true;
    });
    const bool cut = QTest::qWaitFor([&] { return ended.load(); }, ArrivesMs);
    // If the wait was not cut, time is advanced past the 60000 ms so that shutdown() can still
    // return. Otherwise the join below would hang the whole program.
    if (!cut)
        clock.advance(60000);
    // Comes before the check, because QVERIFY2 returns on failure, and destroying a std::thread
    // that has not been joined ends the program.
    owner.join();
    QVERIFY2(cut, "the driver waited for its request's time-out");
}

void TestBrxDriverThread::shutdownCutsALookShort()
{
    FakeClock clock;
    clock.install();
    // Another player answers where this one was, and the other ports hold
    // players that answer nothing: the connect looks for it there.
    m_player->setDescriptor(BrxPlayerEmulator::descriptorJson(QStringLiteral("5E6F7A8B")));
    std::vector<std::unique_ptr<BrxPlayerEmulator>> silent;
    // With two silent ports, ending one question is not enough: a shutdown that cut only the first
    // would still be held up by the other.
    for (int i = 0; i < 2; ++i) {
        silent.push_back(std::make_unique<BrxPlayerEmulator>());
        silent.back()->hangAt(0, BrxPlayerEmulator::Hang::Silent);
        m_lister.addPlayer(silent.back()->portName());
    }
    send(ASYNCCMD::UsbConnect);
    // Both players have been asked although neither answers and no time passes, so the ports are
    // asked side by side. The shutdown then meets a look that is fully under way.
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(silent.cbegin(), silent.cend(),
                                         [](const auto& player) { return player->swallowed() > 0; }),
                             ArrivesMs);
    // On the program's clock no time passes: only the cut ends the look.
    std::atomic<bool> ended{false};
    BrxDriverThread* driver = std::exchange(m_driver, nullptr);
    std::thread owner([&] {
        driver->shutdown();
        ended = true;
    });
    const bool cut = QTest::qWaitFor([&] { return ended.load(); }, ArrivesMs);
    // Failing, time runs until the look has given up every question.
    while (!ended.load()) {
        // Moves in steps rather than one leap, since a wait that begins after an advance needs
        // time of its own. The loop runs until shutdown() has returned, so the join cannot hang.
        clock.advance(1000);
        QTest::qWait(1);
    }
    owner.join();
    QVERIFY2(cut, "the driver waited for the look's questions");
}

// A connect that comes while a discovery asks the player who it is waits for
// the discovery to give the port back, then opens it and connects, rather
// than failing to open it; connected, its interface is what the next
// discovery lists for the player, port open, and the link carries requests.
void TestBrxDriverThread::aConnectWaitsForADiscoveryAskingOnItsPort()
{
    // The player stops while it is being asked, which keeps the discovery on the port for as long
    // as the test wants.
    m_player->pauseUploadAt(0);
    // Written by the discovery thread and read here only after wait() has returned, so it needs no
    // lock.
    QList<CBrxUSBInterface::Handle> list;
    std::unique_ptr<QThread> discovery(QThread::create([&list] { list = CBrxUSBInterface::getControllerList(true); }));
    // Covers an early return from a failed check. The player is resumed first, since the discovery
    // could not finish otherwise, and a QThread must not be destroyed while it runs. On the normal
    // way out both calls find nothing left to do.
    auto finish = qScopeGuard([&] {
        m_player->resume();
        discovery->wait();
    });
    discovery->start();
    QTRY_VERIFY_WITH_TIMEOUT(m_player->isPaused(), ArrivesMs);
    send(ASYNCCMD::UsbConnect);
    // The connect has come to the port: it waits for it, or finds it taken.
    const auto cameToThePort = [this] {
        return std::any_of(m_reports->logs.cbegin(), m_reports->logs.cend(), [](const QPair<int, QString>& line) {
            return line.second.contains(QLatin1String("is being asked who is there"))
                   || line.second.contains(QLatin1String("looking for the player on every other port"));
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(cameToThePort(), ArrivesMs);
    m_player->resume();
    QVERIFY(discovery->wait(ArrivesMs));
    QCOMPARE(list.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 1, ArrivesMs);
    QCOMPARE(m_reports->properties.at(0).name, QStringLiteral("usb_connected"));
    QCOMPARE(m_reports->properties.at(0).value, QVariant(true));
    QVERIFY(m_reports->faults.isEmpty());

    // This discovery runs while the link is open. It has to list the driver's own interface, still
    // claimed and open, and not replace it with a new one for the same port.
    const QList<CBrxUSBInterface::Handle> again = CBrxUSBInterface::getControllerList(true);
    QCOMPARE(again.size(), 1);
    QVERIFY(again.at(0)->isClaimed());
    QVERIFY(again.at(0)->isOpen());
    QVERIFY(m_driver->getDeviceInterface() == again.at(0));
    m_player->setActiveEffect(QStringLiteral("rainbow"));
    // A request after the second discovery shows that the open link was left undisturbed by it.
    send(ASYNCCMD::UsbGetActiveEffect);
    QTRY_COMPARE_WITH_TIMEOUT(m_reports->properties.size(), 2, ArrivesMs);
    QCOMPARE(m_reports->properties.at(1).value, QVariant(QStringLiteral("rainbow")));
}

// Both Reports and the test class use Q_OBJECT in this source file, so the moc output is included
// after it.
LP_TEST_MAIN(TestBrxDriverThread)
#include "tst_brxdriverthread.moc"
