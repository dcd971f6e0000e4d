/*
 * Checks the player transport end to end: calls on it go through the real chip driver to a
 * simulated chip, and the results are read back at both ends. Every test starts with a fresh
 * emulated player as chip 0 on a shared bus, opens its own transport, and compares return values
 * with what the driver's device record and the chip's log of written bytes show. Bytes written
 * reach the chip on other threads, so checks for their arrival mostly poll, while checks that
 * nothing arrived read the log directly. Bootloader tests must first switch the player over with a
 * request packet.
 */
#include "devicelib/os3usbinterface.h"
#include "devicelib/os3usbraw.h"
#include "ftd2xx/ftinternal.h"
#include "support/eepromtexts.h"
#include "support/hurryingclock.h"
#include "support/os3playeremulator.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include <QTest>

#include <atomic>
#include <cstring>
#include <memory>

using namespace ZqDeviceLib;

// The transport to a player's chip, on a simulated bus through the real chip driver.
class TestOs3UsbRaw : public QObject
{
    Q_OBJECT

private:
    // Declared before the player built on it, so it is also destroyed after the player.
    SimUsbBus m_bus;
    std::unique_ptr<Os3PlayerEmulator> m_player;

    // The driver's own record of chip 0, which lets a test see the time-outs that really took
    // effect rather than what the transport reports.
    static Ftd2xx::DevExt* device() { return Ftd2xx::FindDevice(0); }

    // Puts the player into its bootloader with a packet of our own.
    static void enterBootloader(Os3USBRaw& raw)
    {
        // The 22-byte reply has to be read here, or it would stay queued ahead of the first
        // bootloader answer. A failed QCOMPARE returns from this helper only, so the calling test
        // runs on after the failure is recorded.
        unsigned char packet[64];
        const int length = COs3USBInterface::buildRequest(packet, 0xDEAD, 7, nullptr, 0);
        QCOMPARE(raw.Write(packet, length), length);
        unsigned char ack[22];
        QCOMPARE(raw.Read(ack, sizeof ack), int(sizeof ack));
    }

private slots:
    void init()
    {
        // The standard time-out is static and outlives any one transport, so it is set again
        // before each test.
        Os3USBRaw::setStandardReadTimeout(1000);
        m_player = std::make_unique<Os3PlayerEmulator>(m_bus);
    }

    void cleanup()
    {
        // The player goes before the bus it was built on is cleared.
        m_player.reset();
        m_bus.clear();
    }

    void opensWithThePlayersSettings()
    {
        QCOMPARE(Os3USBRaw::DeviceCount(), 1);
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        QCOMPARE(device()->read_timeout.load(), 1000u);
        QCOMPARE(device()->write_timeout.load(), 1000u);
        // Latency is read from the chip itself, so this shows that Open passed the setting all the
        // way down.
        QCOMPARE(m_player->chip()->latency(0), quint8(2));
        QCOMPARE(QByteArray(raw.GetManufacturerID()), QByteArray("Zq"));
        QCOMPARE(QByteArray(raw.GetUSBSerialNumber()), QByteArray("ZqA00001"));
        QCOMPARE(raw.GetOS3SerialNumber(), 0xFD220001u);
        QCOMPARE(QByteArray(raw.GetUSBDriverInfo()), QByteArray("01.02.02 / 01.02.02"));
        QCOMPARE(raw.GetLastStatus(), FT_STATUS(Ftd2xx::StatusOk));
        QVERIFY(raw.Close());
        QCOMPARE(m_player->chip()->openHandles(), 0);
    }

    void raisesTimeoutsToTheMinimum_data()
    {
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("write");
        QTest::addColumn<uint>("readSet");
        QTest::addColumn<uint>("writeSet");
        QTest::newRow("both short") << 500 << 500 << 1000u << 1000u;
        // Zero is raised like any other short value, so it cannot be used to ask for no waiting or
        // for endless waiting.
        QTest::newRow("zero") << 0 << 0 << 1000u << 1000u;
        // Read and write limits are handled separately, and a value above 1000 passes unchanged:
        // 2500 and 1500 stay as they are.
        QTest::newRow("long kept") << 2500 << 1500 << 2500u << 1500u;
    }
    void raisesTimeoutsToTheMinimum()
    {
        QFETCH(int, read);
        QFETCH(int, write);
        Os3USBRaw raw;
        // Time-outs can be set only on an open transport; before Open the call reports failure.
        QVERIFY(!raw.SetTimeouts(read, write));
        QVERIFY(raw.Open(0));
        QVERIFY(raw.SetTimeouts(read, write));
        QTEST(device()->read_timeout.load(), "readSet");
        QTEST(device()->write_timeout.load(), "writeSet");
    }

    void closedTransportTouchesNoChip()
    {
        Os3USBRaw raw;
        const unsigned char bytes[3] = {1, 2, 3};
        unsigned char buffer[4];
        // A closed transport answers -1, which keeps failure apart from the 0 of a read that timed
        // out with nothing received.
        QCOMPARE(raw.Write(bytes, 3), -1);
        QCOMPARE(raw.Read(buffer, 4), -1);
        QVERIFY(!raw.Flush());
        QCOMPARE(raw.GetOS3SerialNumber(), 0u);
        QVERIFY(!raw.SetOS3SerialNumber(5));
        QVERIFY(!raw.MFG_ProgramDevice());
        // The first half comes from the open device, so it is all zeros here, while the second
        // half is known without one.
        QCOMPARE(QByteArray(raw.GetUSBDriverInfo()), QByteArray("00.00.00 / 01.02.02"));
        // Closing a transport that was never opened counts as success.
        QVERIFY(raw.Close());
        QVERIFY(m_player->chip()->written(0).isEmpty());

        QVERIFY(!raw.Open(3)); // no such device
        QVERIFY(raw.GetLastStatus() != FT_STATUS(Ftd2xx::StatusOk));
        QCOMPARE(raw.Write(bytes, 3), -1);
    }

    void readTimingOutReturnsWhatArrived()
    {
        HurryingClock clock;
        clock.install();
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        m_player->chip()->pushData(0, "abcde");
        // The bytes have reached the driver's queue: the read's time-out on
        // the hurrying clock can pass before a loaded machine brings them.
        uint32_t queued = 0;
        QTRY_VERIFY(FT_GetQueueStatus(device(), &queued) == FT_STATUS(Ftd2xx::StatusOk) && queued == 5);
        unsigned char buffer[20];
        // A short read returns the count that arrived, 5 of the 20 asked for, and not an error.
        // Callers have to compare the count with what they wanted and look at lastReadEnd for the
        // reason.
        QCOMPARE(raw.Read(buffer, 20), 5);
        QCOMPARE(raw.lastReadEnd(), Os3USBRaw::ReadEnd::TimedOut);
        // It waited for the rest until its time-out on the program's clock.
        QVERIFY2(clock.elapsedMs() >= 1000, QByteArray::number(clock.elapsedMs()).constData());
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 5), QByteArray("abcde"));
    }

    // A player given up, by the interrupt flag or after a silent read when
    // asked to, gets no more bytes and is not waited for again.
    void aPlayerGivenUpIsNotWaitedForOrWrittenTo_data()
    {
        QTest::addColumn<bool>("interrupted");
        QTest::newRow("interrupted") << true;
        QTest::newRow("fallen silent") << false;
    }
    void aPlayerGivenUpIsNotWaitedForOrWrittenTo()
    {
        QFETCH(bool, interrupted);
        HurryingClock clock;
        clock.install();
        std::atomic<bool> flag{false};
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        raw.setInterruptFlag(&flag);
        raw.setEndOnSilence(true);
        unsigned char buffer[4];
        // In the interrupted row the flag is up before the first read, which therefore ends with
        // -1. In the other row that read runs to its time-out and returns 0, and this silence is
        // what gives the player up.
        flag = interrupted;
        QCOMPARE(raw.Read(buffer, 4), interrupted ? -1 : 0);
        const Os3USBRaw::ReadEnd end = interrupted ? Os3USBRaw::ReadEnd::Interrupted : Os3USBRaw::ReadEnd::TimedOut;
        QCOMPARE(raw.lastReadEnd(), end);
        const qint64 before = clock.elapsedMs();
        QCOMPARE(raw.Read(buffer, 4), -1);
        // The refused read leaves the first reason in place, so a caller can still tell why the
        // player was given up.
        QCOMPARE(raw.lastReadEnd(), end);
        // Not waited for: the clock was hardly looked at.
        QVERIFY2(clock.elapsedMs() - before < 1000, QByteArray::number(clock.elapsedMs() - before).constData());
        const unsigned char bytes[3] = {1, 2, 3};
        QCOMPARE(raw.Write(bytes, 3), -1);
        QVERIFY(m_player->chip()->written(0).isEmpty());
        // Heard again once the flag is down, or the transport is opened again.
        if (interrupted)
            flag = false;
        else
            QVERIFY(raw.Open(0));
        QCOMPARE(raw.Write(bytes, 3), 3);
        QTRY_COMPARE(m_player->chip()->written(0), QByteArray("\x01\x02\x03"));
    }

    void writeReturnsBeforeTheBytesGoOut()
    {
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        m_player->chip()->setOutHeld(0, true, 0);
        const QByteArray bytes("held bytes");
        // The chip takes nothing while held: a write that waited for it would
        // end at its time-out with nothing written, not with every byte.
        QCOMPARE(raw.Write(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()), bytes.size());
        // Write has already reported all 10 bytes although the chip has none: its return value
        // means accepted, not delivered.
        QVERIFY(m_player->chip()->written(0).isEmpty());
        m_player->chip()->setOutHeld(0, false);
        QTRY_COMPARE(m_player->chip()->written(0), bytes);
    }

    // Writes still held by the chip when the transport goes: they end at
    // their time-out and the chip handle is closed after them.
    void closingWithWritesInFlight_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("close") << false;
        QTest::newRow("destroy") << true;
    }
    void closingWithWritesInFlight()
    {
        QFETCH(bool, destroy);
        auto raw = std::make_unique<Os3USBRaw>();
        QVERIFY(raw->Open(0));
        m_player->chip()->setOutHeld(0, true, 0);
        // Lets the held writes reach their time-out at once, so that closing, which waits for
        // them, does not slow the test.
        m_bus.setTimeoutsElapseAtOnce(true);
        const QByteArray bytes(100, 'w');
        for (int k = 0; k < 2; ++k)
            QCOMPARE(raw->Write(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()), 100);
        if (destroy)
            raw.reset();
        else
            QVERIFY(raw->Close());
        // Both writes had ended, at their time-out, before the chip was let go.
        QCOMPARE(m_bus.timedOutWrites(), 2);
        QCOMPARE(m_player->chip()->openHandles(), 0);
        QVERIFY(m_player->chip()->written(0).isEmpty());
        m_bus.setTimeoutsElapseAtOnce(false);
        m_player->chip()->setOutHeld(0, false);
        Os3USBRaw again;
        QVERIFY(again.Open(0));
    }

    void unreadableUserAreaGivesSerialNumberZero()
    {
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        // One unreadable word is enough to give 0 for the whole number, with the cause left in the
        // last status.
        m_player->chip()->failWordRead(0x3F);
        QCOMPARE(raw.GetOS3SerialNumber(), 0u);
        QCOMPARE(raw.GetLastStatus(), FT_STATUS(Ftd2xx::StatusEepromReadFailed));
        // -1 lifts the failure. The next call gives the right number, so the earlier 0 was not
        // remembered.
        m_player->chip()->failWordRead(-1);
        QCOMPARE(raw.GetOS3SerialNumber(), 0xFD220001u);
    }

    void programsANewPlayer()
    {
        // A chip as it comes from its maker, before it becomes a player.
        SimChipSpec plain;
        // Added after the emulated player, so this chip has index 1 in the opens below.
        plain.serial = "FT1";
        m_bus.addChip(plain);
        {
            EepromTexts texts;
            std::strcpy(texts.manufacturer, "FTDI");
            std::strcpy(texts.manufacturerId, "FT");
            std::strcpy(texts.serial, "FT1");
            FT_PROGRAM_DATA data = texts.programData(2, 0x6001);
            FT_HANDLE handle = nullptr;
            QCOMPARE(FT_Open(1, &handle), FT_STATUS(Ftd2xx::StatusOk));
            QCOMPARE(FT_EE_Program(handle, &data), FT_STATUS(Ftd2xx::StatusOk));
            FT_Close(handle);
        }
        {
            // The inner scope closes this transport before the next one opens, so the final checks
            // read what the chip has kept and not what this object remembers.
            Os3USBRaw raw;
            QVERIFY(raw.Open(1));
            QCOMPARE(QByteArray(raw.GetManufacturerID()), QByteArray("FT"));
            QVERIFY(raw.MFG_ProgramDevice());
            QVERIFY(raw.SetOS3SerialNumber(0x12345678));
        }
        Os3USBRaw raw;
        QVERIFY(raw.Open(1));
        QCOMPARE(QByteArray(raw.GetManufacturerID()), QByteArray("Zq"));
        // Only the prefix is compared, as the test does not choose the rest of the serial number.
        QVERIFY(QByteArray(raw.GetUSBSerialNumber()).startsWith("Zq"));
        QCOMPARE(raw.GetOS3SerialNumber(), 0x12345678u);
    }

    void bootloaderTransactions_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<int>("tries");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("sent");
        // The closing U ends the answer and is not part of the text. The first try succeeds, so
        // the other four are not used and the command goes out once.
        QTest::newRow("version") << QByteArray("0102U") << 32 << 5 << true << QByteArray("0102") << 1;
        QTest::newRow("only the end") << QByteArray("U") << 32 << 1 << true << QByteArray() << 1;
        // A 0xFF byte fails the try even after good characters. All 3 tries are used, and the 01
        // already received is not handed back.
        QTest::newRow("failure byte") << QByteArray("01\xFF") << 32 << 3 << false << QByteArray() << 3;
        // Eight characters without an end do not fit a capacity of 4, so both tries fail and no
        // partial text is returned.
        QTest::newRow("longer than capacity") << QByteArray("12345678") << 4 << 2 << false << QByteArray() << 2;
    }
    void bootloaderTransactions()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, capacity);
        QFETCH(int, tries);
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        enterBootloader(raw);
        m_player->setBootloaderAnswer(":V", answer);
        // Marks the end of the bootloader packet in the chip's log, so that only bytes sent by the
        // transaction are counted.
        const int before = m_player->chip()->written(0).size();
        // One byte more than the largest capacity in the table, 32.
        char text[33] = {};
        // Goes in as the room available and comes back as the length of the text: 32 becomes 4 for
        // the answer 0102U.
        int length = capacity;
        QTEST(raw.BL_Transaction(":V", text, &length, tries), "ok");
        QTEST(QByteArray(text, length), "text");
        // Writes go out on threads of their own: the last may still be on its way.
        QFETCH(int, sent);
        QTRY_COMPARE(int(m_player->chip()->written(0).mid(before).count(":V")), sent);
    }

    void bootloaderCalls()
    {
        Os3USBRaw raw;
        QVERIFY(raw.Open(0));
        enterBootloader(raw);
        // Answers are hexadecimal digits: 0102 is read as 0x0102 and 1A as 0x1A, not as decimal
        // numbers.
        m_player->setBootloaderAnswer(":V", "0102U");
        m_player->setBootloaderAnswer(":B", "1AU");
        int version = 0;
        QVERIFY(raw.BL_GetFirmwareVersion(&version));
        QCOMPARE(version, 0x0102);
        QVERIFY(raw.BL_GetBootloaderVersion(&version));
        QCOMPARE(version, 0x1A);
        QVERIFY(raw.BL_EraseFlash());
        QCOMPARE(device()->read_timeout.load(), 1000u); // back to the standard time-out
        QVERIFY(raw.BL_Reset());
        QVERIFY(!m_player->inBootloader());
        // The log keeps the order of the calls: both version requests, then the erase with its
        // DEADDEAD argument, then the reset that takes the player out of its bootloader.
        QVERIFY(m_player->chip()->written(0).endsWith(":V:B:XDEADDEAD:Z"));
    }
};

LP_TEST_MAIN(TestOs3UsbRaw)
#include "tst_os3usbraw.moc"
