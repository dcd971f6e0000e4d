/*
 * Checks how a ZqColor turns into text, MIME data, bytes and debug output, and how text and bytes
 * turn back into a colour. The table in parse_data feeds parse, which compares validity, rewritten
 * text and warnings; the round-trip and parser fuzz slots lean on one property, that a text
 * written by aName reads back to the same text. Refused input has to end in the invalid state,
 * with or without a warning. The slots share no state, so they can run alone or in another order.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcommon/random.h"
#include "zqcolor/zqcolor.h"

#include <QBuffer>
#include <QDataStream>
#include <QMimeData>

using C = ColorUtils;

class TestZqColorText : public QObject
{
    Q_OBJECT
private slots:
    void writesTheDocumentedForms();
    void parse_data();
    void parse();
    void roundTripsEveryValidColour();
    void rgbWithoutFlagParsesBackEqual();
    void shortNames();
    void mimeData();
    void streamForm();
    void debugText();
    void fuzzParser();
    void fuzzStreamExtraction();
};

void TestZqColorText::writesTheDocumentedForms()
{
    // The hex digits run alpha, red, green, blue, four each, so opaque red is ffff ffff 0000 0000;
    // the 1 and 0 before them are the channel configuration and the profile.
    QCOMPARE(ZqColor(0xFFFF, 0, 0, 0xFFFF).aName(), QStringLiteral("aRgb;1;0;#ffffffff00000000"));
    // The arguments come as x, y, Y, but the text puts alpha and Y before x and y, and writes the
    // three reals with six decimals.
    QCOMPARE(ZqColor::fromxyY(0.3127, 0.329, 1.0).aName(),
             QStringLiteral("aYxy;1;0;65535;1.000000;0.312700;0.329000"));
    // The first level in the list is alpha, followed by red, green, blue and white. The last two
    // fields of the text are the render type, 1 for FromXy, and the flag passed here as false, 0.
    ZqColor n = ZqColor::fromNChannel16({0xFFFF, 0, 0, 0, 0xFFFF}, C::RGBW, C::TESMOR_MV4_RGBW, false);
    n.setNChannelRenderType(ZqColor::FromXy);
    QCOMPARE(n.aName(), QStringLiteral("aNchannel;3;6;65535;0;0;0;65535;1;0"));
    QCOMPARE(ZqColor().aName(), QString());
    // An Hsv colour is written as its Rgb conversion.
    QCOMPARE(ZqColor::fromHsv16(0, 0xFFFF, 0xFFFF).aName(), QStringLiteral("aRgb;1;0;#ffffffff00000000"));
}

void TestZqColorText::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written"); // aName of the result; empty: invalid
    // Some refusals are silent and others warn, so an invalid row also fixes which of the two
    // happens; an empty string here means that no warning may appear.
    QTest::addColumn<QString>("warning");

    const QString range = QStringLiteral("ZqColor::setRgb16: RGB parameters out of range");
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("three fields") << "aRgb;1;0" << "" << "";
    QTest::newRow("five fields") << "aRgb;1;0;#ffffffff00000000;x" << "" << "";
    QTest::newRow("black profile 5") << "aRgb;1;5;#ffff000000000000" << "aRgb;1;5;#ffff000000000000" << "";
    QTest::newRow("upper case") << "aRgb;1;0;#FFFFFFFF00000000" << "aRgb;1;0;#ffffffff00000000" << "";
    QTest::newRow("config forced to 1") << "aRgb;3;2;#ffff000000000000" << "aRgb;1;2;#ffff000000000000" << "";
    // The last field is not tried as a colour name on its own; the whole text ends up in the name
    // lookup, hence the full string in the warning.
    QTest::newRow("aRgb named") << "aRgb;1;0;red" << ""
                                << "ZqColor::setNamedColor: Unknown color name 'aRgb;1;0;red'";
    QTest::newRow("aRgb 17 digits") << "aRgb;1;0;#ffffffff000000000" << "" << "";
    QTest::newRow("aRgb three digits") << "aRgb;1;0;#f00" << "" << range;
    QTest::newRow("#ff0000") << "#ff0000" << "aRgb;1;0;#ffffffff00000000" << "";
    // Eight digits are read as alpha, red, green and blue with two each, and a byte is widened by
    // repeating it: 80 becomes 8080.
    QTest::newRow("#80ff0000") << "#80ff0000" << "aRgb;1;0;#8080ffff00000000" << "";
    QTest::newRow("#f00") << "#f00" << "" << range;
    QTest::newRow("17 digits") << "#ffffffffffffffff0" << "" << "";
    QTest::newRow("bad digits") << "#ffffffffgggg0000" << "" << range;
    // Twelve digits carry no alpha, so it is filled in as ffff.
    QTest::newRow("12 digits") << "#123456789abc" << "aRgb;1;0;#ffff123456789abc" << "";
    QTest::newRow("named") << "red" << "aRgb;1;0;#ffffffff00000000" << "";
    QTest::newRow("named transparent") << "transparent" << "aRgb;1;0;#0000000000000000" << "";
    QTest::newRow("unknown name") << "nosuchcolour" << ""
                                  << "ZqColor::setNamedColor: Unknown color name 'nosuchcolour'";
    QTest::newRow("unknown tag") << "aFoo;1;0;1" << ""
                                 << "ZqColor::setNamedColor: Unknown color name 'aFoo;1;0;1'";
    QTest::newRow("yxy") << "aYxy;3;6;65535;0.500000;0.312700;0.329000"
                         << "aYxy;3;6;65535;0.500000;0.312700;0.329000" << "";
    // An alpha above 65535 is refused, not clamped.
    QTest::newRow("yxy bad alpha") << "aYxy;3;6;70000;0.500000;0.312700;0.329000" << "" << "";
    QTest::newRow("yxy six fields") << "aYxy;3;6;65535;0.5;0.3" << "" << "";
    // Numbers the colour science cannot work with are malformed texts too.
    QTest::newRow("yxy nan Y") << "aYxy;3;6;65535;nan;0.3127;0.329" << "" << "";
    QTest::newRow("yxy inf x") << "aYxy;3;6;65535;0.5;inf;0.329" << "" << "";
    QTest::newRow("yxy -inf y") << "aYxy;3;6;65535;0.5;0.3127;-inf" << "" << "";
    QTest::newRow("yxy NaN spelled otherwise") << "aYxy;3;6;65535;0.5;NaN;0.329" << "" << "";
    // 1e999 is beyond the range of a double, so it belongs with the infinities above.
    QTest::newRow("yxy overflowing number") << "aYxy;3;6;65535;1e999;0.3127;0.329" << "" << "";
    QTest::newRow("yxy not a number") << "aYxy;3;6;65535;0.5;abc;0.329" << "" << "";
    // Without the two closing fields the render type reads as 0 and the flag as 1, and both are
    // then written out.
    QTest::newRow("nchannel short form") << "aNchannel;3;6;65535;0;0;0;65535"
                                         << "aNchannel;3;6;65535;0;0;0;65535;0;1" << "";
    QTest::newRow("nchannel full form") << "aNchannel;3;6;65535;0;0;0;65535;1;0"
                                        << "aNchannel;3;6;65535;0;0;0;65535;1;0" << "";
    QTest::newRow("nchannel no channels") << "aNchannel;0;0;1000" << "aNchannel;0;0;1000;0;1" << "";
    // Configuration 4 takes one level, so 7 is that level, the two zeros are the render type and
    // the flag, and the field after them is dropped.
    QTest::newRow("nchannel extra fields") << "aNchannel;4;4;65535;7;0;0;junk"
                                           << "aNchannel;4;4;65535;7;0;0" << "";
    QTest::newRow("nchannel bad alpha") << "aNchannel;3;6;70000;0;0;0;65535" << "" << "";
    // Cut-short texts from outside: every level must be present.
    QTest::newRow("nchannel too few levels") << "aNchannel;5;0;65535" << ""
        << "ZqColor::setNamedColor: too few channel levels in 'aNchannel;5;0;65535'";
    // RGBW needs four levels after alpha; here 65535 is alpha and just 1, 2 and 3 follow.
    QTest::newRow("nchannel one level short") << "aNchannel;3;6;65535;1;2;3" << ""
        << "ZqColor::setNamedColor: too few channel levels in 'aNchannel;3;6;65535;1;2;3'";
}

void TestZqColorText::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QFETCH(QString, warning);
    // Has to exist before the colour is built, because the constructor does the parsing and gives
    // the warnings.
    MessageCatcher catcher;
    const ZqColor c(text);
    QCOMPARE(c.isValid(), !written.isEmpty());
    QCOMPARE(c.aName(), written);
    QCOMPARE(catcher.warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
    if (!c.isValid()) {
        // The invalid state leaves nothing of the text behind.
        QCOMPARE(c.getChannelConfiguration(), C::RGB);
        QCOMPARE(c.getHuelockProfileID(), C::GENERIC_RGB);
        QCOMPARE(c.levelCount(), 0);
        QVERIFY(c.getNChannelHuelockEnabled());
    }
}

// Compares texts rather than colours because writing loses detail: reals are rounded to six
// decimals, and an Hsv colour comes back as Rgb. Once written, though, a text must survive reading
// and writing unchanged.
void TestZqColorText::roundTripsEveryValidColour()
{
    ZqCommonUtils::Random random(3);
    QList<ZqColor> colours;
    for (int i = 0; i < 200; ++i) {
        colours << ZqColor::fromRgb16(random.range(0, 65535), random.range(0, 65535), random.range(0, 65535),
                                      random.range(0, 65535), C::HuelockProfileID(random.range(0, 37)));
        colours << ZqColor::fromRgbF(random.unit(), random.unit(), random.unit(), random.unit());
        ZqColor y;
        y.setYxyF(random.unit() * 2, random.unit(), random.unit(), random.unit(),
                  C::HuelockProfileID(random.range(0, 37)));
        colours << y;
        const auto config = C::ChannelConfiguration(random.range(1, 6));
        // The list starts with alpha and the loop adds one level per channel, so RGBW gives five
        // entries.
        QVector<unsigned int> levels{unsigned(random.range(0, 65535))};
        for (int k = 0; k < C::configChannelCount(config); ++k)
            levels << unsigned(random.range(0, 65535));
        ZqColor n = ZqColor::fromNChannel16(levels, config, C::HuelockProfileID(random.range(0, 37)),
                                            random.range(0, 1) == 1);
        n.setNChannelRenderType(ZqColor::NChannelRenderType(random.range(0, 1)));
        colours << n;
    }
    colours << ZqColor::fromHsvF(0.25, 0.5, 0.5) << ZqColor(0.3127, 0.329);
    for (const ZqColor& c : qAsConst(colours)) {
        const QString text = c.aName();
        QCOMPARE(ZqColor(text).aName(), text);
    }
}

void TestZqColorText::rgbWithoutFlagParsesBackEqual()
{
    // This constructor leaves the flag off, while fromRgb16 turns it on. A parsed text gives a
    // colour without it, and the comparison takes the flag into account, so equal levels are not
    // enough for the second pair.
    const ZqColor off(0x1234, 0x5678, 0x9abc, 0xdef0);
    QVERIFY(ZqColor(off.aName()) == off);
    const ZqColor on = ZqColor::fromRgb16(0x1234, 0x5678, 0x9abc, 0xdef0);
    QVERIFY(ZqColor(on.aName()) != on); // the text does not carry the flag
}

void TestZqColorText::shortNames()
{
    // The 8-bit names keep the high byte of a level and do not round: 0x00ff becomes 00, although
    // it is nearly 01. For this Rgb colour nameFull8 shows alpha, 0x8000 giving 128.
    const ZqColor c = ZqColor::fromRgb16(0x1234, 0xabcd, 0x00ff, 0x8000);
    QCOMPARE(c.name(), QStringLiteral("#1234abcd00ff"));
    QCOMPARE(c.name8(), QStringLiteral("#12ab00"));
    QCOMPARE(c.nameFull8(), QStringLiteral("128 Huelock"));
    const ZqColor n = ZqColor::fromNChannel8({255, 255, 0, 0, 128}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    QCOMPARE(n.nameFull8(), QStringLiteral("255,255,0,0,128 Huelock"));
    const ZqColor y = ZqColor::fromxyY(0.3127, 0.329, 1.0);
    QCOMPARE(y.name8(), y.toRgb16(true).name8());
    QCOMPARE(y.name8(), QStringLiteral("#ffffff"));
}

void TestZqColorText::mimeData()
{
    const ZqColor c = ZqColor::fromRgb8(1, 2, 3);
    // The caller owns the returned object, so the scoped pointer deletes it at the end of the
    // slot.
    QScopedPointer<QMimeData> data(c.mimeData());
    QCOMPARE(ZQCOLOR_MIME_TYPE, QStringLiteral("data/x-zqcolor"));
    QCOMPARE(kZQCOLOR_NAME_MIME_TYPE, QStringLiteral("data/x-zqcolor-name"));
    QCOMPARE(kZQCOLOR_VENDOR_ID_MIME_TYPE, QStringLiteral("data/x-zqcolor-vendorid"));
    QCOMPARE(QString::fromLatin1(data->data(ZQCOLOR_MIME_TYPE)), c.aName());
}

void TestZqColorText::streamForm()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ZqColor::fromRgb16(0x1111, 0x2222, 0x3333, 0x4444, C::UMBRISK_RGB_CLASS);
    }
    // One byte for the spec and four 32-bit numbers make 17 bytes.
    QCOMPARE(bytes.size(), 1 + 4 * 4);
    // Alpha comes first, then red, green and blue, and a 16-bit level fills its 32 bits twice
    // over: 0x4444 becomes 44444444.
    QCOMPARE(bytes.toHex(), QByteArray("0144444444111111112222222233333333"));
    QDataStream in(bytes);
    // Starts with another spec and another profile, so the checks below can tell what the stream
    // replaces from what it leaves alone.
    ZqColor back = ZqColor::fromxyY(0.1, 0.1, 0.1, C::SPECTRANE_CIRREL);
    in >> back;
    QCOMPARE(back.spec(), ZqColor::Rgb);
    QCOMPARE(back.red16(), 0x1111u);
    QCOMPARE(back.alpha16(), 0x4444u);
    QCOMPARE(back.getHuelockProfileID(), C::SPECTRANE_CIRREL); // not carried by the stream

    // A spec the type does not have is refused.
    QByteArray bad = QByteArray::fromHex("0944444444111111112222222233333333");
    QDataStream badIn(bad);
    // Starts valid, so that the invalid state can only come from the extraction.
    ZqColor target = ZqColor::fromRgb8(1, 2, 3);
    badIn >> target;
    QVERIFY(!target.isValid());
}

void TestZqColorText::debugText()
{
    MessageCatcher catcher;
    qDebug() << ZqColor() << ZqColor::fromRgb16(1, 2, 3, 4) << ZqColor::fromxyY(0.25, 0.5, 1.0);
    // One qDebug statement yields one message, with the colours parted by spaces. Alpha is printed
    // first, and a Yxy colour shows Y before x and y.
    QCOMPARE(catcher.messages(),
             QStringList{"ZqColor(Invalid) ZqColor(ARGB 4, 1, 2, 3) ZqColor(AYxy 65535, 1, 0.25, 0.5)"});
}

void TestZqColorText::fuzzParser()
{
    // Texts from files, drags and the clipboard: cut, spliced and garbled forms
    // of valid colours must give a colour or the invalid state, never a read past the fields.
    const QStringList seeds{
        "aRgb;1;0;#ffffffff00000000", "aYxy;3;6;65535;0.500000;0.312700;0.329000",
        "aNchannel;3;6;65535;0;0;0;65535;1;0", "aNchannel;2;1;65535;1;2;3;4;5;0;1", "#80ff0000",
        "aNchannel;5;2;100;200;300;400;500;600;1;1", "aNchannel;4;4;1;2;0;0"};
    const QString alphabet = QStringLiteral("aRgbYxyNchanel;#0123456789abcdefABCDEFg.-+e ");
    ZqCommonUtils::Random random(11);
    MessageCatcher catcher; // the parser warns a lot here; keep the log quiet
    for (int round = 0; round < 20000; ++round) {
        QString text = seeds.at(random.range(0, seeds.size() - 1));
        const int edits = random.range(1, 6);
        for (int e = 0; e < edits; ++e) {
            // An emptied text has no last index, so position 0 stands in; insertions still work
            // there, and removing does nothing.
            const int pos = text.isEmpty() ? 0 : random.range(0, text.size() - 1);
            switch (random.range(0, 4)) {
            case 0: text.truncate(pos); break;
            case 1: text.remove(pos, random.range(1, 4)); break;
            case 2: text.insert(pos, alphabet.at(random.range(0, alphabet.size() - 1))); break;
            case 3: text.insert(pos, QLatin1Char(';')); break;
            default:
                // Codes run from 1 to 0x2FF, so characters beyond Latin-1 occur as well; an empty
                // text has no character to replace.
                if (!text.isEmpty())
                    text[pos] = QChar(ushort(random.range(1, 0x2FF)));
                break;
            }
        }
        const ZqColor c(text);
        if (!c.isValid())
            continue;
        // The garbled text itself need not come back, since reading may drop fields or fill in
        // defaults; what aName makes of the result must be stable from then on.
        const QString once = c.aName();
        QCOMPARE(ZqColor(once).aName(), once);
        (void)c.toRgb16(true);
        (void)c.isBlack();
        (void)c.nameFull8();
    }
    catcher.clear();
}

// A complete stream form is 17 bytes, so lengths of 0 to 20 cover input that ends within a field
// as well as input with bytes left over. QDataStream delivers zeros past the end. Nothing is
// compared: the slot passes when the extraction and the calls on its result return normally.
void TestZqColorText::fuzzStreamExtraction()
{
    ZqCommonUtils::Random random(5);
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes(random.range(0, 20), Qt::Uninitialized);
        for (char& b : bytes)
            b = char(random.range(0, 255));
        QDataStream in(bytes);
        ZqColor c = ZqColor::fromRgb8(9, 9, 9);
        in >> c;
        (void)c.aName();
        (void)c.toRgb16(true);
        (void)(c == c);
    }
}

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after it, as
// below, or the program does not link.
LP_TEST_MAIN(TestZqColorText)
#include "tst_zqcolortext.moc"
