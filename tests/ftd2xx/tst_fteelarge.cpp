/*
 * Programs simulated chips with 64 to 1024 EEPROM words, then checks both the raw image and what
 * the read calls give back. A test picks the chip with openChip, programs it through m_handle and
 * looks at the same memory directly through m_chip, so a layout error cannot hide behind a
 * matching read. Refusals are checked by erase and write counts or by comparing the image. The
 * text buffers and the fixed clock are shared by the tests, so init restores the description, and
 * cleanup closes the handle before it clears the bus.
 */
#include "support/eepromtexts.h"
#include "support/fakeclock.h"
#include "support/simusbbus.h"
#include "support/testmain.h"

#include "ftd2xx/ftd2xx.h"
#include "ftd2xx/fteex.h"
#include "ftd2xx/ftinternal.h"

#include <QTest>

#include <cstring>

using namespace Ftd2xx;

namespace {
// Low byte first: word n becomes bytes 2n and 2n + 1. Word 127, for example, sits at bytes 254 and
// 255, which is how the word and byte offsets in the tests relate.
QByteArray bytesOf(const QVector<uint16_t>& words) { return EepromTexts::bytesOf(words); }
// The count is also the index of the checksum word, because the words summed are those in front of
// it: 127 for word 127.
uint16_t checksumOver(const QVector<uint16_t>& words, int count) { return EepromTexts::checksumOver(words, count); }
} // namespace

// EEPROMs of the dual-port, quad-port, 232H and X-series chips.
class TestFtEeLarge : public QObject
{
    Q_OBJECT

private:
    SimUsbBus m_bus;
    // Gives a view of the memory and its counters that bypasses the driver. openChip sets it anew
    // for each chip; do not use it once the bus has been cleared.
    SimChip* m_chip = nullptr;
    FT_HANDLE m_handle = nullptr;
    // A fixed time makes generated serial numbers repeatable, so a test can compare one with a
    // literal.
    FakeClock m_clock { QDateTime(QDate(2021, 7, 14), QTime(8, 15, 42)) };
    EepromTexts m_texts;
    // Points into m_texts, so a change made through it before programData is called reaches the
    // next programming call.
    char* m_description = m_texts.description;

    // The bcd value selects the chip family, and the word count sets the EEPROM size independently
    // of it. The chip is opened by index 0, so the bus must be empty when this is called.
    void openChip(uint16_t bcd, int interfaces, int words)
    {
        SimChipSpec s;
        s.bcdDevice = bcd;
        s.interfaces = interfaces;
        s.eepromWords = words;
        s.maxPacket = 512;
        m_chip = m_bus.addChip(s);
        // A failing QCOMPARE returns from this helper only; the calling test carries on.
        QCOMPARE(FT_Open(0, &m_handle), StatusOk);
    }

    // The product id is the same whatever the version, so tests that need another one overwrite it
    // afterwards.
    FT_PROGRAM_DATA programData(uint32_t version) { return m_texts.programData(version, 0x6010); }

    // An X-series chip programmed through its own call.
    void openProgrammedXSeries()
    {
        openChip(0x1000, 1, 1024);
        FT_EEPROM_X_SERIES s {};
        s.common.VendorId = 0x0403;
        s.common.ProductId = 0x6015;
        QCOMPARE(TFtEEX(static_cast<DevExt*>(m_handle)).Program(&s, "AB", "FT", "XYZ", "X1"), StatusOk);
    }

private slots:
    void initTestCase() { m_clock.install(); }

    void init()
    {
        // m_texts lives as long as the test object, so a test that fills the description with a
        // long text would otherwise spoil the ones after it.
        std::strcpy(m_description, "XYZ");
    }

    void cleanup()
    {
        // The handle is null or stale when a test failed before opening its chip, and closing it
        // then would report a second, misleading failure.
        if (IsDeviceValid(m_handle))
            QCOMPARE(FT_Close(m_handle), StatusOk);
        m_handle = nullptr;
        m_bus.clear();
    }

    // With 128 words the texts start at byte 0x9A, in the upper half, and the user area is split
    // around them. The test follows a write across that split and reads it back.
    void movesStringsUpOnA128WordEeprom()
    {
        openChip(0x0700, 2, 128);
        FT_PROGRAM_DATA d = programData(3);
        d.ALDriveCurrent = 6;
        // 16 is read back unchanged below, whereas the 6 given to the AL group comes back as 4.
        d.AHDriveCurrent = 16;
        d.BLSlowSlew = 1;
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        const QByteArray image = bytesOf(words);
        QCOMPARE(words[12], uint16_t(0x0056));
        // The offset byte of the first text. Here it is the real address, 0x1A + 0x80, as the next
        // check shows by finding the text there.
        QCOMPARE(uint8_t(image[14]), uint8_t(0x9A));
        // A USB string descriptor: total length, type 3, then UTF-16 characters with the low byte
        // first. "AB" takes 2 + 2 * 2 = 6 bytes. The explicit length is needed because the literal
        // contains zeros.
        QCOMPARE(image.mid(0x9A, 6), QByteArray("\x06\x03" "A\0B\0", 6));
        QCOMPARE(image.mid(0x1A, 0x80 - 0x1A), QByteArray(0x80 - 0x1A, 0));
        QCOMPARE(words[127], checksumOver(words, 127));

        uint32_t size = 0;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // The lower part runs from byte 0x1A to the texts at 0x9A, 128 bytes. The texts take 24
        // bytes and end at 0xB2 (178), and the checksum word starts at byte 254, which leaves 254
        // - 178 = 76.
        QCOMPARE(size, 128u + 76u);
        // Two bytes more than the lower part holds, so the write has to jump over the texts.
        QByteArray data(130, 0);
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(0x40 + k);
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(data.data()), 130), StatusOk);
        const QByteArray after = bytesOf(m_chip->eeprom());
        // Byte 26 is 0x1A. The first 128 bytes fill the lower part, and the last two land at 0xB2,
        // directly behind the texts.
        QCOMPARE(after.mid(26, 128), data.left(128));
        QCOMPARE(after.mid(0xB2, 2), data.mid(128));
        // The write must leave the texts between the two parts as they were.
        QCOMPARE(after.mid(0x9A, 0xB2 - 0x9A), image.mid(0x9A, 0xB2 - 0x9A));
        unsigned char back[200]; // less than the 204 the area holds
        uint32_t count = 0;
        QCOMPARE(FT_EE_UARead(m_handle, back, sizeof back, &count), StatusOk);
        QCOMPARE(count, 200u);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(back), 130), data);

        char description[64] = "";
        FT_PROGRAM_DATA r = programData(3);
        r.Description = description;
        // A null text pointer means that this text is not wanted; the read still succeeds.
        r.Manufacturer = r.ManufacturerId = r.SerialNumber = nullptr;
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusOk);
        QCOMPARE(r.Version, 3u);
        QCOMPARE(QByteArray(description), QByteArray("XYZ"));
        QCOMPARE(r.ALDriveCurrent, uint8_t(4)); // 6 mA has no code of its own
        QCOMPARE(r.AHDriveCurrent, uint8_t(16));
        QCOMPARE(r.BLSlowSlew, uint8_t(1));
        QCOMPARE(r.MaxPower, uint16_t(100));

        char m[64], id[64], ds[64], s[64];
        FT_EEPROM_2232H ex {};
        // The caller names the family it expects, and the structure and size passed must belong to
        // it.
        ex.common.deviceType = 6;
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, m, id, ds, s), StatusOk);
        QCOMPARE(ex.AHDriveCurrent, uint8_t(16));
        QCOMPARE(QByteArray(s), QByteArray("S1"));
    }

    void keepsStringsLowOnA64WordEeprom()
    {
        openChip(0x0700, 2, 64);
        FT_PROGRAM_DATA d = programData(3);
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        const QByteArray image = bytesOf(words);
        // The same word holds 0x0056 on the 128-word EEPROM above, so its value depends on the
        // detected size.
        QCOMPARE(words[12], uint16_t(0x0046));
        QCOMPARE(image.mid(0x1A, 2), QByteArray("\x06\x03"));
        QCOMPARE(words[63], checksumOver(words, 63));
        uint32_t size = 0;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // The texts start at byte 0x1A and take 6 + 8 + 6 + 2 + 2 = 24 bytes, so they end at byte
        // 50, word 25. Words 25 to 62 are free: 38 words, or 76 bytes, in front of the checksum in
        // word 63.
        QCOMPARE(size, 2u * (63u - (0x1A + 6 + 8 + 6 + 2 + 2) / 2));
    }

    // Two modes are requested at once, but a single one is stored: FIFO wins over fast serial, and
    // the read reports the other as 0.
    void programsOne232HModeOnly()
    {
        openChip(0x0900, 1, 256);
        FT_PROGRAM_DATA d = programData(5);
        d.IsFifoH = 1;
        d.IsFastSerH = 1;
        d.Cbus1H = 5;
        d.Cbus9H = 9;
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        QCOMPARE(words[0] & 0x000F, 0x0001);
        QCOMPARE(words[15], uint16_t(0x0066));
        QCOMPARE(uint8_t(bytesOf(words)[0x8A]), uint8_t(0x48));
        FT_PROGRAM_DATA r = programData(5);
        r.Manufacturer = r.ManufacturerId = r.Description = r.SerialNumber = nullptr;
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusOk);
        QCOMPARE(r.IsFifoH, uint8_t(1));
        QCOMPARE(r.IsFastSerH, uint8_t(0));
        QCOMPARE(r.Cbus1H, uint8_t(5));
        QCOMPARE(r.Cbus9H, uint8_t(9));
        QCOMPARE(r.ALDriveCurrent, uint8_t(0)); // older groups zeroed
    }

    void roundTripsThe232B()
    {
        openChip(0x0400, 1, 64);
        FT_PROGRAM_DATA d = programData(0);
        d.ProductId = 0x6001;
        d.Rev4 = 1;
        // The flag is accepted without an error but dropped, so it reads back as 0 below.
        d.IsoIn = 1; // never programmed
        d.SerNumEnable = 1;
        d.USBVersionEnable = 1;
        d.USBVersion = 0x0200;
        d.SelfPowered = 1;
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        // The word carries the same value as the bcdDevice the chip was opened with.
        QCOMPARE(words[3], uint16_t(0x0400));
        QCOMPARE(uint8_t(bytesOf(words)[14]), uint8_t(0x94));
        QCOMPARE(words[63], checksumOver(words, 63));
        FT_PROGRAM_DATA r = programData(0);
        r.Manufacturer = r.ManufacturerId = r.Description = r.SerialNumber = nullptr;
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusOk);
        QCOMPARE(r.Version, 0u);
        QCOMPARE(r.Rev4, uint8_t(1));
        QCOMPARE(r.IsoIn, uint8_t(0));
        QCOMPARE(r.SerNumEnable, uint8_t(1));
        QCOMPARE(r.USBVersion, uint16_t(0x0200));
        QCOMPARE(r.SelfPowered, uint16_t(1));
        char m[64], id[64], ds[64], sn[64];
        FT_EEPROM_232B ex {};
        // Type 0 goes with the 232B structure, so here 0 is a real choice and not an unset field.
        ex.common.deviceType = 0;
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, m, id, ds, sn), StatusOk);
        QCOMPARE(ex.common.SerNumEnable, uint8_t(1));
        QCOMPARE(ex.common.SelfPowered, uint8_t(1));
    }

    void roundTripsTheDualPort2232()
    {
        openChip(0x0500, 2, 256);
        FT_PROGRAM_DATA d = programData(1);
        d.IFAIsFifo = 1;
        d.BIsVCP = 1;
        d.BIsHighCurrent = 1;
        d.IsoInA = 1; // never programmed
        d.SerNumEnable5 = 1;
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        QCOMPARE(words[10], uint16_t(0x0066));
        QCOMPARE(words[0], uint16_t(0x1801));
        // The checksum stays in word 127 although this EEPROM has 256 words, so the programmed
        // image covers the first 128 words only.
        QCOMPARE(words[127], checksumOver(words, 127));
        FT_PROGRAM_DATA r = programData(1);
        r.Manufacturer = r.ManufacturerId = r.Description = r.SerialNumber = nullptr;
        QCOMPARE(FT_EE_Read(m_handle, &r), StatusOk);
        QCOMPARE(r.Rev5, uint8_t(1));
        QCOMPARE(r.IFAIsFifo, uint8_t(1));
        QCOMPARE(r.BIsVCP, uint8_t(1));
        QCOMPARE(r.BIsHighCurrent, uint8_t(1));
        QCOMPARE(r.IsoInA, uint8_t(0));
        QCOMPARE(r.SerNumEnable5, uint8_t(1));
        uint32_t size = 0;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // More than 128 bytes would not fit in a 64-word layout, so the larger EEPROM is being
        // used.
        QVERIFY(size > 128u);
    }

    void roundTripsTheQuadPortDriveSettings()
    {
        openChip(0x0800, 4, 128);
        FT_PROGRAM_DATA d = programData(4);
        d.ProductId = 0x6011;
        d.BDriveCurrent = 12;
        d.CSlowSlew = 1;
        d.DSchmittInput = 1;
        d.CRIIsTXDEN = 1;
        d.DIsVCP8 = 1;
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        // One hex digit per port, with A lowest: A at 4 mA gives 0, B at 12 mA gives 2, C with
        // slow slew gives 4 and D with Schmitt input gives 8.
        QCOMPARE(words[6], uint16_t(0x8420));
        // The top four bits follow the ports in order from A, so the flag of the third port, C,
        // gives 0x4000.
        QCOMPARE(words[5] & 0xF000, 0x4000);
        char m[64], id[64], ds[64], sn[64];
        FT_EEPROM_4232H ex {};
        ex.common.deviceType = 7;
        QCOMPARE(FT_EEPROM_Read(m_handle, &ex, sizeof ex, m, id, ds, sn), StatusOk);
        QCOMPARE(ex.ADriveCurrent, uint8_t(4));
        QCOMPARE(ex.BDriveCurrent, uint8_t(12));
        QCOMPARE(ex.CSlowSlew, uint8_t(1));
        QCOMPARE(ex.DSchmittInput, uint8_t(1));
        QCOMPARE(ex.CRIIsTXDEN, uint8_t(1));
        // The program data sets this as DIsVCP8; the family structure returns it as a driver type.
        QCOMPARE(ex.DDriverType, uint8_t(1));
        QCOMPARE(QByteArray(ds), QByteArray("XYZ"));
    }

    void refusesLongTextsBeforeTheSizeProbe()
    {
        openChip(0x0800, 4, 128);
        // 60 characters need a descriptor of 2 + 120 = 122 bytes. The fill overwrites the old
        // terminator, so a new one is set after it.
        std::memset(m_description, 'Q', 60);
        m_description[60] = 0;
        FT_PROGRAM_DATA d = programData(4);
        QCOMPARE(FT_EE_Program(m_handle, &d), StatusInvalidParameter);
        // The chip is new in this test, so zero means that the refused call neither erased nor
        // wrote anything.
        QCOMPARE(m_chip->eepromErases(), 0);
        QCOMPARE(m_chip->eepromWrites(), 0);
    }

    void programsTheXSeriesAroundItsUserAreas()
    {
        openChip(0x1000, 1, 1024);
        QVector<uint16_t> start(1024);
        // The values rise by 3 and never wrap within 1024 words, so they are all different and a
        // word restored at the wrong place would show.
        for (int n = 0; n < 1024; ++n)
            start[n] = uint16_t(n * 3 + 1);
        m_chip->setEeprom(start);
        FT_EEPROM_X_SERIES s {};
        s.common.deviceType = 9;
        s.common.VendorId = 0x0403;
        s.common.ProductId = 0x6015;
        s.common.MaxPower = 90;
        s.common.SerNumEnable = 1;
        s.Cbus3 = 21;
        s.ACDriveCurrent = 8;
        s.I2CSlaveAddress = 0x1234;
        s.I2CDeviceId = 0xABCDEF;
        s.DriverType = 1;
        // TFtEEX is used directly because FT_EE_Program refuses this family.
        TFtEEX x(static_cast<DevExt*>(m_handle));
        QCOMPARE(x.Program(&s, "AB", "FT", "XYZ", nullptr), StatusOk);
        const QVector<uint16_t> words = m_chip->eeprom();
        // Programming has to carry these words over. The user area starts at word 18, and the
        // texts start at byte 0xA0, which is word 80.
        for (int n = 18; n <= 79; ++n)
            QCOMPARE(words[n], start[n]);
        for (int n = 128; n < 1024; ++n)
            QCOMPARE(words[n], start[n]);
        QCOMPARE(words[3], uint16_t(0x1000));
        QCOMPARE(uint8_t(bytesOf(words)[14]), uint8_t(0xA0));

        char m[64], id[64], d[64], sn[64];
        FT_EEPROM_X_SERIES r {};
        r.common.deviceType = 9;
        QCOMPARE(FT_EEPROM_Read(m_handle, &r, sizeof r, m, id, d, sn), StatusOk);
        QCOMPARE(QByteArray(m), QByteArray("AB"));
        QCOMPARE(QByteArray(d), QByteArray("XYZ"));
        // No serial number was passed, so one was generated: it starts with the manufacturer id
        // "FT", and the fixed clock keeps the rest constant.
        QCOMPARE(QByteArray(sn), QByteArray("FTCFJUUT"));
        QCOMPARE(r.common.ProductId, uint16_t(0x6015));
        QCOMPARE(r.common.SerNumEnable, uint8_t(1));
        QCOMPARE(r.Cbus3, uint8_t(21));
        QCOMPARE(r.ACDriveCurrent, uint8_t(8));
        QCOMPARE(r.I2CSlaveAddress, uint16_t(0x1234));
        QCOMPARE(r.I2CDeviceId, 0xABCDEFu);
        QCOMPARE(r.DriverType, uint8_t(1));

        // Refused before the chip is touched.
        const int erases = m_chip->eepromErases();
        // 21 was accepted above, so this is the first value beyond the limit.
        s.Cbus3 = 22;
        QCOMPARE(TFtEEX(static_cast<DevExt*>(m_handle)).Program(&s, "AB", "FT", "XYZ", nullptr),
                 StatusInvalidParameter);
        s.Cbus3 = 1;
        // Word 500 lies in the preserved user area. The read failure must end the call before the
        // erase, or the contents of that area would be lost. Cbus3 is valid again, so the
        // parameter check cannot be what stops it.
        m_chip->failWordRead(500);
        QCOMPARE(TFtEEX(static_cast<DevExt*>(m_handle)).Program(&s, "AB", "FT", "XYZ", nullptr),
                 StatusEepromReadFailed);
        m_chip->failWordRead(-1);
        QCOMPARE(m_chip->eepromErases(), erases);
        QCOMPARE(m_chip->eeprom(), words);
    }

    void refusesProgramDataOnTheXSeries()
    {
        // A programmed X-series chip with the user's data in its user area.
        openProgrammedXSeries();
        // 300 bytes exceed the 92 of the lower part, so both parts of the user area hold data that
        // could be lost.
        QByteArray data(300, 0);
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(k * 5 + 3);
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(data.data()), uint32_t(data.size())),
                 StatusOk);
        const QVector<uint16_t> before = m_chip->eeprom();
        // Taken after the setup, so that the counts compared below cover the refused calls alone.
        const int erases = m_chip->eepromErases();
        const int writes = m_chip->eepromWrites();

        // The 232B-shaped image of the program-data calls would wipe it.
        for (uint32_t version : {0u, 2u}) {
            FT_PROGRAM_DATA d = programData(version);
            QCOMPARE(FT_EE_Program(m_handle, &d), StatusNotSupported);
            QCOMPARE(FT_EE_ProgramEx(m_handle, &d, m_texts.manufacturer, m_texts.manufacturerId, m_description,
                                     m_texts.serial),
                     StatusNotSupported);
        }
        QCOMPARE(m_chip->eepromErases(), erases);
        QCOMPARE(m_chip->eepromWrites(), writes);
        QCOMPARE(m_chip->eeprom(), before);
        QByteArray back(300, 0);
        uint32_t count = 0;
        QCOMPARE(FT_EE_UARead(m_handle, reinterpret_cast<unsigned char*>(back.data()), 300, &count), StatusOk);
        QCOMPARE(back, data);
    }

    void agreesOnTheXSeriesUserArea()
    {
        openProgrammedXSeries();
        uint32_t size = 0;
        QCOMPARE(FT_EE_UASize(m_handle, &size), StatusOk);
        // Bytes 36 to 127 give 92, and words 128 to 1023 give 896 * 2 = 1792; together that is
        // 1884.
        QCOMPARE(size, 1884u);
        QByteArray data(1000, 0);
        for (int k = 0; k < data.size(); ++k)
            data[k] = char(k * 7);
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(data.data()), 1000), StatusOk);
        const QByteArray image = bytesOf(m_chip->eeprom());
        QCOMPARE(image.mid(36, 92), data.left(92));
        // The write continues at byte 0x100 after the first 92 bytes, which leaves 1000 - 92 = 908
        // for the upper part.
        QCOMPARE(image.mid(0x100, 908), data.mid(92));
        QByteArray back(1884, 0);
        uint32_t count = 0;
        QCOMPARE(FT_EE_UARead(m_handle, reinterpret_cast<unsigned char*>(back.data()), 1884, &count), StatusOk);
        QCOMPARE(count, 1884u);
        QCOMPARE(back.left(1000), data);

        const QVector<uint16_t> before = m_chip->eeprom();
        const int erases = m_chip->eepromErases();
        // One byte over the size reported above. The call must refuse it as a whole and not store
        // the part that would fit.
        QByteArray tooMuch(1885, 'x');
        QCOMPARE(FT_EE_UAWrite(m_handle, reinterpret_cast<unsigned char*>(tooMuch.data()), 1885),
                 StatusEepromWriteFailed);
        QCOMPARE(m_chip->eepromErases(), erases);
        QCOMPARE(m_chip->eeprom(), before);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included after it; without that the
// test slots are not found.
LP_TEST_MAIN(TestFtEeLarge)
#include "tst_fteelarge.moc"
