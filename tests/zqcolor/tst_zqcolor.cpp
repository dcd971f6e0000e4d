/*
 * Pins the colour value type to exact numbers: equality, range checks, conversions between the
 * Rgb, Hsv, Yxy and NChannel forms, and the exported channel lists. Colours are plain values, so
 * the tests build what they need and share no state; tests about warnings open a MessageCatcher of
 * their own. Most expected values come from two scales: channels run from 0 to 0xFFFF, and hue is
 * counted in 36000 steps, a hundredth of a degree each.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

using C = ColorUtils;

class TestZqColor : public QObject
{
    Q_OBJECT
private slots:
    void invalidEqualsNothing();
    void sameChannelsDifferentFlag();
    void outOfRangeConstructorIsInvalidState();
    void hsvEquality();
    void hueRounding();
    // Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
    // name once per row.
    void blackTest_data();
    void blackTest();
    void packedAndGlobalConstructors();
    void precisionWidening();
    void hsvSetterRanges_data();
    void hsvSetterRanges();
    void componentSetters();
    void silentSettersDoNotWarn();
    void rgbToHsv();
    void hsvToRgb();
    void conversionsKeepTheirInputs();
    void yxyConversionUsesAskedProfileButKeepsOwn();
    void nChannelConversionCopyOrRecompute();
    void nChannelSetterWithBadAlpha();
    void exportedListsPutAlphaFirst();
    void yxyRoundTripThroughLevels();
};

void TestZqColor::invalidEqualsNothing()
{
    QVERIFY(!(ZqColor() == ZqColor()));
    QVERIFY(ZqColor() != ZqColor());
    const ZqColor invalid;
    // An invalid colour differs even from itself, much like a NaN. Code that wants to know whether
    // a colour is unset must call isValid(), not compare with ZqColor().
    QVERIFY(!(invalid == invalid));
}

// Equality covers the huelock flag as well as the channels. The four-number constructor leaves the
// flag off while fromRgb16() turns it on, so two colours with the same channels differ until the
// flags match.
void TestZqColor::sameChannelsDifferentFlag()
{
    const ZqColor constructed(0xFFFF, 0, 0, 0xFFFF);
    const ZqColor made = ZqColor::fromRgb16(0xFFFF, 0, 0, 0xFFFF, C::GENERIC_RGB);
    QCOMPARE(constructed.red16(), made.red16());
    QVERIFY(!constructed.getNChannelHuelockEnabled());
    QVERIFY(made.getNChannelHuelockEnabled());
    QVERIFY(constructed != made);
    ZqColor flipped = made;
    flipped.setNChannelHuelockEnabled(false);
    QVERIFY(constructed == flipped);
}

void TestZqColor::outOfRangeConstructorIsInvalidState()
{
    MessageCatcher catcher;
    // 65536 is one above the largest 16-bit channel value, 0xFFFF.
    const ZqColor c(65536, 0, 0, 0xFFFF);
    QCOMPARE(catcher.warnings(), QStringList{"ZqColor::setRgb16: RGB parameters out of range"});
    QVERIFY(!c.isValid());
    QCOMPARE(c.alpha16(), 0xFFFFu);
    // The rejected constructor ends with the flag on, unlike a successful one, which leaves it
    // off. The other fields fall back to full alpha, RGB and the generic profile.
    QVERIFY(c.getNChannelHuelockEnabled());
    QCOMPARE(c.getChannelConfiguration(), C::RGB);
    QCOMPARE(c.getHuelockProfileID(), C::GENERIC_RGB);
}

void TestZqColor::hsvEquality()
{
    ZqColor grey;
    grey.setHsv8(-1, 0, 128, 255, C::GENERIC_RGB);
    QCOMPARE(grey.hue8(), -1);
    ZqColor odd;
    // The value is copied from grey, so that hue is the one thing in which the two colours could
    // differ.
    odd.setHsvF(23295 / 36000.0, 0.0, grey.valueF(), 1.0, C::GENERIC_RGB);
    // The cast cuts off the fraction, so 0.5 is added to round to the nearest step.
    QCOMPARE(int(odd.hueF() * 36000 + 0.5), 23295);
    // Taken as an unsigned 32-bit number, -1 is 4294967295, which is 119304 times 36000 plus
    // 23295. That is where the odd hue in this test comes from.
    QVERIFY(grey == odd); // the undefined hue reads as 23295 modulo 36000

    ZqColor zero, full;
    zero.setHsvF(0.0, 0.5, 0.5);
    full.setHsvF(1.0, 0.5, 0.5);
    QCOMPARE(full.hueF(), 1.0);
    // A hue of 1.0 is 36000 steps, which is 0 modulo 36000. The two compare equal although hueF()
    // still reports 1.0 for one of them.
    QVERIFY(zero == full);
    QCOMPARE(full.toRgb16().rgba(), zero.toRgb16().rgba());
}

void TestZqColor::hueRounding()
{
    // 12050 steps are 120.5 degrees. hue16() rounds this up to 121, while getHsv16() cuts it to
    // 120, so the two getters can differ by one degree.
    const ZqColor a = ZqColor::fromHsvF(12050 / 36000.0, 1, 1);
    QCOMPARE(a.hue16(), 121);
    int h = 0;
    unsigned s = 0, v = 0;
    a.getHsv16(&h, &s, &v);
    QCOMPARE(h, 120);
    // 359.6 degrees would round to 360, which is outside the range of hues reported, so hue16()
    // stays at 359.
    const ZqColor b = ZqColor::fromHsvF(35960 / 36000.0, 1, 1);
    QCOMPARE(b.hue16(), 359);
    b.getHsv16(&h, &s, &v);
    QCOMPARE(h, 359);
}

void TestZqColor::blackTest_data()
{
    QTest::addColumn<ZqColor>("color");
    QTest::addColumn<bool>("black");
    // An invalid colour is not black: it has no channels to judge.
    QTest::newRow("invalid") << ZqColor() << false;
    // Alpha plays no part in the test, so a fully transparent colour with zero channels still
    // counts as black.
    QTest::newRow("transparent black") << ZqColor::fromRgb16(0, 0, 0, 0) << true;
    // The smallest possible red step is enough to make the answer false; there is no tolerance for
    // nearly black.
    QTest::newRow("dark red") << ZqColor::fromRgb16(1, 0, 0, 0xFFFF) << false;
    QTest::newRow("hsv value 0") << ZqColor::fromHsv16(120, 0xFFFF, 0) << true;
    QTest::newRow("yxy Y 0") << ZqColor::fromxyY(0.3, 0.3, 0.0) << true;
    QTest::newRow("yxy Y > 0") << ZqColor::fromxyY(0.3, 0.3, 0.1) << false;
    // The list starts with alpha, so this colour has no levels at all. With nothing lit it counts
    // as black.
    QTest::newRow("nchannel no levels") << ZqColor::fromNChannel16({0xFFFF}, C::RGBW, C::GENERIC_RGB, true) << true;
    QTest::newRow("nchannel dark") << ZqColor::fromNChannel16({0xFFFF, 0, 0, 0, 0}, C::RGBW, C::GENERIC_RGB, true)
                                   << true;
    // Differs from the row above by one step in the last level, which is enough to stop it being
    // black.
    QTest::newRow("nchannel lit") << ZqColor::fromNChannel16({0xFFFF, 0, 0, 0, 1}, C::RGBW, C::GENERIC_RGB, true)
                                  << false;
    QTest::newRow("global transparent") << ZqColor(Qt::transparent) << true;
}

void TestZqColor::blackTest()
{
    QFETCH(ZqColor, color);
    QFETCH(bool, black);
    QCOMPARE(color.isBlack(), black);
}

void TestZqColor::packedAndGlobalConstructors()
{
    const ZqColor transparent(Qt::transparent);
    QVERIFY(transparent.isValid());
    QCOMPARE(transparent.spec(), ZqColor::Rgb);
    QCOMPARE(transparent.alpha16(), 0u);
    QCOMPARE(transparent.rgba(), 0u);

    // The top byte of a packed number is ignored. With 0x12 there or nothing, the channels are
    // 255, 128 and 0 and the colour is opaque.
    for (unsigned packed : {0xFF8000u, 0x12FF8000u}) {
        const ZqColor c(packed);
        QCOMPARE(c.red8(), 255);
        QCOMPARE(c.green8(), 128);
        QCOMPARE(c.blue8(), 0);
        QCOMPARE(c.alpha8(), 255);
        QVERIFY(!c.getNChannelHuelockEnabled());
    }
    QCOMPARE(ZqColor(Qt::color0).rgba(), 0xFFFFFFFFu);
    QCOMPARE(ZqColor(Qt::color1).rgba(), 0xFF000000u);
    // A QColor, unlike a packed number, passes its alpha on: 40 is kept.
    QCOMPARE(ZqColor(QColor(10, 20, 30, 40)).rgba(), qRgba(10, 20, 30, 40));
    // Two numbers alone are read as x and y; Y becomes 1.0 and the colour is opaque.
    const ZqColor white(0.3127, 0.329);
    QCOMPARE(white.spec(), ZqColor::Yxy);
    QCOMPARE(white.getY(), 1.0);
    QCOMPARE(white.alpha16(), 0xFFFFu);
}

void TestZqColor::precisionWidening()
{
    const ZqColor c = ZqColor::fromRgb8(0x80, 255, 0, 255);
    // An 8-bit value is widened by repeating its byte: 0x80 times 257 is 0x8080. In this way 255
    // becomes exactly 0xFFFF and reads back as 1.0.
    QCOMPARE(c.red16(), 0x8080u);
    QCOMPARE(c.green16(), 0xFFFFu);
    QCOMPARE(c.greenF(), 1.0);
    const ZqColor h = ZqColor::fromRgbF(0.5, 0, 0, 1);
    // Half of 65535 is 32767.5, which rounds up to 0x8000. A value given as a real number
    // therefore differs from the widened byte above.
    QCOMPARE(h.red16(), 0x8000u);
    QCOMPARE(ZqColor::fromRgb16(0xFFFF, 0, 0, 0xFFFF).red8(), 255);
}

void TestZqColor::hsvSetterRanges_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<bool>("setValid");
    QTest::addColumn<bool>("fromValid");
    QTest::addColumn<int>("storedHueDegrees");
    QTest::newRow("-1") << -1 << true << true << -1;
    QTest::newRow("0") << 0 << true << true << 0;
    QTest::newRow("359") << 359 << true << true << 359;
    // The one hue on which the two ways in disagree: setHsv8() takes 360 and stores it as 0, while
    // fromHsv8() rejects it.
    QTest::newRow("360") << 360 << true << false << 0;
    QTest::newRow("361") << 361 << false << false << 0;
    QTest::newRow("-2") << -2 << false << false << 0;
}

void TestZqColor::hsvSetterRanges()
{
    QFETCH(int, hue);
    QFETCH(bool, setValid);
    QFETCH(bool, fromValid);
    QFETCH(int, storedHueDegrees);
    MessageCatcher catcher;
    ZqColor c;
    // The undefined hue is paired with saturation 0, as for a grey. The call to fromHsv8() further
    // down shows that -1 is also accepted with a saturation of 200.
    c.setHsv8(hue, hue == -1 ? 0 : 200, 128, 255, C::GENERIC_RGB);
    QCOMPARE(c.isValid(), setValid);
    if (setValid)
        QCOMPARE(c.hue8(), storedHueDegrees);
    else
        QCOMPARE(catcher.warnings(), QStringList{"ZqColor::setHsv8: HSV parameters out of range"});
    // Rows 361 and -2 have already produced a warning from the setter. Without clearing it the
    // count below would be two instead of one.
    catcher.clear();
    const ZqColor f = ZqColor::fromHsv8(hue, 200, 128);
    QCOMPARE(f.isValid(), fromValid);
    QCOMPARE(catcher.warnings().size(), fromValid ? 0 : 1);
}

void TestZqColor::componentSetters()
{
    ZqColor c = ZqColor::fromHsv16(120, 0xFFFF, 0xFFFF, 0x1234);
    ZqColor byte = c;
    // Setting one RGB channel on an Hsv colour converts it to Rgb first. Green stays 255 because
    // hue 120 at full saturation and value is pure green.
    byte.setRed8(200);
    QCOMPARE(byte.spec(), ZqColor::Rgb);
    QCOMPARE(byte.red8(), 200);
    QCOMPARE(byte.green8(), 255);
    // 0x1234 is cut to 0x12 and widened again to 0x1212. The setter taking a real number, tested
    // next, leaves all 16 bits of alpha alone.
    QCOMPARE(byte.alpha16(), 0x1212u); // alpha cut to 8 bits
    ZqColor real = c;
    real.setRedF(0.5);
    QCOMPARE(real.spec(), ZqColor::Rgb);
    QCOMPARE(real.alpha16(), 0x1234u);
    QCOMPARE(real.red16(), 0x8000u);

    ZqColor y = ZqColor::fromRgbF(1, 0, 0, 1);
    // Read before the change, so the check below proves that setY() converts the colour to Yxy and
    // then replaces Y alone.
    const double x0 = y.getx();
    y.setY(0.25);
    QCOMPARE(y.spec(), ZqColor::Yxy);
    QCOMPARE(y.getY(), 0.25);
    QCOMPARE(y.getx(), x0);
}

void TestZqColor::silentSettersDoNotWarn()
{
    MessageCatcher catcher;
    ZqColor c = ZqColor::fromRgb8(1, 2, 3);
    c.setRed8(300);
    QVERIFY(!c.isValid());
    // The rejected setter has made the colour invalid, so a valid one is built again before each
    // further case. Otherwise the later checks would pass without testing anything.
    c = ZqColor::fromRgb8(1, 2, 3);
    c.setRed8(-1);
    QVERIFY(!c.isValid());
    c = ZqColor::fromRgb8(1, 2, 3);
    c.setBlue16(70000);
    QVERIFY(!c.isValid());
    c = ZqColor::fromRgb8(1, 2, 3);
    c.setGreenF(1.5);
    QVERIFY(!c.isValid());
    c = ZqColor::fromRgb8(1, 2, 3);
    c.setAlphaF(-0.1);
    QVERIFY(!c.isValid());
    QVERIFY(catcher.warnings().isEmpty());
    // The contrast to the setters above: this one does report a value that is out of range, even
    // on a colour that is already invalid.
    c.setAlpha8(256);
    QCOMPARE(catcher.warnings(), QStringList{"ZqColor::setAlpha8: alpha parameter out of range"});
}

void TestZqColor::rgbToHsv()
{
    QCOMPARE(ZqColor::fromRgb16(0xFFFF, 0, 0).toHsv16().hueF(), 0.0);
    // Blue lies at 240 degrees, which is 24000 of the 36000 steps.
    QCOMPARE(ZqColor::fromRgb16(0, 0, 0xFFFF).toHsv16().hueF(), 24000 / 36000.0);
    const ZqColor grey = ZqColor::fromRgb16(0x4000, 0x4000, 0x4000).toHsv16();
    // With equal channels there is no direction on the colour wheel, so hue becomes -1, saturation
    // 0, and value takes the channel as it is.
    QCOMPARE(grey.hue16(), -1);
    QCOMPARE(grey.saturation16(), 0u);
    QCOMPARE(grey.value16(), 0x4000u);
    QVERIFY(!ZqColor().toHsv16().isValid());
    const ZqColor c = ZqColor::fromRgb16(0x1234, 0xABCD, 0x5678, 0x9999, C::UMBRISK_RGB_CLASS).toHsv16();
    QCOMPARE(c.spec(), ZqColor::Hsv);
    QCOMPARE(c.alpha16(), 0x9999u);
    QCOMPARE(c.getHuelockProfileID(), C::UMBRISK_RGB_CLASS);
    // Hue is kept in hundredths of a degree: a few 16-bit steps of slack.
    const ZqColor back = c.toRgb16();
    QVERIFY(qAbs(int(back.red16()) - 0x1234) <= 4);
    QVERIFY(qAbs(int(back.green16()) - 0xABCD) <= 4);
    QVERIFY(qAbs(int(back.blue16()) - 0x5678) <= 4);
}

void TestZqColor::hsvToRgb()
{
    const ZqColor a = ZqColor::fromHsv16(100, 0, 0x8000);
    const ZqColor b = ZqColor::fromHsv16(300, 0, 0x8000);
    QCOMPARE(a.toRgb16().rgba(), b.toRgb16().rgba()); // no saturation: hue ignored
    QCOMPARE(a.red16(), 0x8000u);
    const ZqColor yellow = ZqColor::fromHsvF(60 / 360.0, 1, 1).toRgb16();
    QCOMPARE(yellow.red16(), 0xFFFFu);
    QCOMPARE(yellow.green16(), 0xFFFFu);
    QCOMPARE(yellow.blue16(), 0u);
    QVERIFY(yellow.getNChannelHuelockEnabled());
}

void TestZqColor::conversionsKeepTheirInputs()
{
    const ZqColor y = ZqColor::fromxyY(0.3, 0.4, 0.5);
    // The colour is already Yxy, so the configuration and profile asked for here are not applied,
    // and the result keeps those of the source.
    const ZqColor same = y.convertTo(ZqColor::Yxy, C::RGBWW, C::FENROW_FLARE_ZRT, 0);
    QCOMPARE(same.getChannelConfiguration(), y.getChannelConfiguration());
    QCOMPARE(same.getHuelockProfileID(), y.getHuelockProfileID());
    QVERIFY(same == y);
    QVERIFY(!y.convertTo(ZqColor::Invalid, C::RGB, C::GENERIC_RGB, 0).isValid());
}

// The profile passed in chooses the tristimulus data for the calculation, while the result stays
// labelled with the profile of the source colour. The two must not be confused when either is
// changed.
void TestZqColor::yxyConversionUsesAskedProfileButKeepsOwn()
{
    const ZqColor c = ZqColor::fromRgb16(0xFFFF, 0x2000, 0, 0xFFFF, C::UMBRISK_RGB_CLASS);
    const ZqColor y = c.toYxy(C::RGB, C::GENERIC_RGBW, 0);
    QCOMPARE(y.getHuelockProfileID(), C::UMBRISK_RGB_CLASS);
    double expected[3];
    C::convertZqColorToYxy(c, TristimulusFactory::getInstance()->getTristimulus(C::GENERIC_RGBW, C::RGB, 0),
                           expected, 0);
    // The helper leaves x at index 1 and y at index 2 of its result.
    QCOMPARE(y.getx(), expected[1]);
    QCOMPARE(y.gety(), expected[2]);
    const ZqColor own = c.toYxy(C::RGB, C::UMBRISK_RGB_CLASS, 0);
    // Guards against the argument being ignored: calculating with the colour's own profile must
    // give a clearly different x.
    QVERIFY(qAbs(own.getx() - y.getx()) > 1e-3);
}

void TestZqColor::nChannelConversionCopyOrRecompute()
{
    const ZqColor white = ZqColor::fromxyY(0.3127, 0.329, 0.5);
    const ZqColor n = white.toNChannel16(C::RGBW, C::TESMOR_MV4_RGBW, -1, 0);
    QCOMPARE(n.spec(), ZqColor::NChannel);
    QCOMPARE(n.levelCount(), 4);
    QVERIFY(n.getNChannelHuelockEnabled());
    QCOMPARE(n.getNChannelRenderType(), ZqColor::FromXy);
    // Asking an NChannel colour for the same target gives an equal colour, huelock flag included.
    QVERIFY(n.toNChannel16(C::RGBW, C::TESMOR_MV4_RGBW, -1, 0) == n);
    // Changing just the last argument gives a different colour with the huelock flag off. The
    // render type still records that the levels first came from xy.
    const ZqColor other = n.toNChannel16(C::RGBW, C::TESMOR_MV4_RGBW, -1, 1);
    QVERIFY(!other.getNChannelHuelockEnabled());
    QCOMPARE(other.getNChannelRenderType(), ZqColor::FromXy);
    QVERIFY(other != n);

    const ZqColor fromRgb = ZqColor::fromRgb16(0xFFFF, 0, 0).toNChannel16(C::RGBA, C::TESMOR_MV4_RGBA, -1, 0);
    QCOMPARE(fromRgb.getNChannelRenderType(), ZqColor::FromRgb);
    QCOMPARE(fromRgb.levelCount(), 4);
    QVERIFY(!ZqColor().toNChannel16(C::RGBW, C::GENERIC_RGB, -1, 0).isValid());
}

void TestZqColor::nChannelSetterWithBadAlpha()
{
    ZqColor c;
    // Alpha 70000 is too large, so the colour becomes invalid. The levels, configuration, profile
    // and flag are taken over all the same, and five entries less alpha leave four levels.
    c.setNChannel16({70000, 1, 2, 3, 4}, C::RGBW, C::TESMOR_MV4_RGBW, false);
    QVERIFY(!c.isValid());
    QCOMPARE(c.levelCount(), 4);
    QCOMPARE(c.getChannelConfiguration(), C::RGBW);
    QCOMPARE(c.getHuelockProfileID(), C::TESMOR_MV4_RGBW);
    QVERIFY(!c.getNChannelHuelockEnabled());
}

void TestZqColor::exportedListsPutAlphaFirst()
{
    QVector<unsigned int> list16;
    ZqColor::fromRgb16(1, 2, 3, 0x1234).getNChannel16(&list16);
    // An Rgb colour has no channel levels to export, so its list holds alpha and nothing else.
    QCOMPARE(list16, QVector<unsigned int>{0x1234});
    const ZqColor n = ZqColor::fromNChannel8({128, 255, 0, 7}, C::RGB, C::UMBRISK_RGB_CLASS, false);
    QVector<int> list8;
    C::ChannelConfiguration config;
    C::HuelockProfileID profile;
    bool huelock = true;
    n.getNChannel8(&list8, &config, &profile, &huelock);
    QCOMPARE(list8, (QVector<int>{128, 255, 0, 7}));
    QCOMPARE(config, C::RGB);
    QCOMPARE(profile, C::UMBRISK_RGB_CLASS);
    QVERIFY(!huelock);
    QVector<double> listF;
    n.getNChannelF(&listF);
    QCOMPARE(listF.size(), 4);
    // Index 0 is alpha, so the first level, 255, is found at index 1 and reads as 1.0.
    QCOMPARE(listF.at(1), 1.0);
    QCOMPARE(listF.at(2), 0.0);
}

// Goes through 16-bit channels, which round the values, so the result is compared within 0.001 and
// not exactly.
void TestZqColor::yxyRoundTripThroughLevels()
{
    // A chromaticity inside the generic gamut survives Yxy -> RGB -> Yxy.
    const ZqColor y = ZqColor::fromxyY(0.35, 0.36, 1.0);
    const ZqColor rgb = y.toRgb16();
    QCOMPARE(rgb.spec(), ZqColor::Rgb);
    const ZqColor back = rgb.toYxy(C::RGB, C::GENERIC_RGB, 0);
    QVERIFY2(qAbs(back.getx() - 0.35) < 1e-3, qPrintable(QString::number(back.getx())));
    QVERIFY2(qAbs(back.gety() - 0.36) < 1e-3, qPrintable(QString::number(back.gety())));
}

LP_TEST_MAIN(TestZqColor)
#include "tst_zqcolor.moc"
