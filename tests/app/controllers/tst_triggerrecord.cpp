/*
 * Checks the 64-byte trigger record, the colour codec between screen colours and record colours,
 * and the table that strings records together. The colour tests first pin each direction against
 * fixed numbers, then join both directions to show that a colour settles after one trip. The table
 * tests rest on the record layout, since record i is read at byte i * 64. Most tests share no
 * state; each data function feeds its rows to the test of the same name without the _data suffix.
 */
#include "support/testmain.h"

#include "controllers/configactionutils.h"
#include "controllers/enginestate.h"
#include "player3/os3controller.h"
#include "zqcolor/zqcolor.h"
#include "zqcolor/zqcolorlibrary.h"

// The players' trigger record and colour: byte layout, the colour encoding
// both ways, and the 256-record table.
class TestTriggerRecord : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, after the last test function, so the library is still there for
    // every colour test.
    void cleanupTestCase() { ZqColorLibrary::cleanup(); }

    void fieldsAreLittleEndianAtTheirOffsets()
    {
        engine_state record;
        record.setU16(engine_state::TransitionTimeOffset, 0x1234);
        record.setU32(engine_state::FadeFadeOffset, 0x89ABCDEF);
        record.setS16(engine_state::StreakWidthOffset + 2, -3);
        // A colour fills eight bytes as four signed 16-bit values. Here 5 is stored as 0500, -1530
        // (0xFA06) as 06fa, 100 as 6400 and -2 as feff, which is the string compared below.
        record.setHsb(engine_state::Color2Offset, engine_hsb{5, -1530, 100, -2});
        const QByteArray bytes = record.toByteArray();
        QCOMPARE(bytes.size(), 64);
        QCOMPARE(bytes.mid(2, 2).toHex(), QByteArray("3412"));
        QCOMPARE(bytes.mid(24, 4).toHex(), QByteArray("efcdab89"));
        QCOMPARE(bytes.mid(30, 2).toHex(), QByteArray("fdff"));
        QCOMPARE(bytes.mid(16, 8).toHex(), QByteArray("050006fa6400feff"));
        // Read back through the same fields, signed ones sign-extended.
        QCOMPARE(record.u32(engine_state::FadeFadeOffset), 0x89ABCDEFu);
        QCOMPARE(record.s16(engine_state::StreakWidthOffset + 2), qint16(-3));
        QCOMPARE(record.hsb(engine_state::Color2Offset), (engine_hsb{5, -1530, 100, -2}));
        QCOMPARE(engine_state::fromBytes(bytes), record);
    }

    // The rows fit a hue ring of 1530 steps with 255 to a sector, and the fraction is what remains
    // after the sector. 350 degrees is 1487.5 steps, so sector 0 keeps 1487. 30 degrees is 127.5
    // steps, and sector 1 leaves 127.5 - 255, cut to -127. Greys carry the fraction -1530 with
    // sector 0.
    void colorEncoding_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("brightness");
        QTest::newRow("red") << QColor(255, 0, 0) << 0 << 0 << 100 << 100;
        QTest::newRow("blue") << QColor(0, 0, 255) << 4 << 0 << 100 << 100;
        QTest::newRow("yellow") << QColor(255, 255, 0) << 1 << 0 << 100 << 100;
        QTest::newRow("350 degrees counts as sector 0") << QColor::fromHsv(350, 255, 255) << 0 << 1487 << 100 << 100;
        QTest::newRow("30 degrees goes up to sector 1") << QColor::fromHsv(30, 255, 255) << 1 << -127 << 100 << 100;
        QTest::newRow("grey 128 is achromatic") << QColor(128, 128, 128) << 0 << -1530 << 0 << 50;
        QTest::newRow("black") << QColor(0, 0, 0) << 0 << -1530 << 0 << 0;
    }
    void colorEncoding()
    {
        QFETCH(QColor, color);
        QFETCH(int, sector);
        QFETCH(int, fraction);
        QFETCH(int, saturation);
        QFETCH(int, brightness);
        // The casts are needed because brace initialisation refuses to narrow an int to qint16.
        const engine_hsb expected{qint16(sector), qint16(fraction), qint16(saturation), qint16(brightness)};
        // The second comparison widens 8-bit saturation and value with * 257, so 255 becomes 65535
        // and both colour types start from the same full scale.
        QCOMPARE(Os3Controller::color2Hsb(color), expected);
        // The colour value takes the same road from its own HSV.
        QCOMPARE(Os3Controller::color2Hsb(ZqColor::fromHsv16(color.hsvHue(), color.hsvSaturation() * 257,
                                                             color.value() * 257)),
                 expected);
    }

    // Decoding adds the sector back: sector 1 with fraction 300 is 555 of 1530 steps, or 130.59
    // degrees. A fraction may therefore exceed the 255 steps of one sector. The hue -1.0 marks a
    // row without hue.
    void colorDecoding_data()
    {
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("fraction");
        QTest::addColumn<int>("saturation");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<double>("hueDegrees");
        QTest::addColumn<double>("saturationF");
        QTest::addColumn<double>("valueF");
        QTest::newRow("350 degrees") << 0 << 1487 << 100 << 100 << 349.88 << 1.0 << 1.0;
        QTest::newRow("blue") << 4 << 0 << 100 << 100 << 240.0 << 1.0 << 1.0;
        QTest::newRow("grey") << 0 << -1530 << 0 << 50 << -1.0 << 0.0 << 0.5;
        QTest::newRow("fraction above a sector") << 1 << 300 << 40 << 70 << 130.59 << 0.4 << 0.7;
    }
    void colorDecoding()
    {
        QFETCH(int, sector);
        QFETCH(int, fraction);
        QFETCH(int, saturation);
        QFETCH(int, brightness);
        QFETCH(double, hueDegrees);
        QFETCH(double, saturationF);
        QFETCH(double, valueF);
        const QColor color = Os3Controller::hsb2Color(
            engine_hsb{qint16(sector), qint16(fraction), qint16(saturation), qint16(brightness)});
        QVERIFY(color.isValid());
        QCOMPARE(color.alphaF(), 1.0f);
        // QColor reports hue -1 for an achromatic colour, so that row needs an exact match and not
        // the tolerance in degrees.
        if (hueDegrees < 0)
            QCOMPARE(color.hsvHueF(), -1.0f);
        else
            QVERIFY2(qAbs(color.hsvHueF() * 360.0 - hueDegrees) < 0.01, qPrintable(QString::number(color.hsvHueF() * 360.0)));
        QVERIFY(qAbs(color.hsvSaturationF() - saturationF) < 1e-4);
        QVERIFY(qAbs(color.valueF() - valueF) < 1e-4);
    }

    void fullColoursSurviveTheRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        for (const char* name : {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff", "#ffffff", "#000000"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void fullColoursSurviveTheRoundTrip()
    {
        QFETCH(QString, name);
        // Comparing name() compares 8-bit RGB text, so the colour model the decoded QColor uses
        // inside does not matter.
        QCOMPARE(Os3Controller::hsb2Color(Os3Controller::color2Hsb(QColor(name))).name(), name);
    }

    // A colour read from a record the program wrote is written back as the
    // same record colour, through either kind of action's conversion: so a
    // colour stays put over any number of trips through a table, also once
    // the project was saved and opened in between (it then holds only the
    // colour text). 8-bit colours from all over the cube, and the edges.
    void colourReadBackWritesTheSameRecordColour_data()
    {
        using ConfigActionUtils::ColorConversion;
        QTest::addColumn<int>("conversion");
        QTest::newRow("fixed, fade and sparkle") << int(ColorConversion::ThroughQColor);
        QTest::newRow("sweep and streak") << int(ColorConversion::ThroughZqColor);
    }
    void colourReadBackWritesTheSameRecordColour()
    {
        QFETCH(int, conversion);
        const auto through = ConfigActionUtils::ColorConversion(conversion);
        QStringList moved;
        int tried = 0;
        // Runs text to record to text to record and compares the two records, not the two texts:
        // the text may change on the first trip as long as it encodes to the same record. Only the
        // first five failures are kept for the message.
        const auto tryColour = [&](int rgb) {
            const QString value = QColor(QRgb(rgb)).name();
            const engine_hsb written = ConfigActionUtils::hsbOf(value, through);
            const QString read = ConfigActionUtils::colorNameOfHsb(written, through);
            ++tried;
            if (ConfigActionUtils::hsbOf(read, through) != written && moved.size() < 5)
                moved << value + " read as " + read;
        };
        // A step prime to 256 reaches every value of each channel.
        for (int rgb = 0; rgb < 0x1000000; rgb += 1999)
            tryColour(rgb);
        for (int rgb : {0x000000, 0xffffff, 0x010000, 0x000101, 0x807f7f, 0xff0001, 0xfe0000, 0x0a0b0c, 0xfffffe})
            tryColour(rgb);
        // Guards against a loop that hardly runs: the stepped loop gives 8393 colours and the list
        // nine more, 8402 in all.
        QVERIFY(tried > 8000);
        QVERIFY2(moved.isEmpty(), qPrintable(moved.join(", ")));
    }

    void maxNumShows() { QCOMPARE(Os3Controller::maxNumShows(), 256u); }

    void emptyTableHoldsOnlyUnusedTriggers()
    {
        const QByteArray table = TriggerTable::emptyTable();
        QCOMPARE(table.size(), 16384);
        for (int i = 0; i < TriggerTable::RecordCount; ++i) {
            // The cast to quint8 keeps the byte unsigned where char is signed. An unused record is
            // 9 in its first byte and 63 zero bytes, and 256 of them make the 16384 bytes.
            QCOMPARE(int(quint8(table.at(i * 64))), 9);
            QCOMPARE(table.mid(i * 64 + 1, 63), QByteArray(63, '\0'));
            QCOMPARE(TriggerTable::record(table, i), engine_state::noShowRecord());
        }
    }

    void tableRecordsStayInsideTheTable()
    {
        QByteArray table = TriggerTable::emptyTable();
        engine_state record;
        record.setActionCode(engine_state::FixedCode);
        QVERIFY(TriggerTable::setRecord(table, 255, record));
        QCOMPARE(table.size(), 16384);
        QCOMPARE(TriggerTable::record(table, 255), record);
        QCOMPARE(TriggerTable::record(table, 254), engine_state::noShowRecord());
        QVERIFY(!TriggerTable::setRecord(table, 256, record));
        QVERIFY(!TriggerTable::setRecord(table, -1, record));
        // A table cut short (a damaged file) gives zero records past its end.
        const QByteArray shortTable = table.left(100);
        // Record 1 needs bytes 64 to 127 and only 100 bytes exist, so the partly present record is
        // not read in pieces.
        QCOMPARE(TriggerTable::record(shortTable, 1), engine_state());
        // The assignment yields table itself, so setRecord works on the short copy. The next line
        // shows that a refused write neither changes nor grows it.
        QVERIFY(!TriggerTable::setRecord(table = shortTable, 1, record));
        QCOMPARE(table, shortTable);
    }
};

LP_TEST_MAIN(TestTriggerRecord)
#include "tst_triggerrecord.moc"
