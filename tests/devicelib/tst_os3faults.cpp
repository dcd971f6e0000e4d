/*
 * Makes an emulated player misbehave and compares the status a link call returns with the one its
 * table row expects. A row names the call, the packet to spoil, the fault and its parameter. The
 * test opens its files while the player still answers well, then arms the fault and makes the
 * call. Afterwards it drops the link, clears the faults and needs a fresh connection to answer.
 * Two further tests cover a silent player and a packet one byte too long.
 */
#include "support/os3rig.h"
#include "support/testmain.h"

#include <QTest>

#include <memory>

using namespace ZqDeviceLib;
using Fault = Os3PlayerEmulator::Fault;
using Target = Os3PlayerEmulator::Target;

namespace {
// The values index the command table in callReturnsItsStatus(), so both have to keep the same
// order: Remove is 0 and picks 0x0A, Open is 7 and picks 0x02.
enum Call { Remove, Firmware, Read, Write, Pref, Memory, DateTime, Open };
}

Q_DECLARE_METATYPE(Os3PlayerEmulator::Fault)
Q_DECLARE_METATYPE(Os3PlayerEmulator::Target)

// What the player sends wrong, or does not send: every call returns its own
// status, writes nothing past the buffers it was given, and a new connection
// to a player that answers works afterwards.
class TestOs3Faults : public Os3RigTest
{
    Q_OBJECT

private:

private slots:
    void init()
    {
        QVERIFY(startRig());
        // 300 bytes are more than any test here reads, so a short count can't come from the end of
        // the file.
        player().setFile("DATA.BIN", QByteArray(300, 'd'));
    }

    void cleanup() { stopRig(); }

    void callReturnsItsStatus_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<Target>("target");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("status");

        // Removing and writing are expected to end with 3 whatever goes wrong, and the firmware
        // call with 17: for them the status names the call, not the fault.
        QTest::newRow("acknowledgement longer than its buffer")
            << int(Remove) << Target::Ack << Fault::Oversize << 2000 << 3;
        QTest::newRow("reply longer than its buffer")
            << int(Firmware) << Target::Reply << Fault::Oversize << 20000 << 17;
        QTest::newRow("read data longer than its buffer")
            << int(Read) << Target::Reply << Fault::Oversize << 20000 << 10;
        QTest::newRow("acknowledgement announcing more than arrived")
            << int(Remove) << Target::Ack << Fault::LongLength << 0 << 3;
        QTest::newRow("reply announcing more than arrived")
            << int(Firmware) << Target::Reply << Fault::LongLength << 0 << 17;
        // Reading tells faults apart: 28 for a bad checksum or a length beyond what arrived, 29
        // for bad magic, and 10 for the other read faults in this table.
        QTest::newRow("read data announcing more than arrived")
            << int(Read) << Target::Reply << Fault::LongLength << 0 << 28;
        QTest::newRow("acknowledgement with bad checksum")
            << int(Remove) << Target::Ack << Fault::BadChecksum << 0 << 3;
        QTest::newRow("acknowledgement with bad magic") << int(Remove) << Target::Ack << Fault::BadMagic << 0 << 3;
        QTest::newRow("stray bytes before the acknowledgement")
            << int(Remove) << Target::Ack << Fault::StrayBytes << 3 << 3;
        // The fault is armed once, so a write sent again would find a good acknowledgement; status
        // 3 also shows that no second try saves the call.
        QTest::newRow("acknowledgement lost") << int(Write) << Target::Ack << Fault::Lose << 0 << 3;
        QTest::newRow("reply with bad checksum") << int(Pref) << Target::Reply << Fault::BadChecksum << 0 << 21;
        QTest::newRow("reply with bad magic") << int(Memory) << Target::Reply << Fault::BadMagic << 0 << 22;
        QTest::newRow("reply of another command") << int(DateTime) << Target::Reply << Fault::OtherCommand << 0 << 16;
        QTest::newRow("read data with bad checksum") << int(Read) << Target::Reply << Fault::BadChecksum << 0 << 28;
        QTest::newRow("read data with bad magic") << int(Read) << Target::Reply << Fault::BadMagic << 0 << 29;
        QTest::newRow("short firmware reply") << int(Firmware) << Target::Reply << Fault::Short << 2 << 17;
        QTest::newRow("short preference reply") << int(Pref) << Target::Reply << Fault::Short << 1 << 21;
        QTest::newRow("short memory reply") << int(Memory) << Target::Reply << Fault::Short << 7 << 22;
        QTest::newRow("short clock reply") << int(DateTime) << Target::Reply << Fault::Short << 6 << 16;
        QTest::newRow("empty open reply") << int(Open) << Target::Reply << Fault::Short << 0 << 8;
        QTest::newRow("read carrying more than asked") << int(Read) << Target::Reply << Fault::LongRead << 40 << 10;
        QTest::newRow("acknowledgement of another request")
            << int(Remove) << Target::Ack << Fault::OtherSequence << 0 << 3;
        QTest::newRow("unplugged mid-write") << int(Write) << Target::Reply << Fault::UnplugInRequest << 0 << 3;
        QTest::newRow("unplugged mid-read") << int(Read) << Target::Reply << Fault::Unplug << 0 << 10;
        QTest::newRow("unplugged instead of a reply") << int(Firmware) << Target::Reply << Fault::Unplug << 0 << 17;
    }
    void callReturnsItsStatus()
    {
        QFETCH(int, call);
        QFETCH(Target, target);
        QFETCH(Fault, fault);
        QFETCH(int, param);

        int handle = 0;
        // Both files are opened before the fault is armed: the Open row spoils command 0x02, and
        // these two calls would otherwise use it up.
        QCOMPARE(link()->open(6, -1, "BIG.BIN", &handle), 0);
        int dataHandle = 0;
        QCOMPARE(link()->open(1, -1, "DATA.BIN", &dataHandle), 0);
        // With 100 bytes to a data packet, the read of 200 takes two packets, so its data has to
        // be put together from more than one.
        player().setReadChunk(100);
        const quint16 command[] = {0x0A, 0x0E, 0x04, 0x05, 0x13, 0x18, 0x0D, 0x02};
        // An open that fails its reply tries twice more: each answer is wrong.
        const int times = call == Open ? 3 : 1;
        player().addFault(command[call], target, fault, param, times);

        // Buffers of exactly the size asked for: the sanitizer sees any byte past them.
        auto buffer = std::make_unique<unsigned char[]>(200);
        const auto data = std::make_unique<unsigned char[]>(4096);
        std::fill_n(data.get(), 4096, 0x77);
        unsigned got = 0;
        unsigned version = 0;
        short value = 0;
        Os3USB_MemoryInfo memory;
        struct tm time = {};
        int opened = 0;
        // No row expects -1, so a call value that the switch misses fails the comparison.
        int status = -1;
        switch (call) {
        case Remove: status = link()->rm(-1, "DATA.BIN"); break;
        case Firmware: status = link()->getFirmwareVersion(&version); break;
        case Read: status = link()->read(dataHandle, 200, buffer.get(), &got); break;
        case Write: status = link()->write(handle, 4096, data.get()); break;
        case Pref: status = link()->getPref(2, &value); break;
        case Memory: status = link()->getMemoryInfo(&memory); break;
        case DateTime: status = link()->getDateTime(&time); break;
        case Open: status = link()->open(1, -1, "DATA.BIN", &opened); break;
        }
        QTEST(status, "status");
        // Only the read is given this count; for the other calls it stays 0 and the check holds by
        // itself.
        QVERIFY(got <= 200);

        // A new connection, to a new player when this one was unplugged.
        link()->disconnect();
        // Cleared before connecting again, or a fault the call did not reach could spoil the new
        // connection's answers.
        player().clearFaults();
        if (fault == Fault::Unplug || fault == Fault::UnplugInRequest) {
            // The rig is built anew here, and startRig() without an argument also connects, which
            // is why no connect() follows in this branch.
            stopRig();
            QVERIFY(startRig());
        } else {
            QVERIFY(m_rig->connect());
        }
        QCOMPARE(link()->testSpeaker(), 0);
        QCOMPARE(link()->getFirmwareVersion(&version), 0);
        QCOMPARE(version, 0x00010035u);
    }

    void silence_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<int>("status");
        QTest::newRow("reply") << int(Firmware) << 17;
        QTest::newRow("read data") << int(Read) << 10;
        QTest::newRow("acknowledgement") << int(Remove) << 3;
    }
    void silence()
    {
        QFETCH(int, call);
        int handle = 0;
        QCOMPARE(link()->open(1, -1, "DATA.BIN", &handle), 0);
        // Set only after the open, which needs an answer to yield the handle.
        player().setSilent(true);
        unsigned char buffer[50];
        unsigned got = 0;
        unsigned version = 0;
        int status = -1;
        switch (call) {
        case Firmware: status = link()->getFirmwareVersion(&version); break;
        case Read: status = link()->read(handle, 50, buffer, &got); break;
        case Remove: status = link()->rm(-1, "DATA.BIN"); break;
        }
        QTEST(status, "status");
        // Lifted before disconnect() and connect(), since both send requests and the new
        // connection needs its answer.
        player().setSilent(false);
        link()->disconnect();
        QVERIFY(m_rig->connect());
        QCOMPARE(link()->testSpeaker(), 0);
    }

    void packetLongerThanTheBufferFails()
    {
        // Straight through getPacket: 16,384 bytes fit, one more does not.
        std::vector<unsigned char> buffer(COs3USBInterface::PacketBufferSize);
        // 0x11 is not the stuffing byte 0xBC, so each byte on the wire is one byte in the buffer,
        // and the closing BC BC only ends the packet.
        player().chip()->pushData(0, QByteArray(16384, 0x11) + QByteArray::fromHex("bcbc"));
        QVERIFY(link()->getPacket(buffer.data()));
        player().chip()->pushData(0, QByteArray(16385, 0x11) + QByteArray::fromHex("bcbc"));
        QVERIFY(!link()->getPacket(buffer.data()));
    }
};

LP_TEST_MAIN(TestOs3Faults)
#include "tst_os3faults.moc"
