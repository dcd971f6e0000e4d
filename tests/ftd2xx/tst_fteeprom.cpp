/*
 * Exercises the EEPROM calls on a simulated 232R: programming, reading back, single words, the
 * user area and refusals. init puts a new chip on the bus, opens it and sets its latency timer to
 * 5, and program() writes the shared sample data that many tests start from. Results are checked
 * in the chip's own memory as well as through the read calls. Failing calls are expected to leave
 * the EEPROM alone, and several tests also check that the latency is 5 again, since the driver
 * changes it while it works.
 */
#include "support/eepromtexts.h"
#include "support/fakeclock.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/ftee232r.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <cstring>

using namespace Ftd2xx;

// EEPROM calls on a simulated 232R chip with a 64-word EEPROM.
class TestFtEeprom : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;
    FakeClock m_clock { QDateTime(QDate(2021, 7, 14), QTime(8, 15, 42)) };
    EepromTexts m_texts;
    // These pointers reach into m_texts, which outlives the single test. init restores the serial
    // number and description but not the manufacturer id, so a test that changes the id must put
    // it back itself.
    char* m_manufacturerId = m_texts.manufacturerId;
    char* m_description = m_texts.description;
    char* m_serial = m_texts.serial;

    // The non-zero options lie in different bytes of the image, so the layout test can tell them
    // apart.
    FT_PROGRAM_DATA programData()
    {
        FT_PROGRAM_DATA d = m_texts.programData(2, 0x6001);
        d.MaxPower = 90;
        d.Cbus0 = 3;
        d.Cbus3 = 10;
        d.InvertRTS = 1;
        d.HighDriveIOs = 1;
        return d;
    }

    QByteArray imageBytes() const { return EepromTexts::bytesOf(m_chip->eeprom()); }

    // The status is ignored: if the call fails without setting a value, the result is 0, which
    // does not match the 5 the tests expect.
    uint8_t latency()
    {
        uint8_t ms = 0;
        FT_GetLatencyTimer(m_handle, &ms);
        return ms;
    }

    // A failed check ends this helper but not the calling test, which then goes on with an
    // unprogrammed chip.
    void program()
    {
        FT_PROGRAM_DATA d = programData();
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
    }

private slots:
    void initTestCase() { m_clock.install(); }

    void init()
    {
        m_chip = m_bus.addChip(SimChipSpec());
        QCOMPARE(FT_Open(0, &m_handle), StatusOk);
        // Gives the tests a known value to look for once an EEPROM call has changed the timer and
        // restored it.
        QCOMPARE(FT_SetLatencyTimer(m_handle, 5), StatusOk);
        std::strcpy(m_serial, "S1");
        std::strcpy(m_description, "XYZ");
    }

    void cleanup()
    {
        if (IsDeviceValid(m_handle))
            QCOMPARE(FT_Close(m_handle), StatusOk);
        m_handle = nullptr;
        m_bus.clear();
    }

    // Follows the image byte by byte. The fixed part ends at 0x18, three texts of 6, 8 and 6 bytes
    // follow, and after them come an empty descriptor at byte 44 and the options at byte 46.
    void programsThe232RLayout()
    {
        program();
        const QByteArray image = imageBytes();
        // Pairs of offset and length for three texts. The offsets carry 0x80 on top of the address
        // in this 128-byte image: 0x98 is 0x18, then 0x18 + 6 = 0x1E and 0x1E + 8 = 0x26.
        QCOMPARE(image.mid(14, 6), QByteArray("\x98\x06\x9E\x08\xA6\x06"));
        QCOMPARE(image.mid(0x18, 6), QByteArray("\x06\x03" "A\0B\0", 6));
        // An empty descriptor: length 2 and type 3, with no characters.
        QCOMPARE(image.mid(44, 2), QByteArray("\x02\x03"));
        QCOMPARE(image.mid(46, 2), QByteArray("\x00\x00", 2)); // plug-and-play on
        // Two pins share a byte, the lower-numbered one in the low half: Cbus0 = 3 gives 0x03, and
        // Cbus3 = 10 gives 0xA0 in the next byte.
        QCOMPARE(uint8_t(image[20]), uint8_t(0x03));
        QCOMPARE(uint8_t(image[21]), uint8_t(0xA0));
        QCOMPARE(uint8_t(image[11]), uint8_t(0x04));
        QCOMPARE(uint8_t(image[0]) & 0x05, 0x05); // chip type bit and high drive
        QCOMPARE(uint8_t(image[1]), uint8_t(64));
        uint32_t size = 0;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // The options end at byte 48 and the checksum word starts at byte 126, so 126 - 48 = 78
        // bytes are free.
        QCOMPARE(size, 78u);

        // Without a device the object serves as a plain word buffer. Filling words 0 to 62 and
        // computing the checksum gives an independent value for word 63.
        TFtEE232R check(nullptr);
        for (uint32_t n = 0; n < 63; ++n)
            check.setWord(n, m_chip->eeprom()[int(n)]);
        check.SetChecksum();
        QCOMPARE(m_chip->eeprom()[63], check.GetChecksum());

        // Slowed down for the work and given back its own latency afterwards.
        const auto latencies = m_chip->controlLog(9);
        // init set the timer once, and programming sets it twice, to slow down and to restore.
        // Checking the size first also keeps the index below from going negative.
        QVERIFY(latencies.size() >= 3);
        // Counted from the end, because the last entry is the one that restores the old value.
        QCOMPARE(int(latencies[latencies.size() - 2].value), 119);
        QCOMPARE(latency(), uint8_t(5));
    }

    void copiesOnlyAUsableChipTypeBit_data()
    {
        QTest::addColumn<int>("chipType");
        QTest::addColumn<int>("bit");
        QTest::newRow("bit 0 set") << 0x0001 << 1;
        QTest::newRow("bit 0 clear") << 0x0002 << 0;
        // 0xFFFF has bit 0 set, yet the expected bit is 0: the value counts as an absent word, so
        // its bits must not be copied.
        QTest::newRow("no chip-type word") << 0xFFFF << 0;
    }

    void copiesOnlyAUsableChipTypeBit()
    {
        QFETCH(int, chipType);
        QFETCH(int, bit);
        // The chip type is part of the chip's specification, so the chip from init is replaced. It
        // has to be closed before the bus is cleared; cleanup then deals with the new handle.
        QCOMPARE(FT_Close(m_handle), StatusOk);
        m_bus.clear();
        SimChipSpec spec;
        spec.chipType = uint16_t(chipType);
        m_chip = m_bus.addChip(spec);
        QCOMPARE(FT_Open(0, &m_handle), StatusOk);
        program();
        QCOMPARE(m_chip->eeprom()[0] & 1, bit);
        uint32_t id = 0;
        // This call returns 0 for success, not one of the named status values.
        QCOMPARE(TFtEE232R(static_cast<DevExt*>(m_handle)).GetChipID232R(&id), 0);
        QCOMPARE(id, spec.chipId);
    }

    void storesPowerAndOptions_data()
    {
        QTest::addColumn<int>("maxPower");
        QTest::addColumn<int>("pnp");
        QTest::addColumn<int>("powerByte");
        QTest::addColumn<int>("options");
        // The byte counts units of 2 mA, and the current is capped at 500 mA: 700 gives 500 / 2 =
        // 250. An odd value is rounded down, so 1 mA becomes 0.
        QTest::newRow("700 mA") << 700 << 1 << 250 << 0;
        QTest::newRow("501 mA") << 501 << 1 << 250 << 0;
        QTest::newRow("1 mA") << 1 << 1 << 0 << 0;
        // The stored option is inverted: PnP = 0 sets the word to 1, and PnP = 1 leaves it at 0.
        QTest::newRow("plug-and-play off") << 100 << 0 << 50 << 1;
    }

    void storesPowerAndOptions()
    {
        QFETCH(int, maxPower);
        QFETCH(int, pnp);
        QFETCH(int, powerByte);
        QFETCH(int, options);
        FT_PROGRAM_DATA d = programData();
        d.MaxPower = uint16_t(maxPower);
        d.PnP = uint16_t(pnp);
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QByteArray image = imageBytes();
        QCOMPARE(int(uint8_t(image[9])), powerByte);
        QCOMPARE(int(uint8_t(image[46]) | uint8_t(image[47]) << 8), options);
    }

    void readsBackWhatWasProgrammed()
    {
        m_description[1] = char(0xE9); // a character above 0x7F
        program();
        // The description starts at 0x1E, and its second character lies 4 bytes further on, behind
        // the 2-byte header and the "X". The char 0xE9 is stored sign-extended as 0xFFE9 and must
        // still read back as the same char.
        QCOMPARE(m_chip->eeprom()[(0x1E + 4) / 2], uint16_t(0xFFE9));
        char manufacturer[64] = "", id[64] = "", description[64] = "", serial[64] = "";
        FT_PROGRAM_DATA r;
        // The filler shows up in a field the call fails to set, so the zeros checked below were
        // really written. It also leaves the text pointers in r meaningless; the texts go to the
        // buffers passed separately.
        std::memset(&r, 0x5A, sizeof r);
        // These two values mark the structure as the form with a header, so they have to be set
        // again after the fill.
        r.Signature1 = 0;
        r.Signature2 = 0xFFFFFFFFu;
        QCOMPARE(FT_EE_ReadEx(m_handle, &r, manufacturer, id, description, serial), StatusOk);
        QCOMPARE(r.Version, 2u);
        QCOMPARE(r.VendorId, uint16_t(0x0403));
        QCOMPARE(r.ProductId, uint16_t(0x6001));
        QCOMPARE(QByteArray(manufacturer), QByteArray("AB"));
        // The image has no descriptor for the manufacturer id. What comes back is taken from the
        // serial number, so it is "S1" here and not the id that was programmed.
        QCOMPARE(QByteArray(id), QByteArray("S1"));
        QCOMPARE(QByteArray(description), QByteArray(m_description));
        QCOMPARE(QByteArray(serial), QByteArray("S1"));
        QCOMPARE(r.MaxPower, uint16_t(90));
        QCOMPARE(r.PnP, uint16_t(1));
        QCOMPARE(r.SelfPowered, uint16_t(0));
        QCOMPARE(r.Cbus0, uint8_t(3));
        QCOMPARE(r.Cbus3, uint8_t(10));
        QCOMPARE(r.InvertRTS, uint8_t(1));
        QCOMPARE(r.InvertTXD, uint8_t(0));
        QCOMPARE(r.HighDriveIOs, uint8_t(1));
        QCOMPARE(r.EndPointSize, uint8_t(64));
        QCOMPARE(r.USBVersion, uint16_t(0x0110));
        QCOMPARE(r.Rev5, uint8_t(0));
        QCOMPARE(latency(), uint8_t(5));
    }

    void generatesAMissingSerialNumber()
    {
        // An empty serial number makes the driver generate one that begins with the manufacturer
        // id. The fixed clock makes the whole text predictable.
        m_serial[0] = 0;
        std::strcpy(m_manufacturerId, "FT");
        program();
        // Restored before the checks, because a failing check would leave the test early and later
        // tests would see the wrong id.
        std::strcpy(m_manufacturerId, "AB");
        char serial[64] = "";
        FT_PROGRAM_DATA r = programData();
        r.SerialNumber = serial;
        r.Manufacturer = r.ManufacturerId = r.Description = nullptr;
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusOk);
        QCOMPARE(QByteArray(serial), QByteArray("FTCFJUUT"));
    }

    void checksWordAddresses()
    {
        uint16_t value = 0;
        m_chip->clearControlLog();
        // The limit is a fixed 0x7FF and not the size of this 64-word EEPROM, so the highest
        // address still goes out to the chip.
        QCOMPARE(FT_ReadEE(m_handle, 0x7FF, &value), StatusOk);
        QCOMPARE(m_chip->controlLog(0x90).size(), 1);
        QCOMPARE(int(m_chip->controlLog(0x90)[0].index), 0x7FF);
        QCOMPARE(FT_ReadEE(m_handle, 0x800, &value), StatusInvalidArgs);
        // With both arguments wrong, the null pointer is reported and not the address.
        QCOMPARE(FT_ReadEE(m_handle, 0x800, nullptr), StatusInvalidParameter);
        QCOMPARE(FT_WriteEE(m_handle, 0x800, 1), StatusInvalidArgs);
        // Still one read request and no write request: the bad addresses were refused without any
        // traffic to the chip.
        QCOMPARE(m_chip->controlLog(0x90).size(), 1);
        QCOMPARE(m_chip->controlLog(0x91).size(), 0);
        QCOMPARE(FT_WriteEE(m_handle, 5, 0x1234), StatusOk);
        QCOMPARE(FT_ReadEE(m_handle, 5, &value), StatusOk);
        QCOMPARE(value, uint16_t(0x1234));
        QCOMPARE(FT_EraseEE(m_handle), StatusOk);
        QCOMPARE(m_chip->eeprom()[5], uint16_t(0xFFFF));
        QCOMPARE(FT_ReadEE(nullptr, 0, &value), StatusInvalidHandle);
    }

    void refusesBlankAndMissingEeproms_data()
    {
        QTest::addColumn<int>("vendor");
        QTest::addColumn<FT_STATUS>("status");
        // The vendor id in word 1 tells the two cases apart: all ones for an erased EEPROM, zero
        // for none at all.
        QTest::newRow("blank") << 0xFFFF << FT_STATUS(StatusEepromNotProgrammed);
        QTest::newRow("missing") << 0x0000 << FT_STATUS(StatusEepromNotPresent);
    }

    void refusesBlankAndMissingEeproms()
    {
        QFETCH(int, vendor);
        QFETCH(FT_STATUS, status);
        program();
        m_chip->setEepromWord(1, uint16_t(vendor));
        char buffer[64] = "untouched";
        FT_PROGRAM_DATA r = programData();
        r.Description = buffer;
        // Neither this value nor the text in the buffer may change when the read is refused.
        r.MaxPower = 1234;
        QCOMPARE(FT_EE_Read(m_handle, &r), status);
        QCOMPARE(r.MaxPower, uint16_t(1234));
        QCOMPARE(QByteArray(buffer), QByteArray("untouched"));
        FT_EEPROM_232R ex {};
        ex.common.deviceType = 5;
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, buffer, buffer, buffer, buffer), status);
    }

    void handlesTheHeaderlessForm()
    {
        program();
        FT_PROGRAM_DATA d = programData();
        // The second signature no longer matches, so the structure counts as the form without a
        // header. Programming refuses that form, while reading accepts it, as the second half
        // shows.
        d.Signature2 = 0;
        const int erases = m_chip->eepromErases();
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusInvalidParameter);
        QCOMPARE(m_chip->eepromErases(), erases);

        char description[64] = "";
        FtProgramFields old;
        // Zeroed so that its first bytes cannot pass for the header, whose second signature is
        // 0xFFFFFFFF. It also makes the other text pointers null, so those texts are skipped.
        std::memset(&old, 0, sizeof old);
        old.Description = description;
        QCOMPARE(FT_EE_Read(m_handle, reinterpret_cast<FT_PROGRAM_DATA*>(&old)), StatusOk);
        QCOMPARE(old.VendorId, uint16_t(0x0403));
        QCOMPARE(old.ProductId, uint16_t(0x6001));
        QCOMPARE(QByteArray(description), QByteArray("XYZ"));
        QCOMPARE(old.Cbus3, uint8_t(10));
        QCOMPARE(FT_EE_ProgramEx(m_handle, nullptr, nullptr, nullptr, nullptr, nullptr), StatusInvalidArgs);
        QCOMPARE(FT_EE_ReadEx(m_handle, nullptr, nullptr, nullptr, nullptr, nullptr), StatusInvalidArgs);
    }

    void readsTheFamilyStructure()
    {
        program();
        char m[64], id[64], d[64], s[64];
        FT_EEPROM_232R ex {};
        ex.common.deviceType = 5;
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, m, id, d, s), StatusOk);
        QCOMPARE(ex.common.VendorId, uint16_t(0x0403));
        QCOMPARE(ex.common.MaxPower, uint16_t(90));
        QCOMPARE(ex.Cbus0, uint8_t(3));
        QCOMPARE(ex.Cbus3, uint8_t(10));
        QCOMPARE(ex.IsHighCurrent, uint8_t(1));
        QCOMPARE(ex.InvertRTS, uint8_t(1));
        QCOMPARE(ex.DriverType, uint8_t(1));
        QCOMPARE(QByteArray(s), QByteArray("S1"));
        // One byte short is already refused. All four text buffers are required as well, unlike in
        // FT_EE_Read, where a null text pointer just skips that text.
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex - 1, m, id, d, s), StatusInvalidParameter);
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, m, id, d, nullptr), StatusInvalidParameter);
        ex.common.deviceType = 6;
        // The size suits the type named here, so it is the mismatch with the connected 232R that
        // gets refused.
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof(FT_EEPROM_2232H), m, id, d, s), StatusInvalidParameter);
    }

    void refusesTheUnavailableCalls()
    {
        uint8_t byte = 0;
        uint16_t word = 0;
        QCOMPARE(FT_EEPROM_Program(m_handle, nullptr, 0, nullptr, nullptr, nullptr, nullptr), StatusNotSupported);
        QCOMPARE(FT_EE_ReadConfig(m_handle, 0, &byte), StatusNotSupported);
        QCOMPARE(FT_EE_WriteConfig(m_handle, 0, 0), StatusNotSupported);
        QCOMPARE(FT_EE_ReadECC(m_handle, 0, &word), StatusNotSupported);
    }

    void readsAndWritesTheUserArea()
    {
        program();
        unsigned char buffer[100];
        uint32_t count = 77;
        // Reading zero bytes succeeds and does not touch the count, hence the odd starting value.
        QCOMPARE(FT_EE_UARead(m_handle, buffer, 0, &count), StatusOk);
        QCOMPARE(count, 77u);

        // Fills the area exactly; its size was worked out as 78 in the layout test.
        QByteArray data(78, 0);
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(k + 1);
        const QVector<uint16_t> before = m_chip->eeprom();
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(data.data()), 78), StatusOk);
        const QVector<uint16_t> after = m_chip->eeprom();
        for (int n = 0; n < 64; ++n) {
            // Word 24 is byte 48, the first one behind the options. The words in front of it hold
            // the settings and texts, which a user write must not alter.
            if (n >= 24 && n <= 63)
                continue; // the user area and the checksum
            QCOMPARE(after[n], before[n]);
        }
        QCOMPARE(FT_EE_UARead(m_handle, buffer, sizeof buffer, &count), StatusOk);
        // The buffer has room for 100 bytes, but the count stops at the size of the area.
        QCOMPARE(count, 78u);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer), 78), data);
        QCOMPARE(latency(), uint8_t(5));

        const int erases = m_chip->eepromErases();
        // One byte too many refuses the whole write, and the latency has to be restored on this
        // path too.
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(data.data()), 79), StatusEepromWriteFailed);
        QCOMPARE(m_chip->eepromErases(), erases);
        QCOMPARE(m_chip->eeprom(), after);
        QCOMPARE(latency(), uint8_t(5));
    }

    // A word that cannot be read fails the call; nothing is erased or written.
    void stopsAtAWordThatCannotBeRead()
    {
        program();
        const QVector<uint16_t> before = m_chip->eeprom();
        const int erases = m_chip->eepromErases();
        const int writes = m_chip->eepromWrites();
        // Arms a read failure for word 1, which holds the vendor id. Passing -1 further down turns
        // it off again, so that cleanup and the final checks work on a normal chip.
        m_chip->failWordRead(1);
        unsigned char data[4] = { 1, 2, 3, 4 };
        QCOMPARE(FT_EE_UAWrite(m_handle, data, 4), StatusEepromReadFailed);
        uint32_t size = 9;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusEepromReadFailed);
        // On failure the size is set to 0 rather than left at its old value of 9.
        QCOMPARE(size, 0u);
        FT_PROGRAM_DATA r = programData();
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusEepromReadFailed);
        m_chip->failWordRead(-1);
        QCOMPARE(m_chip->eepromErases(), erases);
        QCOMPARE(m_chip->eepromWrites(), writes);
        QCOMPARE(m_chip->eeprom(), before);
        QCOMPARE(latency(), uint8_t(5));
    }

    void refusesTextsThatDoNotFit()
    {
        // 50 characters need 6 + 2 + 100 + 6 + 4 = 118 bytes, more than the 102 between byte 24
        // and the checksum at byte 126.
        std::memset(m_description, 'D', 50);
        m_description[50] = 0;
        FT_PROGRAM_DATA d = programData();
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusInvalidParameter);
        QCOMPARE(m_chip->eepromErases(), 0);
        QCOMPARE(m_chip->eepromWrites(), 0);
        // Exactly filling the area is fine: 6 + 2 + 2n + 6 + 4 bytes in 102.
        m_description[42] = 0;
        d = programData();
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        uint32_t size = 9;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // The texts and options now reach right up to the checksum, so the user area is empty.
        // That is a valid size of 0 and not an error.
        QCOMPARE(size, 0u);
    }
};

LP_TEST_MAIN(TestFtEeprom)
#include "tst_fteeprom.moc"
