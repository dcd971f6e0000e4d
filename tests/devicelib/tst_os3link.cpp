#include "support/arrives.h"
#include "support/hurryingclock.h"
#include "support/os3rig.h"
#include "support/testmain.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

using namespace ZqDeviceLib;
using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
QByteArray bytesOf(const unsigned char* p, int n)
{
    return QByteArray(reinterpret_cast<const char*>(p), n);
}

// What the player still says to earlier requests before it answers the
// call's: packets closed by acknowledgements of other numbers.
enum class Earlier {
    ConnectAnswer,             // an acknowledgement alone
    ReadAnswer,                // two data packets, an acknowledgement
    LongerReadAnswer,          // a read of 4,096 bytes: more than the call asks
    FirmwareReplyOfThisNumber, // a reply carrying the call's own number
    OpenAnswer,
    PrefAnswer,
    FourAnswers,
    FiveAnswers,
    LongestReadAnswer,         // a read of 65,535 bytes
    EndlessData                // more data than any answer, no acknowledgement
};
// The call the player then answers.
enum class CallAnswered { Firmware, Read, Open, Pref, Remove };

constexpr quint32 EarlierSequence = 0x7777;
constexpr quint32 WrongVersion = 0x00010020;
constexpr int WrongHandle = 77;

QByteArray earlierAck(quint32 sequence = EarlierSequence)
{
    return Os3PlayerEmulator::packet(0x101, sequence, QByteArray(4, '\0'));
}

QByteArray earlierRead(int bytes, quint32 sequence = EarlierSequence)
{
    QByteArray wire;
    for (int at = 0; at < bytes; at += 512)
        wire += Os3PlayerEmulator::packet(0x104, sequence, QByteArray(qMin(512, bytes - at), char(0xEE)));
    return wire;
}

QByteArray littleEndian(quint32 value, int size)
{
    QByteArray bytes;
    for (int k = 0; k < size; ++k)
        bytes.append(char(value >> (8 * k)));
    return bytes;
}

QByteArray earlierAnswers(Earlier earlier, quint32 callSequence)
{
    switch (earlier) {
    case Earlier::ConnectAnswer: return earlierAck();
    case Earlier::ReadAnswer: return earlierRead(1024) + earlierAck();
    case Earlier::LongerReadAnswer: return earlierRead(4096) + earlierAck();
    case Earlier::FirmwareReplyOfThisNumber:
        return Os3PlayerEmulator::packet(0x10E, callSequence, littleEndian(WrongVersion, 4)) + earlierAck();
    case Earlier::OpenAnswer:
        return Os3PlayerEmulator::packet(0x102, EarlierSequence, littleEndian(WrongHandle, 2)) + earlierAck();
    case Earlier::PrefAnswer:
        return Os3PlayerEmulator::packet(0x113, EarlierSequence, QByteArray::fromHex("03006300")) + earlierAck();
    case Earlier::FourAnswers:
    case Earlier::FiveAnswers: {
        QByteArray wire;
        for (int k = 0; k < (earlier == Earlier::FourAnswers ? 4 : 5); ++k)
            wire += earlierRead(100, EarlierSequence + quint32(k)) + earlierAck(EarlierSequence + quint32(k));
        return wire;
    }
    case Earlier::LongestReadAnswer: return earlierRead(65535) + earlierAck();
    case Earlier::EndlessData: return earlierRead(COs3USBInterface::RunByteLimit + 512);
    }
    return QByteArray();
}
}

Q_DECLARE_METATYPE(Earlier)
Q_DECLARE_METATYPE(CallAnswered)

// The packet link to a player: framing, acknowledgements, retries,
// enumeration, connection and live frames, against the player emulator
// through the real chip driver.
class TestOs3Link : public Os3RigTest
{
    Q_OBJECT

private:
    int writtenSize() { return player().chip()->written(0).size(); }

private slots:
    void init() { QVERIFY(startRig(false)); }

    void cleanup() { stopRig(); }

    void pingOnTheWireIsExact()
    {
        QVERIFY(m_rig->find());
        QCOMPARE(player().chip()->written(0).left(19).toHex(' '),
                 QByteArray("6e 72 6f 56 01 00 01 00 1f 37 00 00 00 00 00 00 01 bc bc"));
        // The serial number comes from enumeration, without traffic, until connected.
        const int before = writtenSize();
        QCOMPARE(link()->getSerialNumber(), 0xFD220001u);
        QVERIFY(!link()->getDriverVersion());
        QCOMPARE(writtenSize(), before);
    }

    // The link frames a request exactly as the player frames its packets.
    void framesLikeThePlayer_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<uint>("sequence");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("odd length") << 0x15 << 2u << QByteArray::fromHex("010203");
        QTest::newRow("payload BC") << 0x15 << 2u << QByteArray::fromHex("bc01");
        QTest::newRow("sequence BC") << 0x15 << 0xBCBCu << QByteArray();
        QTest::newRow("large") << 0x05 << 77u << QByteArray(8176, char(0xBC));
    }
    void framesLikeThePlayer()
    {
        QFETCH(int, command);
        QFETCH(uint, sequence);
        QFETCH(QByteArray, payload);
        std::vector<unsigned char> packet(COs3USBInterface::StuffedBufferSize);
        const int length = COs3USBInterface::buildRequest(
            packet.data(), quint16(command), sequence, reinterpret_cast<const unsigned char*>(payload.constData()),
            payload.size());
        QCOMPARE(bytesOf(packet.data(), length), Os3PlayerEmulator::packet(quint16(command), sequence, payload));
    }

    void checksumOfAPacketInMemory()
    {
        unsigned char packet[40] = {0x6E, 0x72, 0x6F, 0x56, 0x01, 0x00, 0x01, 0x00};
        packet[16] = 0x01;
        packet[17] = 0xEE; // where the pad byte goes
        QCOMPARE(COs3USBInterface::cksum(packet), quint16(0x371F));
        QCOMPARE(packet[17], quint8(0)); // the pad byte, written for the sum
        packet[0] = 0x6F;
        QCOMPARE(COs3USBInterface::cksum(packet), quint16(0));
    }

    void escapeStuffsInPlace()
    {
        unsigned char packet[64] = {0x6E, 0x72, 0x6F, 0x56, 0x03, 0x00, 0xBC, 0x00};
        packet[16] = 0xBC;
        packet[17] = 0x01;
        packet[18] = 0xBC;
        QCOMPARE(COs3USBInterface::escape(packet), 24);
        QCOMPARE(bytesOf(packet, 24),
                 QByteArray::fromHex("6e726f560300bc0000" "0000000000000000" "bc0001bc00" "bcbc"));
    }

    void receivedStuffing_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<QByteArray>("packet");
        QTest::newRow("BC 00") << QByteArray::fromHex("01bc0002bcbc") << QByteArray::fromHex("01bc02");
        QTest::newRow("BC before another byte") << QByteArray::fromHex("01bc5502bcbc") << QByteArray::fromHex("01bc02");
        QTest::newRow("empty") << QByteArray::fromHex("bcbc") << QByteArray();
    }
    void receivedStuffing()
    {
        QFETCH(QByteArray, wire);
        QFETCH(QByteArray, packet);
        QVERIFY(m_rig->connect());
        player().chip()->pushData(0, wire);
        std::vector<unsigned char> buffer(COs3USBInterface::PacketBufferSize, 0xEE);
        QVERIFY(link()->getPacket(buffer.data()));
        QCOMPARE(bytesOf(buffer.data(), packet.size()), packet);
        QCOMPARE(buffer[size_t(packet.size())], quint8(0xEE));
    }

    void acknowledgementsOfOtherRequestsAreSkipped_data()
    {
        QTest::addColumn<int>("stale");
        QTest::addColumn<int>("status");
        QTest::newRow("four") << 4 << 0;
        QTest::newRow("five") << 5 << 3;
    }
    void acknowledgementsOfOtherRequestsAreSkipped()
    {
        QFETCH(int, stale);
        QVERIFY(m_rig->connect());
        player().setFile("SHOW1.OS3", "x");
        player().addFault(0x0A, Target::Ack, Fault::StaleAcks, stale);
        QTEST(link()->rm(-1, "SHOW1.OS3"), "status");
        QCOMPARE(player().requests(0x0A).size(), 1);
    }

    // Whatever the player still says to earlier requests (a connect called
    // off, a request given up) before it answers a call is dropped: the
    // acknowledgement of another number closes it, however much came
    // before it, whatever number a reply itself carries. Up to a bound: a
    // fifth such answer, or more packets than any answer holds, ends the
    // call with its own status.
    void anAnswerIsTakenOnlyByItsRequest_data()
    {
        QTest::addColumn<Earlier>("earlier");
        QTest::addColumn<CallAnswered>("call");
        QTest::addColumn<int>("status");
        QTest::newRow("a connect's acknowledgement, then the firmware's reply")
            << Earlier::ConnectAnswer << CallAnswered::Firmware << 0;
        QTest::newRow("a read's data, then the firmware's reply")
            << Earlier::ReadAnswer << CallAnswered::Firmware << 0;
        QTest::newRow("a firmware reply of the call's number, closed by another")
            << Earlier::FirmwareReplyOfThisNumber << CallAnswered::Firmware << 0;
        QTest::newRow("a connect's acknowledgement, then a read's data")
            << Earlier::ConnectAnswer << CallAnswered::Read << 0;
        QTest::newRow("a longer read's data, then a read's data")
            << Earlier::LongerReadAnswer << CallAnswered::Read << 0;
        QTest::newRow("an open's reply, then an open's") << Earlier::OpenAnswer << CallAnswered::Open << 0;
        QTest::newRow("a preference's reply, then a preference's")
            << Earlier::PrefAnswer << CallAnswered::Pref << 0;
        QTest::newRow("a read's data, then a removal's acknowledgement")
            << Earlier::ReadAnswer << CallAnswered::Remove << 0;
        QTest::newRow("four answers, then the firmware's") << Earlier::FourAnswers << CallAnswered::Firmware << 0;
        QTest::newRow("the longest read's answer, then the firmware's")
            << Earlier::LongestReadAnswer << CallAnswered::Firmware << 0;
        QTest::newRow("five answers, then the firmware's") << Earlier::FiveAnswers << CallAnswered::Firmware << 17;
        QTest::newRow("more data than any answer, then the firmware's")
            << Earlier::EndlessData << CallAnswered::Firmware << 17;
    }
    void anAnswerIsTakenOnlyByItsRequest()
    {
        QFETCH(Earlier, earlier);
        QFETCH(CallAnswered, call);
        QVERIFY(m_rig->connect());
        QByteArray content(100, 0);
        for (int k = 0; k < content.size(); ++k)
            content[k] = char(k * 7);
        player().setFile("DATA.BIN", content);
        player().setPref(3, -12);
        int handle = -1;
        if (call == CallAnswered::Read)
            QCOMPARE(link()->open(1, -1, "DATA.BIN", &handle), 0);
        QCOMPARE(link()->testSpeaker(), 0);
        const quint32 callSequence = player().requests().last().sequence + 1;
        // Already there as the call begins: the player answers it after them.
        player().chip()->pushData(0, earlierAnswers(earlier, callSequence));

        unsigned version = 0;
        unsigned char data[100] = {};
        unsigned got = 0;
        short value = 0;
        int status = -1;
        switch (call) {
        case CallAnswered::Firmware: status = link()->getFirmwareVersion(&version); break;
        case CallAnswered::Read: status = link()->read(handle, sizeof data, data, &got); break;
        case CallAnswered::Open: status = link()->open(1, -1, "DATA.BIN", &handle); break;
        case CallAnswered::Pref: status = link()->getPref(3, &value); break;
        case CallAnswered::Remove: status = link()->rm(-1, "DATA.BIN"); break;
        }
        QTEST(status, "status");
        if (status != 0)
            return;
        QCOMPARE(player().requests().last().sequence, callSequence);
        switch (call) {
        case CallAnswered::Firmware: QCOMPARE(version, 0x00010035u); break;
        case CallAnswered::Read: QCOMPARE(bytesOf(data, int(got)), content); break;
        case CallAnswered::Open:
            QVERIFY(handle != WrongHandle);
            QCOMPARE(link()->read(handle, sizeof data, data, &got), 0);
            QCOMPARE(bytesOf(data, int(got)), content);
            break;
        case CallAnswered::Pref: QCOMPARE(value, short(-12)); break;
        case CallAnswered::Remove: QVERIFY(!player().hasFile("DATA.BIN")); break;
        }
        // Nothing of it is left for the next call.
        QCOMPARE(link()->getFirmwareVersion(&version), 0);
        QCOMPARE(version, 0x00010035u);
    }

    // The requests of every link count on from those of the links before:
    // a late answer to a link let go (its connect's acknowledgement, here
    // sent once the next link connects) is not the next link's.
    void aLinkBeforesLateAnswerIsNotTheNextLinks()
    {
        QVERIFY(m_rig->find());
        player().holdNext(0x01);
        {
            HurryingClock clock;
            clock.install();
            QCOMPARE(link()->connect(), 3);
        }
        // Let go: its request has reached the player.
        link()->disconnect();
        const quint32 before = player().requests(0x01).last().sequence;
        // After the next link's ping.
        player().releaseHeldBefore(0x01, 1);
        QVERIFY(m_rig->find());
        QCOMPARE(link()->connect(), 0);
        QVERIFY(!player().holding());
        unsigned version = 0;
        QCOMPARE(link()->getFirmwareVersion(&version), 0);
        QCOMPARE(version, 0x00010035u);
        QCOMPARE(link()->testSpeaker(), 0);
        QVERIFY(player().requests(0x01).last().sequence > before);
    }

    // A read the player answers only once the next look at the bus pings
    // it: the look passes over its data and still finds the player, and the
    // link it lists connects and is answered as ever.
    void aLookAtTheBusPassesOverALateAnswer()
    {
        QVERIFY(m_rig->connect());
        player().setFile("DATA.BIN", QByteArray(1024, 'd'));
        int handle = 0;
        QCOMPARE(link()->open(1, -1, "DATA.BIN", &handle), 0);
        player().holdNext(0x04);
        unsigned char data[1024];
        unsigned got = 0;
        {
            HurryingClock clock;
            clock.install();
            QCOMPARE(link()->read(handle, sizeof data, data, &got), 10);
        }
        link()->disconnect();
        player().releaseHeldBefore(0x01);
        QVERIFY(m_rig->find());
        QVERIFY(!player().holding());
        QCOMPARE(player().requests(0x01).size(), 1); // one ping was enough
        QCOMPARE(link()->connect(), 0);
        unsigned version = 0;
        QCOMPARE(link()->getFirmwareVersion(&version), 0);
        QCOMPARE(version, 0x00010035u);
    }

    void wrongReplyEndsTheCallAtOnce()
    {
        // A read time-out far longer than anything load can stretch the call
        // to: waiting for one shows as a call of a minute.
        Os3USBRaw::setStandardReadTimeout(60000);
        QVERIFY(m_rig->connect());
        player().addFault(0x0E, Target::Reply, Fault::Lose);
        unsigned version = 7;
        QElapsedTimer timer;
        timer.start();
        // The acknowledgement arrives where the reply belongs: the call ends
        // there, without waiting for a read time-out.
        QCOMPARE(link()->getFirmwareVersion(&version), 17);
        QVERIFY2(timer.elapsed() < 30000, QByteArray::number(timer.elapsed()).constData());
        QCOMPARE(version, 7u);
        QCOMPARE(link()->getFirmwareVersion(&version), 0);
        QCOMPARE(version, 0x00010035u);
    }

    void openResendsWithTheNextSequence()
    {
        QVERIFY(m_rig->connect());
        player().setFile("SHOW1.OS3", "abc");
        player().addFault(0x02, Target::Ack, Fault::Lose);
        int handle = -5;
        QCOMPARE(link()->open(1, -1, "SHOW1.OS3", &handle), 0);
        const auto opens = player().requests(0x02);
        QCOMPARE(opens.size(), 2);
        QCOMPARE(opens[1].sequence, opens[0].sequence + 1);
        QCOMPARE(opens[1].payload, opens[0].payload);
        QCOMPARE(handle, 2);
    }

    void callsWithoutConnectionSendNothing()
    {
        QVERIFY(m_rig->find());
        const int before = writtenSize();
        unsigned char data[8] = {};
        unsigned got = 0;
        int handle = 0;
        Os3USB_MemoryInfo memory;
        QCOMPARE(link()->open(1, -1, "SHOW1.OS3", &handle), 1);
        QCOMPARE(link()->seek(1, 0), 1);
        QCOMPARE(link()->read(1, 8, data, &got), 1);
        QCOMPARE(link()->write(1, 8, data), 1);
        QCOMPARE(link()->close(1), 1);
        QCOMPARE(link()->rm(-1, "SHOW1.OS3"), 1);
        QCOMPARE(link()->getMemoryInfo(&memory), 1);
        QCOMPARE(link()->testSpeaker(), 1);
        QCOMPARE(link()->livePlay(0, data, 8), 1);
        QCOMPARE(link()->dmxFrame(0, 0, data, 8), 1);
        QCOMPARE(link()->disconnect(), 0);
        QCOMPARE(writtenSize(), before);
    }

    void connectsAndDisconnects()
    {
        QVERIFY(m_rig->find());
        QCOMPARE(link()->connect(), 0);
        QVERIFY(link()->isConnected());
        QCOMPARE(QByteArray(link()->getDriverVersion()), QByteArray("01.02.02 / 01.02.02"));
        QCOMPARE(link()->getSerialNumber(), 0xFD220001u);
        const auto connects = player().requests(0x01);
        QCOMPARE(connects.last().payload, QByteArray(4, '\0'));
        QCOMPARE(link()->disconnect(), 0);
        QVERIFY(!link()->isConnected());
        QCOMPARE(player().requests(0x09).size(), 1);
        QCOMPARE(player().chip()->openHandles(), 0);
        // The sequence keeps counting across connections.
        QCOMPARE(link()->connect(), 0);
        QVERIFY(player().requests(0x01).last().sequence > player().requests(0x09).last().sequence);
    }

    void connectFailures()
    {
        QVERIFY(m_rig->find());
        player().setRefuseConnect(true);
        QCOMPARE(link()->connect(), 3);
        QVERIFY(!link()->isConnected());
        QCOMPARE(link()->testSpeaker(), 1);
        player().setRefuseConnect(false);
        QCOMPARE(link()->connect(), 0);
        link()->disconnect();
        player().chip()->unplug();
        QCOMPARE(link()->connect(), 1);
    }

    void enumerationLeavesOutOthers()
    {
        Os3PlayerEmulator::Spec foreign;
        foreign.usbSerial = "AB000009";
        Os3PlayerEmulator other(m_bus, foreign);
        Os3PlayerEmulator::Spec silentSpec;
        silentSpec.usbSerial = "ZqA00002";
        silentSpec.serialNumber = 0xFD220002;
        Os3PlayerEmulator silent(m_bus, silentSpec);
        silent.setSilent(true);
        QVERIFY(m_rig->find());
        QCOMPARE(link()->getSerialNumber(), 0xFD220001u);
        QVERIFY(other.requests().isEmpty());
        QCOMPARE(silent.requests().size(), 2); // pinged twice
        // The silent one is named as there but not answering.
        std::vector<COs3USBInterface*> found;
        std::vector<unsigned> unanswered;
        COs3USBInterface::getControllerList(found, &unanswered);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(unanswered, std::vector<unsigned>{0xFD220002u});
        for (COs3USBInterface* listed : found)
            delete listed;
    }

    // A link asked to give a silent player up waits for it once: the call's
    // own retries and every call after it end at once, with nothing more sent,
    // until the next connect. Otherwise each retry waits again.
    void aSilentPlayerIsWaitedForOnce_data()
    {
        QTest::addColumn<bool>("endOnSilence");
        QTest::newRow("given up") << true;
        QTest::newRow("retried") << false;
    }
    void aSilentPlayerIsWaitedForOnce()
    {
        QFETCH(bool, endOnSilence);
        QVERIFY(m_rig->find());
        link()->setEndOnSilence(endOnSilence);
        QCOMPARE(link()->connect(), 0);
        {
            // Only the silent player's waits run on hurried time: an answer
            // the player gives takes what the machine's load makes it take.
            HurryingClock clock;
            clock.install();
            player().clearRequests();
            player().setSilent(true);
            engine_state record{};
            QVERIFY(link()->setTrigger(3, &record) != COs3USBInterface::Success);
            QCOMPARE(link()->lastReadEnd(), Os3USBRaw::ReadEnd::TimedOut);
            // The requests written reach the player as the machine's load
            // lets their write threads run, maybe after the wait gave up.
            if (!endOnSilence) {
                QVERIFY(QTest::qWaitFor([&] { return player().requests().size() > 1; }, ArrivesMs));
                return;
            }
            QVERIFY(QTest::qWaitFor([&] { return !player().requests().isEmpty(); }, ArrivesMs));
            QCOMPARE(player().requests().size(), 1);
            QCOMPARE(link()->testSpeaker(), int(COs3USBInterface::NoAcknowledgement));
            QCOMPARE(player().requests().size(), 1);
        }
        // Connected again, the player is heard again.
        player().setSilent(false);
        QCOMPARE(link()->connect(), 0);
        QCOMPARE(link()->testSpeaker(), 0);
    }

    // The ping reply is unstuffed like every packet: a 0xBC in it (here in
    // its checksum) arrives as BC 00.
    void pingReplyHoldingTheStuffingByteIsFound()
    {
        // A payload byte that gives the acknowledgement a checksum holding 0xBC.
        int payloadByte = -1;
        for (int b = 0; b < 256 && payloadByte < 0; ++b) {
            const QByteArray ack = Os3PlayerEmulator::packet(0x101, 0, QByteArray(1, char(b)) + QByteArray(3, '\0'));
            if (b != 0xBC && ack.size() > 22)
                payloadByte = b;
        }
        QVERIFY(payloadByte >= 0);
        // Both pings get such a reply.
        player().addFault(0x01, Target::Ack, Fault::OtherId, payloadByte, 2);
        QVERIFY(m_rig->find());
        QCOMPARE(player().requests(0x01).size(), 1); // the first ping was enough
        QCOMPARE(link()->connect(), 0);
    }

    void liveFrames_data()
    {
        QTest::addColumn<bool>("dmx");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("payload");
        QTest::newRow("live 512") << false << QByteArray(512, 0x40) << QByteArray::fromHex("01000000") << 516;
        QTest::newRow("live 3") << false << QByteArray("abc") << QByteArray::fromHex("01000000") << 8;
        QTest::newRow("dmx 3") << true << QByteArray("abc") << QByteArray::fromHex("01cc0300") << 8;
        QTest::newRow("dmx 512") << true << QByteArray(512, 0x40) << QByteArray::fromHex("01cc0002") << 516;
        QTest::newRow("live empty") << false << QByteArray() << QByteArray::fromHex("01000000") << 4;
    }
    void liveFrames()
    {
        QFETCH(bool, dmx);
        QFETCH(QByteArray, frame);
        QFETCH(QByteArray, head);
        QFETCH(int, payload);
        QVERIFY(m_rig->connect());
        const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
        const int before = writtenSize();
        QCOMPARE(dmx ? link()->dmxFrame(1, 0xCC, bytes, frame.size()) : link()->livePlay(1, bytes, frame.size()), 0);
        const auto sent = player().requests(dmx ? 0x1A : 0x07);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].payload.size(), payload);
        QCOMPARE(sent[0].payload.left(4), head);
        QCOMPARE(sent[0].payload.mid(4, frame.size()), frame);
        if (frame.size() & 1)
            QCOMPARE(sent[0].payload.back(), '\0');
        const QByteArray wire = player().chip()->written(0).mid(before);
        // Every BC goes out as BC 00, and BC BC ends the packet.
        QCOMPARE(wire.size(), 16 + payload + int(wire.count(QByteArray::fromHex("bc00"))) + 2);
    }

    void frameOfStuffBytesDoublesOnTheWire()
    {
        QVERIFY(m_rig->connect());
        const QByteArray frame(512, char(0xBC));
        const int before = writtenSize();
        QCOMPARE(link()->livePlay(0, reinterpret_cast<const unsigned char*>(frame.constData()), frame.size()), 0);
        const QByteArray wire = player().chip()->written(0).mid(before);
        QVERIFY(wire.contains(QByteArray::fromHex("bc00").repeated(512)));
        QCOMPARE(player().requests(0x07).last().payload.mid(4), frame);
    }

    void liveFramesAreBounded()
    {
        QVERIFY(m_rig->connect());
        const QByteArray frame(513, 1);
        const int before = writtenSize();
        const auto* bytes = reinterpret_cast<const unsigned char*>(frame.constData());
        QCOMPARE(link()->livePlay(0, bytes, 513), 11);
        QCOMPARE(link()->dmxFrame(0, 0, bytes, 513), 11);
        QCOMPARE(link()->livePlay(0, bytes, -1), 11);
        QCOMPARE(writtenSize(), before);
    }

    void unacknowledgedFrameIsSentAgain()
    {
        QVERIFY(m_rig->connect());
        player().addFault(0x07, Target::Ack, Fault::Lose);
        const unsigned char frame[2] = {1, 2};
        QCOMPARE(link()->livePlay(0, frame, 2), 0);
        const auto sent = player().requests(0x07);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent[1].sequence, sent[0].sequence + 1);
    }
};

LP_TEST_MAIN(TestOs3Link)
#include "tst_os3link.moc"
