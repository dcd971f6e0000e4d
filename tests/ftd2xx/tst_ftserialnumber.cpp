/*
 * Checks the serial number text and the EEPROM checksums against fixed values, with no device
 * behind them. FakeClock sets the time, so a serial number follows from the row's date, kind and
 * prefix alone. The checksum tests fill an image word by word, call SetChecksum, and look at both
 * the returned sum and the word it is stored in.
 */
#include "support/fakeclock.h"
#include "support/testmain.h"

#include "ftd2xx/ftee232r.h"
#include "ftd2xx/fteex.h"
#include "ftd2xx/serialnumber.h"

#include <QTest>

using namespace Ftd2xx;

// The serial number builder and the EEPROM checksums: pure computations.
class TestFtSerialNumber : public QObject
{
    Q_OBJECT

private slots:
    void buildsFromTheLocalTime_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("serial");
        const QDateTime july(QDate(2021, 7, 14), QTime(8, 15, 42));
        // The six characters after the prefix are the upper-case form of the number in
        // writesNumbersInBase36. For this date kind 0 gives the same code as kind 1, so the kind
        // does not always show in the result.
        QTest::newRow("kind 1") << july << 1 << QByteArray("FT") << QByteArray("FTCFJUUT");
        QTest::newRow("kind 0, year overlaps") << july << 0 << QByteArray("FT") << QByteArray("FTCFJUUT");
        // A short code is filled up with zeros on the left to six characters, eight with the
        // prefix.
        QTest::newRow("padded") << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << 0 << QByteArray("AB")
                                << QByteArray("AB0K0LC0");
        QTest::newRow("kind 3, end of 2030") << QDateTime(QDate(2030, 12, 31), QTime(23, 59, 59)) << 3
                                             << QByteArray("XY") << QByteArray("XYZDJVJX");
        // A prefix below two characters comes back alone, without a time code; of a longer one the
        // first two characters count.
        QTest::newRow("one-character prefix") << july << 1 << QByteArray("Q") << QByteArray("Q");
        QTest::newRow("empty prefix") << july << 1 << QByteArray("") << QByteArray("");
        QTest::newRow("long prefix") << july << 1 << QByteArray("ABCDEFGHIJKLMNOPQRST") << QByteArray("ABCFJUUT");
    }

    void buildsFromTheLocalTime()
    {
        QFETCH(QDateTime, when);
        QFETCH(int, kind);
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, serial);
        FakeClock clock(when);
        // Install the clock before building, or the code would come from the real time.
        clock.install();
        TSerialNumber builder;
        builder.TSerialNumberConstrCW(prefix.constData(), uint16_t(kind));
        QCOMPARE(QByteArray(builder.GetSerialNo()), serial);
        char text[16];
        uint32_t length = 0;
        QVERIFY(builder.GetSerialNoAndLength(text, &length));
        QCOMPARE(length, uint32_t(serial.size()));
        // Within the same two-second window the code does not change.
        if (when.time().second() % 2)
            return;
        // From an even second such as 42, one more second stays in the same window. An odd one
        // such as 59 would leave it, so that row has ended above.
        clock.advance(1000);
        builder.Build();
        QCOMPARE(QByteArray(builder.GetSerialNo()), serial);
    }

    void writesNumbersInBase36()
    {
        char buffer[72];
        // The base 36 digits are 12, 15, 19, 30, 30 and 29, which are c, f, j, u, u and t.
        QCOMPARE(QByteArray(_i64toa(751714805, buffer, 36)), QByteArray("cfjuut"));
        QCOMPARE(QByteArray(_i64toa(0, buffer, 36)), QByteArray("0"));
        // With the last argument true, -35 becomes a minus sign and the digit for 35. strupr then
        // changes this same buffer in place.
        i64toa(-35, buffer, 36, true);
        QCOMPARE(QByteArray(buffer), QByteArray("-z"));
        QCOMPARE(QByteArray(strupr(buffer)), QByteArray("-Z"));
    }

    void computesTheChecksum_data()
    {
        QTest::addColumn<QVector<uint16_t>>("words");
        QTest::addColumn<uint16_t>("checksum");
        // The sum starts at 0xAAAA; each word is XORed in and the result rotated left by one bit.
        // Zeros leave 63 rotations, an odd number, which turns 0xAAAA into 0x5555.
        QTest::newRow("zeros") << QVector<uint16_t>(63, 0x0000) << uint16_t(0x5555);
        QTest::newRow("ones") << QVector<uint16_t>(63, 0xFFFF) << uint16_t(0xAAAA);
        QVector<uint16_t> ids(63, 0);
        ids[1] = 0x0403;
        ids[2] = 0x6001;
        // After words 0, 1 and 2 the sum is 0x5555, 0xA2AC and 0x855B. The other 60 words are zero
        // and rotate it by 60 % 16 = 12 bits, to 0xB855.
        QTest::newRow("ids") << ids << uint16_t(0xB855);
    }

    void computesTheChecksum()
    {
        QFETCH(QVector<uint16_t>, words);
        QFETCH(uint16_t, checksum);
        TFtEE232R image(nullptr);
        for (int n = 0; n < words.size(); ++n)
            image.setWord(uint32_t(n), words[n]);
        image.SetChecksum();
        QCOMPARE(image.GetChecksum(), checksum);
        QCOMPARE(image.word(63), checksum);
    }

    void leavesTheXSeriesUserAreaOutOfTheChecksum()
    {
        TFtEEX image(nullptr);
        for (uint32_t n = 0; n < 127; ++n)
            image.setWord(n, uint16_t(n * 7));
        image.SetChecksum();
        const uint16_t before = image.GetChecksum();
        // Both ends of the range are included: words 18 to 63 may change without touching the sum,
        // while word 17, just below, counts.
        for (uint32_t n = 18; n <= 63; ++n)
            image.setWord(n, 0xBEEF);
        image.SetChecksum();
        QCOMPARE(image.GetChecksum(), before);
        QCOMPARE(image.word(127), before);
        image.setWord(17, 1);
        image.SetChecksum();
        QVERIFY(image.GetChecksum() != before);
    }
};

LP_TEST_MAIN(TestFtSerialNumber)
#include "tst_ftserialnumber.moc"
