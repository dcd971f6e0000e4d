/*
 * Checks CBrxUSBInterface from both ends: the status and results a call gives the host, and the
 * packets, requests, acknowledgements and stored state the emulated player recorded. init() hands
 * a test a fresh player and a link that is already connected, so a test body sets player state or
 * faults, makes calls and compares. In these tests success is 0, a failed read or download is 10
 * and a failed write, upload or reset is 11. The byte wait is a static setting taken up when a
 * port opens, so changing it means reopening the link. The discovery tests at the end work on the
 * static controller list, which outlives a single test and is therefore rebuilt in cleanup().
 */
#include "devicelib/cbrxusbinterface.h"
#include "support/brxplayeremulator.h"
#include "support/fakeclock.h"
#include "support/fakeserialportlister.h"
#include "support/parameterobject.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

using ZqDeviceLib::CBrxUSBInterface;
using Fault = BrxPlayerEmulator::Fault;
using FaultSpec = BrxPlayerEmulator::FaultSpec;

// Lets a Fault travel inside a QVariant, which addColumn<Fault>() and QFETCH(Fault, ...) in the
// data-driven tests depend on.
Q_DECLARE_METATYPE(BrxPlayerEmulator::Fault)

namespace {
// The explicit length is needed because the literal contains NUL bytes: without it the array would
// end after the first byte. The tests expect this as the host's last acknowledgement when it
// breaks off a download.
const QByteArray StopAck("\1\0\0\0", 4);


// Reduces packets to their flags in sending order, so that one comparison checks how a request was
// split. As the tests below use them, 0 is a request in a single packet, 1 opens a split request,
// 2 continues it and 3 ends it.
QList<int> flagsOf(const QList<BrxPlayerEmulator::HostPacket>& packets)
{
    QList<int> flags;
    for (const auto& packet : packets)
        flags << packet.flag;
    return flags;
}

// Adds the result of the comparison as 0 or 1. Method and path must both match, so the HEAD that
// asks about the show file is not mistaken for the GET that fetches it.
int countRequests(const BrxPlayerEmulator& player, const QByteArray& method, const QByteArray& path)
{
    int count = 0;
    for (const auto& request : player.requests())
        count += request.method == method && request.path == path;
    return count;
}
}

// The link to the USB show player, spoken through a real serial port on a
// pseudo-terminal whose other end is the player emulator.
class TestBrxUsbInterface : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one, so no row sees the records or faults of the row before.
    void init();
    void cleanup();

    void requestsTravelAsPackets();
    void acknowledgementFaultsRepeatThePacket_data();
    void acknowledgementFaultsRepeatThePacket();
    void silentPlayerFailsAfterOneWait();
    void downloadStopsAtByteLimit();
    void progressFollowsEveryTenthReplyPacket();
    void retriedDownloadHoldsTheFileOnce_data();
    void retriedDownloadHoldsTheFileOnce();
    void abortedDownloadFails();
    void uploadSendsHeaderThenFragments();
    void emptyUploadDeletes();
    void abortedUploadClosesTheRequestAndFails();
    void missingShowFile();
    void showNameRecord_data();
    void showNameRecord();
    void playbackResources();
    void effectParameters();
    void effectNamesStayInOneRequest_data();
    void effectNamesStayInOneRequest();
    void liveFrame();
    void playerFaultsEndTheCall_data();
    void playerFaultsEndTheCall();

    void discoveryReadsDescriptors();
    void rediscoveryKeepsHeldInterface();
    void silentPortsAreProbedTogether();

private:
    void useShortWaits(int ms = 300);
    QByteArray download(qint64 limit = 0, int* status = nullptr);

    std::unique_ptr<BrxPlayerEmulator> m_player;
    std::unique_ptr<CBrxUSBInterface> m_link;
    FakeSerialPortLister m_lister;
};

void TestBrxUsbInterface::init()
{
    // Has to be set before connect(), which takes it up. The value is long so that a busy machine
    // does not pass for a silent player; tests that must sit out a silence shorten it with
    // useShortWaits().
    FakeSerialPortLister::setByteWaitMs(5000);
    m_lister.install();
    m_player = std::make_unique<BrxPlayerEmulator>();
    // The link is built straight from a port description, without discovery. The serial given here
    // is the one the emulator reports by default, as the comparison with its descriptor in
    // requestsTravelAsPackets() shows.
    m_link = std::make_unique<CBrxUSBInterface>(FakeSerialPortLister::playerPort(m_player->portName()),
                                                QStringLiteral("0A0B0C0D"), QStringLiteral("V1P2P3"), 1024,
                                                QStringLiteral("Brisel"), QStringLiteral("2013-04-02"));
    // Connecting sends the player nothing, and tests rely on that when they count packets from
    // zero right afterwards. If this comparison fails, Qt Test skips the test function.
    QCOMPARE(m_link->connect(), 0);
}

void TestBrxUsbInterface::cleanup()
{
    // The link goes before the player, so it is torn down while the other end of its port still
    // exists.
    m_link.reset();
    m_player.reset();
    m_lister.clear();
    // Rediscovers with no ports listed, so that this test's players do not linger in the static
    // list. That is why the lister is cleared first.
    CBrxUSBInterface::getControllerList(true);
}

// The setting is static and stays in force for ports opened later in the same test; init() puts
// the long wait back for the next one.
void TestBrxUsbInterface::useShortWaits(int ms)
{
    // The wait is read when the port opens.
    FakeSerialPortLister::setByteWaitMs(ms);
    m_link->disconnect();
    QCOMPARE(m_link->connect(), 0);
}

// Downloads into memory and returns whatever arrived, also after a failure. A caller that passes
// status judges the result itself; without it, a result other than 0 fails the test here.
QByteArray TestBrxUsbInterface::download(qint64 limit, int* status)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const int result = m_link->getShowFile(&buffer, limit);
    // On failure QCOMPARE executes a plain return, which does not compile in a function returning
    // a value, so the lambda gives it a void function to leave. The failure is recorded, but
    // download() carries on and still returns the data.
    if (status)
        *status = result;
    else
        [&] { QCOMPARE(result, 0); }();
    return buffer.data();
}

void TestBrxUsbInterface::requestsTravelAsPackets()
{
    QString reply;
    QVERIFY(m_link->read(QStringLiteral("/v1/descriptor.json"), reply));
    QCOMPARE(QJsonDocument::fromJson(reply.trimmed().toUtf8()).object().value("serial_number").toString(),
             QStringLiteral("0A0B0C0D"));
    auto packets = m_player->hostPackets();
    QCOMPARE(packets.size(), 1);
    QCOMPARE(packets.at(0).flag, quint16(0));
    QVERIFY(packets.at(0).checksumValid);
    // Zero is what a packet carries when it goes unchecked, as liveFrame() shows, so a valid
    // checksum alone would not prove that one was computed.
    QVERIFY(packets.at(0).checksum != 0);
    // This ties the payload to the static builder's output and so does not check the wording of
    // the request; emptyUploadDeletes() spells one out byte for byte.
    QCOMPARE(packets.at(0).payload,
             CBrxUSBInterface::wrapInHTTP(CBrxUSBInterface::Get, QStringLiteral("/v1/descriptor.json"), QString()));

    // A long body goes in fragments of 800, reassembled intact by the player.
    m_player->clearRecords();
    // The body is 9 + 1700 + 2 = 1711 bytes. Header and body are cut up as one text, so the first
    // two packets take 1600 bytes and the third holds the remaining 111 plus as many bytes as the
    // header took.
    const QString body = QStringLiteral("{\"text\":\"%1\"}").arg(QString(1700, QLatin1Char('x')));
    QVERIFY(m_link->write(QStringLiteral("/v1/long.json"), body, true, reply));
    packets = m_player->hostPackets();
    QCOMPARE(flagsOf(packets), (QList<int>{1, 2, 3}));
    QCOMPARE(packets.at(0).payload.size(), 800);
    QCOMPARE(packets.at(1).payload.size(), 800);
    QCOMPARE(m_player->requests().value(0).body, body.toUtf8());
    QVERIFY(m_player->requests().value(0).jsonValid);
}

// Here times is the number of acknowledgements the player spoils and sends the number of copies of
// the packet it then sees. A packet goes out three times at most: two spoiled acknowledgements
// leave a third send that succeeds (status 0), while three use up all the sends (status 11).
void TestBrxUsbInterface::acknowledgementFaultsRepeatThePacket_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("times");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("sends");
    QTest::newRow("stop ack once") << Fault::AckStop << 1 << 0 << 2;
    QTest::newRow("short ack once") << Fault::AckShort << 1 << 0 << 2;
    QTest::newRow("bad checksum once") << Fault::AckBadChecksum << 1 << 0 << 2;
    QTest::newRow("stop ack twice") << Fault::AckStop << 2 << 0 << 3;
    QTest::newRow("stop ack three times") << Fault::AckStop << 3 << 11 << 3;
    QTest::newRow("short ack three times") << Fault::AckShort << 3 << 11 << 3;
    QTest::newRow("bad checksum three times") << Fault::AckBadChecksum << 3 << 11 << 3;
}

void TestBrxUsbInterface::acknowledgementFaultsRepeatThePacket()
{
    QFETCH(Fault, fault);
    QFETCH(int, times);
    QFETCH(int, status);
    QFETCH(int, sends);
    m_player->addFault({fault, times});
    QCOMPARE(m_link->setActiveEffectName(QStringLiteral("rainbow")), status);
    const auto packets = m_player->hostPackets();
    QCOMPARE(packets.size(), sends);
    // A repeat has to carry the same payload as the first send, not a rebuilt or shortened one.
    for (const auto& packet : packets)
        QCOMPARE(packet.payload, packets.first().payload);
    // color_wash is what a fresh emulator has active, so a write that was given up must leave the
    // player as it was.
    QCOMPARE(m_player->activeEffect(), status == 0 ? QStringLiteral("rainbow") : QStringLiteral("color_wash"));
}

// Sending again helps against a garbled packet, not against a player that
// has stopped answering: one whole wait, then every request fails at once
// until the link is opened again.
void TestBrxUsbInterface::silentPlayerFailsAfterOneWait()
{
    useShortWaits(300);
    // A count of -1 keeps the fault on until clearFaults().
    m_player->addFault({Fault::AckSilence, -1});
    QElapsedTimer timer;
    timer.start();
    QString name = QStringLiteral("unchanged");
    QCOMPARE(m_link->getActiveEffectName(name), 10);
    // The 30 ms allow for timers that fire slightly early. There is no upper bound, since a loaded
    // machine may take longer; that the packet was not repeated is checked by the packet count
    // instead.
    QVERIFY(timer.elapsed() >= 300 - 30);
    // A failed read leaves the caller's string alone.
    QCOMPARE(name, QStringLiteral("unchanged"));
    QCOMPARE(m_player->hostPackets().size(), 1);
    QVERIFY(m_link->isSilent());
    // Silent and lost are separate states: the port is still there, but nothing answers on it.
    QVERIFY(!m_link->linkLost());

    QCOMPARE(m_link->setActiveEffectName(QStringLiteral("rainbow")), 11);
    QByteArray data(2000, 'u');
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    QCOMPARE(m_link->setShowFile(&source), 11);
    // Still the single packet of the first call, so neither the text write nor the upload put
    // anything on the wire.
    QCOMPARE(m_player->hostPackets().size(), 1);

    m_player->clearFaults();
    // The silent state belongs to the link, so clearing the player's fault is not enough; the port
    // has to be closed and opened again.
    m_link->disconnect();
    QCOMPARE(m_link->connect(), 0);
    QVERIFY(!m_link->isSilent());
    QCOMPARE(m_link->getActiveEffectName(name), 0);
    QCOMPARE(name, QStringLiteral("color_wash"));
}

void TestBrxUsbInterface::downloadStopsAtByteLimit()
{
    const QByteArray show = BrxPlayerEmulator::showFileNamed("party", 2000);
    m_player->setShowFile(show);
    QCOMPARE(download(60), show.left(60));
    // The packet that completed the 60 bytes was answered with the stop.
    QTRY_COMPARE(m_player->hostAcks().size(), 2);
    // Two acknowledgements in all: one for the packet with the reply text, one for the first data
    // packet, which already holds the 60 bytes. The second may still be on its way when download()
    // returns, so last() is read only after the wait above.
    QCOMPARE(m_player->hostAcks().last(), StopAck);

    // The link must stay usable after a stopped download, with nothing of the abandoned file mixed
    // into the next reply.
    QString name;
    QCOMPARE(m_link->getShowFileName(name), 0);
    QCOMPARE(name, QStringLiteral("PARTY.SHO"));
}

void TestBrxUsbInterface::progressFollowsEveryTenthReplyPacket()
{
    // 25 data packets of 100 bytes behind the reply text: 26 reply packets.
    const QByteArray show = BrxPlayerEmulator::showFileNamed("party", 2500);
    m_player->setShowFile(show);
    m_player->setChunkSize(100);
    QSignalSpy progress(m_link.get(), &CBrxUSBInterface::fileTransferProgress);
    QCOMPARE(download(), show);
    // Of 26 packets only numbers 10 and 20 are multiples of ten. The packet with the reply text
    // counts too, so packet 10 has brought nine data packets, 9 x 100 = 900 bytes, which is 36
    // percent. No closing report of 100 follows.
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0).at(0).toUInt(), 36u); // 900 of 2500 after packet 10
    QCOMPARE(progress.at(1).at(0).toUInt(), 76u); // 1900 of 2500 after packet 20
}

void TestBrxUsbInterface::retriedDownloadHoldsTheFileOnce_data()
{
    // Starting over means discarding what the first attempt already wrote, so this is checked on a
    // memory buffer and on a file that is open for writing only.
    QTest::addColumn<bool>("toFile");
    QTest::newRow("buffer") << false;
    QTest::newRow("save file") << true;
}

void TestBrxUsbInterface::retriedDownloadHoldsTheFileOnce()
{
    QFETCH(bool, toFile);
    // The link waits for the bytes missing from the cut packet, so the wait set by init() would
    // hold up each row for seconds.
    useShortWaits(1000);
    const QByteArray show = BrxPlayerEmulator::showFileNamed("party", 3000);
    m_player->setShowFile(show);
    // The third data packet breaks off once: the second attempt starts over.
    m_player->addFault({Fault::ReplyCut, 1, "/v1/custom_show.sho", 3});
    QByteArray got;
    if (toFile) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.lp3"));
        QSaveFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(m_link->getShowFile(&file, 0), 0);
        // QSaveFile puts the data under its final name only on commit(), so the file can be read
        // back only after this.
        QVERIFY(file.commit());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        got = written.readAll();
    } else {
        got = download();
    }
    // Sizes are compared first: if the first attempt's bytes were left in front of the second's,
    // the failure shows as two plain numbers.
    QCOMPARE(got.size(), show.size());
    QCOMPARE(got, show);
    // The retry asks for the whole file again instead of repeating the broken packet.
    QCOMPARE(countRequests(*m_player, "GET", "/v1/custom_show.sho"), 2);
}

void TestBrxUsbInterface::abortedDownloadFails()
{
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 2500));
    m_player->setChunkSize(100);
    // Sender and context are both the link, so the lambda runs directly inside the running
    // getShowFile(), and the connection disappears with the link before the captured test state
    // could go stale.
    connect(m_link.get(), &CBrxUSBInterface::fileTransferProgress, m_link.get(),
            [this] { m_link->abortFileTransfer(); });
    int status = -1;
    download(0, &status);
    QCOMPARE(status, 10);
    // Stopped at the next packet, with the player told so.
    QTRY_COMPARE(m_player->hostAcks().size(), 11);
    // The progress signal comes with packet 10, so the abort takes effect on packet 11, which is
    // answered with the stop. The other 15 of the 26 reply packets are not fetched.
    QCOMPARE(m_player->hostAcks().last(), StopAck);
}

void TestBrxUsbInterface::uploadSendsHeaderThenFragments()
{
    QByteArray data(2000, Qt::Uninitialized);
    // Because 13 is odd, the pattern runs through all 256 byte values before it repeats. 800 is
    // not a multiple of 256, so swapped or dropped fragments would show in the stored file.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 13);
    QBuffer source(&data);
    QVERIFY(source.open(QIODevice::ReadOnly));
    source.seek(1500); // the upload rewinds it
    QSignalSpy progress(m_link.get(), &CBrxUSBInterface::fileTransferProgress);
    QCOMPARE(m_link->setShowFile(&source), 0);

    const auto packets = m_player->hostPackets();
    // Unlike a long text write, an upload sends its header in a packet of its own. The 2000 bytes
    // then follow as 800 + 800 + 400, the last one carrying flag 3.
    QCOMPARE(flagsOf(packets), (QList<int>{1, 2, 2, 3}));
    QCOMPARE(packets.at(0).payload, CBrxUSBInterface::httpHeaderForShowTransfer(CBrxUSBInterface::ShowPost, &source));
    // The header announces no body although 2000 bytes follow. The player still ends up with all
    // of them, so the extent of the file comes from the packets and not from this field.
    QVERIFY(packets.at(0).payload.contains("Content-Length: 0\r\n"));
    QCOMPARE(packets.at(1).payload.size(), 800);
    QCOMPARE(packets.at(2).payload.size(), 800);
    QCOMPARE(packets.at(3).payload.size(), 400);
    for (const auto& packet : packets)
        QVERIFY(packet.checksumValid && packet.checksum != 0);
    QCOMPARE(m_player->showFile(), data);
    // The one report is made after the header packet, when no data has gone out yet, hence 0. A
    // transfer this short brings no further one.
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).at(0).toUInt(), 0u);
}

void TestBrxUsbInterface::emptyUploadDeletes()
{
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("old", 100));
    QBuffer empty;
    QVERIFY(empty.open(QIODevice::ReadOnly));
    // An empty source means "remove the show", not an upload of zero bytes.
    QCOMPARE(m_link->setShowFile(&empty), 0);
    const auto packets = m_player->hostPackets();
    QCOMPARE(packets.size(), 1);
    QCOMPARE(packets.at(0).flag, quint16(0));
    // Written out in full, down to the blank line that ends the header. A DELETE has neither a
    // body nor a Content-Length line.
    QCOMPARE(packets.at(0).payload,
             QByteArray("DELETE /v1/custom_show.sho HTTP/1.1\r\nHost: brisel.local\r\nUser-Agent: BrxUSBLib\r\n\r\n"));
    QVERIFY(m_player->showFile().isEmpty());

    // A missing source is not the same as an empty one: it fails and must not be taken as a wish
    // to delete.
    QCOMPARE(m_link->setShowFile(nullptr), 11);
}

void TestBrxUsbInterface::abortedUploadClosesTheRequestAndFails()
{
    // Enough for 25 data packets of 800, so the two packets counted below show that the abort
    // really cut the transfer short.
    QByteArray data(20000, 'x');
    QBuffer source(&data);
    QVERIFY(source.open(QIODevice::ReadOnly));
    // Progress comes after the header packet; the abort lands before the next.
    connect(m_link.get(), &CBrxUSBInterface::fileTransferProgress, m_link.get(),
            [this] { m_link->abortFileTransfer(); });
    QCOMPARE(m_link->setShowFile(&source), 11);
    // The request still ends properly: the aborting packet is its last.
    QCOMPARE(flagsOf(m_player->hostPackets()), (QList<int>{1, 3}));
    // The player counted a complete request. Without the closing flag it would still be waiting
    // for the rest and could take the next packet as part of this file.
    QCOMPARE(m_player->requests().size(), 1);
}

void TestBrxUsbInterface::missingShowFile()
{
    // 77 is a marker: with no show on the player the call succeeds and has to overwrite it with 0.
    qint64 size = 77;
    QCOMPARE(m_link->getShowFileSize(size), 0);
    QCOMPARE(size, 0);
    int status = -1;
    QVERIFY(download(0, &status).isEmpty());
    QCOMPARE(status, 10);
    // Asking for the name of a show that is not there also succeeds, but leaves the string as it
    // was, unlike the size.
    QString name = QStringLiteral("OLD.SHO");
    QCOMPARE(m_link->getShowFileName(name), 0);
    QCOMPARE(name, QStringLiteral("OLD.SHO"));
    // One HEAD for each of the three calls above. The download stops after its HEAD, which is why
    // no GET is counted.
    QCOMPARE(countRequests(*m_player, "HEAD", "/v1/custom_show.sho"), 3);
    QCOMPARE(countRequests(*m_player, "GET", "/v1/custom_show.sho"), 0);

    // Asked again over the same link, the size follows the player, so the earlier 0 was not
    // remembered.
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 1234));
    QCOMPARE(m_link->getShowFileSize(size), 0);
    QCOMPARE(size, 1234);
}

void TestBrxUsbInterface::showNameRecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("party");
    // Put into the JSON body unescaped, either character would break it; jsonValid and the name
    // the player read back check the escaping together.
    QTest::newRow("quote and backslash") << QStringLiteral("pa\"rty\\one");
    QTest::newRow("accents") << QStringLiteral("f\u00eate");
}

void TestBrxUsbInterface::showNameRecord()
{
    QFETCH(QString, name);
    QCOMPARE(m_link->setShowFileName(name), 0);
    // value(0) yields an empty request if none arrived, so the comparisons below fail cleanly
    // instead of reading past the end of the list.
    const auto request = m_player->requests().value(0);
    QCOMPARE(request.path, QByteArray("/v1/custom_show.json"));
    QVERIFY(request.jsonValid);
    QCOMPARE(m_player->showName(), name);
}

void TestBrxUsbInterface::playbackResources()
{
    QCOMPARE(m_link->setActiveEffectName(QStringLiteral("rainbow")), 0);
    QCOMPARE(m_player->activeEffect(), QStringLiteral("rainbow"));
    QString name;
    QCOMPARE(m_link->getActiveEffectName(name), 0);
    QCOMPARE(name, QStringLiteral("rainbow"));

    QCOMPARE(m_link->setLivePlayActive(true), 0);
    QCOMPARE(m_player->outputStream(), QStringLiteral("passthrough"));
    // Live play is a choice between two output streams, so switching it off brings back the active
    // effect; there is no separate off state.
    QCOMPARE(m_link->setLivePlayActive(false), 0);
    QCOMPARE(m_player->outputStream(), QStringLiteral("active_effect"));
}

void TestBrxUsbInterface::effectParameters()
{
    ParameterObject sent;
    sent.setObjectName(QStringLiteral("color_wash"));
    sent.setSpeed(40);
    // The last argument lists properties to leave out. The object name already forms the path, so
    // it is kept out of the record, as the stored keys below confirm.
    QCOMPARE(m_link->setEffectData(&sent, sent.objectName(), {QStringLiteral("objectName")}), 0);
    QCOMPARE(m_player->requests().last().path, QByteArray("/v1/color_wash.json"));
    const QJsonObject stored = QJsonDocument::fromJson(m_player->effect(QStringLiteral("color_wash"))).object();
    // keys() returns the names sorted, so the order in which the properties were written does not
    // matter.
    QCOMPARE(stored.keys(), (QStringList{"anything", "label", "loop", "speed"}));
    QCOMPARE(stored.value("speed").toInt(), 40);

    // Reading back: keys convert to each property's type; unknown keys and
    // values that do not convert are left out.
    m_player->setEffect(QStringLiteral("color_wash"),
                        R"({"speed": 99.0, "label": 5, "anything": [1, "two"], "unknown": true})");
    ParameterObject read;
    QCOMPARE(m_link->getEffectData(&read, QStringLiteral("color_wash")), 0);
    QCOMPARE(read.speed(), 99);
    QCOMPARE(read.label(), QStringLiteral("5"));
    QCOMPARE(read.anything().toList().size(), 2);
    QCOMPARE(read.anything().toList().at(0).toInt(), 1);
    QCOMPARE(read.anything().toList().at(1).toString(), QStringLiteral("two"));
    // "fast" does not convert to a number, so speed keeps the 99 from the previous read while the
    // call as a whole still succeeds.
    m_player->setEffect(QStringLiteral("color_wash"), R"({"speed": "fast"})");
    QCOMPARE(m_link->getEffectData(&read, QStringLiteral("color_wash")), 0);
    QCOMPARE(read.speed(), 99);

    // A reset deletes the player's record with a request that has no body; it does not write
    // default values.
    QCOMPARE(m_link->resetEffectData(&sent, sent.objectName(), {QStringLiteral("reset")}), 0);
    QCOMPARE(m_player->requests().last().method, QByteArray("DELETE"));
    QVERIFY(m_player->requests().last().body.isEmpty());
    QVERIFY(!m_player->hasEffect(QStringLiteral("color_wash")));

    QCOMPARE(m_link->getEffectData(&read, QStringLiteral("missing")), 10);
    // A null object is refused with the usual status for the direction: 10 when reading, 11 when
    // writing.
    QCOMPARE(m_link->getEffectData(nullptr, QStringLiteral("color_wash")), 10);
    QCOMPARE(m_link->setEffectData(nullptr, QStringLiteral("color_wash"), {}), 11);
}

void TestBrxUsbInterface::effectNamesStayInOneRequest_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("path"); // empty: refused, nothing sent
    QTest::newRow("player's own name") << "chasing_rainbow" << QByteArray("/v1/chasing_rainbow.json");
    QTest::newRow("space") << "My Show" << QByteArray("/v1/My%20Show.json");
    // Left as they are, a slash, question mark or hash would change which resource the path
    // addresses. The percent sign must be escaped as well, or a name containing one could be read
    // as an escape sequence.
    QTest::newRow("slash, query, percent") << "a/b?c#d%" << QByteArray("/v1/a%2Fb%3Fc%23d%25.json");
    // Escaping works on the UTF-8 bytes: the one character C3 9F becomes %C3%9F.
    QTest::newRow("not ASCII") << QString::fromUtf8("Fu\xc3\x9f") << QByteArray("/v1/Fu%C3%9F.json");
    // A line break would end the request line early and turn the rest of the name into a header
    // line. Names with control characters are refused, not escaped.
    QTest::newRow("CR LF") << "My Show\r\nX" << QByteArray();
    QTest::newRow("tab") << "My\tShow" << QByteArray();
    QTest::newRow("NUL") << QString(QStringLiteral("My") + QChar(0)) << QByteArray();
}

void TestBrxUsbInterface::effectNamesStayInOneRequest()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, path);
    ParameterObject effect;
    effect.setSpeed(33);
    const int sent = m_link->setEffectData(&effect, name, {QStringLiteral("objectName")});
    // The player takes the name as given.
    QCOMPARE(m_player->hasEffect(name), !path.isEmpty());
    const int read = m_link->getEffectData(&effect, name);
    // The reset comes last because it deletes the record that the presence check and the read
    // above depend on.
    const int reset = m_link->resetEffectData(&effect, name, {});
    const auto requests = m_player->requests();
    if (path.isEmpty()) {
        QCOMPARE(sent, 11);
        QCOMPARE(read, 10);
        QCOMPARE(reset, 11);
        QVERIFY(requests.isEmpty());
        QVERIFY(m_player->hostPackets().isEmpty());
        QVERIFY2(m_link->lastError().contains(QLatin1String("control characters")), qPrintable(m_link->lastError()));
        // The link goes on working.
        QString active;
        QCOMPARE(m_link->getActiveEffectName(active), 0);
        // A call that succeeds clears the error text of the refused ones.
        QVERIFY(m_link->lastError().isEmpty());
        return;
    }
    QCOMPARE(sent, 0);
    QCOMPARE(read, 0);
    QCOMPARE(reset, 0);
    // One request each.
    QCOMPARE(requests.size(), 3);
    for (const auto& request : requests) {
        QCOMPARE(request.path, path);
        // Method, escaped path and version must make up the whole first line, so no part of the
        // name has spilled past the path.
        QVERIFY(request.header.startsWith(request.method + ' ' + path + " HTTP/1.1\r\n"));
    }
    QCOMPARE(QJsonDocument::fromJson(requests.at(0).body).object().value("speed").toInt(), 33);
    QVERIFY(!m_player->hasEffect(name));
    QVERIFY(m_link->lastError().isEmpty());
}

void TestBrxUsbInterface::liveFrame()
{
    QByteArray slotData(512, Qt::Uninitialized);
    // The values run from 255 down to 0 twice, so a shifted or shortened frame would not compare
    // equal.
    for (int i = 0; i < slotData.size(); ++i)
        slotData[i] = char(255 - i);
    QCOMPARE(m_link->dmxFrame(0, 0, reinterpret_cast<const quint8*>(slotData.constData()), 512), 0);
    QCOMPARE(m_player->frameCount(), 1);
    // The player receives one zero byte in front of the 512 slots, hence the 513 in Content-Length
    // below. Header and frame fit into a single packet with flag 0.
    QCOMPARE(m_player->lastFrame(), QByteArray(1, '\0') + slotData);
    const auto packet = m_player->hostPackets().last();
    QCOMPARE(packet.flag, quint16(0));
    QCOMPARE(packet.checksum, quint16(0)); // live frames go unchecked
    QVERIFY(m_player->requests().last().header.contains("Content-Length: 513"));
}

void TestBrxUsbInterface::playerFaultsEndTheCall_data()
{
    // The fault strikes the reply packet chosen by replyPacket; lengthField matters only to the
    // ReplyLength rows. The expected status follows the direction of the call: 10 for the reading
    // ones, 11 for the writing ones.
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("lengthField");
    QTest::addColumn<int>("replyPacket");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("status");
    QTest::newRow("length field 7") << Fault::ReplyLength << 7 << 0 << "get effect name" << 10;
    QTest::newRow("length field 2057") << Fault::ReplyLength << 2057 << 0 << "set effect name" << 11;
    QTest::newRow("length field 2057 in a file") << Fault::ReplyLength << 2057 << 2 << "download" << 10;
    QTest::newRow("bad reply checksum") << Fault::ReplyBadChecksum << 0 << 0 << "read effect" << 10;
    QTest::newRow("reply cut off") << Fault::ReplyCut << 0 << 0 << "get effect name" << 10;
    QTest::newRow("file packet cut off") << Fault::ReplyCut << 0 << 2 << "download" << 10;
    QTest::newRow("silence") << Fault::AckSilence << 0 << 0 << "upload" << 11;
    QTest::newRow("closed mid-download") << Fault::Close << 0 << 3 << "download" << 10;
}

void TestBrxUsbInterface::playerFaultsEndTheCall()
{
    QFETCH(Fault, fault);
    QFETCH(int, lengthField);
    QFETCH(int, replyPacket);
    QFETCH(QString, call);
    QFETCH(int, status);
    // Some of these faults are noticed only when a wait runs out, and the fault set below stays
    // on, so retries would run into it again.
    useShortWaits(300);
    m_player->setShowFile(BrxPlayerEmulator::showFileNamed("party", 3000));
    m_player->setEffect(QStringLiteral("color_wash"), R"({"speed": 50, "label": "a label long enough for packets"})");
    // Small reply packets, so a text reply spans several.
    m_player->setChunkSize(call == QLatin1String("read effect") ? 16 : 512);
    // An empty path lets the fault strike whichever request comes. The download has to name its
    // GET, because the call first sends a HEAD whose reply would otherwise meet the fault.
    const QByteArray path = call == QLatin1String("download") ? "GET /v1/custom_show.sho" : "";
    m_player->addFault({fault, -1, path, replyPacket, lengthField});

    ParameterObject effect;
    QString name = QStringLiteral("kept");
    QByteArray data(1000, 'u');
    QBuffer source(&data);
    source.open(QIODevice::ReadOnly);
    // Starts at a value no row expects, so a call that leaves it unset cannot pass.
    int result = -1;
    if (call == QLatin1String("get effect name"))
        result = m_link->getActiveEffectName(name);
    else if (call == QLatin1String("set effect name"))
        result = m_link->setActiveEffectName(QStringLiteral("rainbow"));
    else if (call == QLatin1String("read effect"))
        result = m_link->getEffectData(&effect, QStringLiteral("color_wash"));
    else if (call == QLatin1String("upload"))
        result = m_link->setShowFile(&source);
    else
        download(0, &result);
    QCOMPARE(result, status);
    QCOMPARE(name, QStringLiteral("kept"));
    // 12 is the speed of a fresh ParameterObject, while the player's record says 50: a reply that
    // was given up must not be applied in part.
    QCOMPARE(effect.speed(), 12);
    if (fault == Fault::ReplyBadChecksum) // still acknowledged before the attempt is given up
        QVERIFY(!m_player->hostAcks().isEmpty());
}

void TestBrxUsbInterface::discoveryReadsDescriptors()
{
    BrxPlayerEmulator programmed;    // factory serial, own one in mfg.json
    BrxPlayerEmulator unprogrammed;  // factory serial, nothing in mfg.json
    BrxPlayerEmulator small;         // message size 500
    BrxPlayerEmulator notJson;
    BrxPlayerEmulator otherIds;
    programmed.setDescriptor(BrxPlayerEmulator::descriptorJson("10020000"));
    programmed.setMfg(R"({"serial_number": "1002ABCD"})");
    unprogrammed.setDescriptor(BrxPlayerEmulator::descriptorJson("10020000", "V2P0P7", 4096));
    small.setDescriptor(BrxPlayerEmulator::descriptorJson("7F000001", "V1P2P3", 500));
    notJson.setDescriptor("serial_number: 7F000002");

    m_lister.addPlayer(programmed.portName());
    // A port listed without a name cannot be opened and must be passed over without ending the
    // search.
    ZqDeviceLib::SerialPortInfo unnamed = FakeSerialPortLister::playerPort(QString());
    m_lister.addPort(unnamed);
    m_lister.addPlayer(unprogrammed.portName());
    m_lister.addPlayer(small.portName());
    m_lister.addPlayer(notJson.portName());
    m_lister.addPlayer(QStringLiteral("/dev/no-such-player"));
    ZqDeviceLib::SerialPortInfo other = FakeSerialPortLister::playerPort(otherIds.portName());
    // Differs from a player's port in the product ID, so it must not be asked anything;
    // otherIds.requests() is checked for that below.
    other.productID = 0x2125;
    m_lister.addPort(other);

    const auto list = CBrxUSBInterface::getControllerList(true);
    QStringList serials;
    for (const auto& player : list) {
        serials << player->getSerialNumber();
        // The fragment size is 800 for all three, although their descriptors give different
        // message sizes, one of them as low as 500.
        QCOMPARE(player->fragmentSize(), 800);
        QVERIFY(!player->isOpen());
        // Discovery leaves its interfaces without a thread, so that the later holder can take one
        // over with setThread().
        QVERIFY(player->thread() == nullptr);
    }
    // Four of the seven listed ports drop out: the unnamed one, the one whose descriptor is not
    // JSON, the one that does not exist and the one with the other product ID. The rest keep the
    // order of the listing. The first shows the serial from mfg.json instead of its descriptor's.
    QCOMPARE(serials, (QStringList{"1002ABCD", "10020000", "7F000001"}));
    QCOMPARE(list.at(1)->getFirmwareVersion(), QStringLiteral("V2P0P7"));
    QCOMPARE(list.at(0)->getProductString(), QStringLiteral("Brisel"));
    QCOMPARE(list.at(0)->portInfo().portName, programmed.portName());

    // Probes speak in fragments of 256 and ask for both resources.
    const auto probed = programmed.requests();
    QCOMPARE(probed.size(), 2);
    QCOMPARE(probed.at(0).path, QByteArray("/v1/descriptor.json"));
    QCOMPARE(probed.at(1).path, QByteArray("/v1/mfg.json"));
    QVERIFY(otherIds.requests().isEmpty());
    // Passing false returns the list already built, holding the same handles, without another
    // search.
    QVERIFY(CBrxUSBInterface::getControllerList(false) == list);
}

void TestBrxUsbInterface::rediscoveryKeepsHeldInterface()
{
    m_lister.addPlayer(m_player->portName());
    m_link->disconnect(); // the fixture's own interface must not hold the port
    QCOMPARE(CBrxUSBInterface::getControllerList(true).size(), 1);
    CBrxUSBInterface::Handle held = CBrxUSBInterface::getControllerList(false).at(0);
    QVERIFY(held->claim());
    // A second claim fails until release(), so an interface has one holder at a time.
    QVERIFY(!held->claim());
    // The holder adopts the interface into its own thread before opening the port.
    held->setThread(QThread::currentThread());
    QCOMPARE(held->thread(), QThread::currentThread());
    QCOMPARE(held->connect(), 0);

    // A connected player stays as it is, port open, without a probe.
    m_player->clearRecords();
    QCOMPARE(CBrxUSBInterface::getControllerList(true).size(), 1);
    QVERIFY(CBrxUSBInterface::getControllerList(false).at(0) == held);
    QVERIFY(held->isOpen());
    QVERIFY(m_player->requests().isEmpty());
    QString name;
    QCOMPARE(held->getActiveEffectName(name), 0);

    // Released, it is replaced by the next discovery and goes with its last holder.
    held->disconnect();
    // Giving up undoes the steps in reverse: close the port, detach from the thread, then release.
    // Without a thread the object is back in the state discovery left it in.
    held->setThread(nullptr);
    held->release();
    // A QPointer turns null when its object is deleted but does not keep it alive, so it can
    // observe the deletion that held still prevents.
    QPointer<CBrxUSBInterface> watch(held.data());
    QCOMPARE(CBrxUSBInterface::getControllerList(true).size(), 1);
    QVERIFY(CBrxUSBInterface::getControllerList(false).at(0) != held);
    QVERIFY(watch);
    // The static list has already let go of the old interface, so this is its last reference and
    // the object is deleted at once, without waiting for the event loop.
    held.clear();
    QVERIFY(!watch);
}

void TestBrxUsbInterface::silentPortsAreProbedTogether()
{
    // Four ports that take requests and never answer, the player among them.
    std::vector<std::unique_ptr<BrxPlayerEmulator>> silent;
    for (int i = 0; i < 4; ++i) {
        silent.push_back(std::make_unique<BrxPlayerEmulator>());
        silent.back()->addFault({Fault::AckSilence, -1});
    }
    // The answering player is listed third, between silent ports, so it is found only if the
    // silence ahead of it does not stop the search.
    m_lister.addPlayer(silent[0]->portName());
    m_lister.addPlayer(silent[1]->portName());
    m_lister.addPlayer(m_player->portName());
    m_lister.addPlayer(silent[2]->portName());
    m_lister.addPlayer(silent[3]->portName());
    m_link->disconnect(); // the fixture's own interface must not hold the player's port
    const int byteWait = 5000; // as init() set it

    // Time moves only when the test moves it: a silent port's wait ends only then.
    FakeClock clock;
    // Installed before the discovery thread starts, so that its waits run on this clock.
    clock.install();
    QList<CBrxUSBInterface::Handle> list;
    // getControllerList() blocks until its waits end, and those end only when this thread moves
    // the clock, so it needs a thread of its own. It writes to list, which may therefore be read
    // only once the thread has finished.
    std::unique_ptr<QThread> discovery(QThread::create([&list] { list = CBrxUSBInterface::getControllerList(true); }));
    // Should the test fail midway, time goes on until discovery has given up.
    auto finish = qScopeGuard([&] {
        // Bounded at 2000 rounds of 10 ms, about 20 seconds. The guard is declared after the
        // thread and the list and so runs before either is destroyed; destroying a QThread that is
        // still running would abort the process.
        for (int i = 0; i < 2000 && !discovery->wait(10); ++i)
            clock.advance(byteWait);
    });
    discovery->start();

    auto allSilentPortsHold = [&silent](int requests) {
        for (const auto& port : silent) {
            if (port->hostPackets().size() < requests)
                return false;
        }
        return true;
    };
    // The request is on every silent port at once before any wait has ended:
    // one wait's worth of time ends it on all of them, and a port that let a
    // whole wait pass is not asked again.
    QTRY_VERIFY_WITH_TIMEOUT(allSilentPortsHold(1), 60000);
    clock.advance(byteWait);
    QTRY_VERIFY_WITH_TIMEOUT(discovery->isFinished(), 60000);
    // The clock moved by exactly one wait. Probing the four silent ports one after another would
    // have needed 4 x 5000 ms.
    QCOMPARE(clock.elapsedMs(), qint64(byteWait)); // one port's limit
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0)->portInfo().portName, m_player->portName());
    QCOMPARE(list.at(0)->getSerialNumber(), QStringLiteral("0A0B0C0D"));
    for (const auto& port : silent)
        QCOMPARE(port->hostPackets().size(), 1);
}

// The .moc include that follows is needed because the Q_OBJECT class is declared in this .cpp and
// not in a header.
LP_TEST_MAIN(TestBrxUsbInterface)
#include "tst_brxusbinterface.moc"
