/*
 * Pins how two colours are combined: blend() goes from a left to a right colour by a position from
 * 0 to 1, while mix() lays a top colour over a bottom one by the top's alpha. Further tests cover
 * premultiplying by alpha and back, and sampling a gradient. Besides the levels they check which
 * colour type, channel layout, profile and huelock flag the result carries, since these cannot be
 * averaged and have to come from one side. The tests share no state.
 */
#include "support/messagecatcher.h"
#include "support/testmain.h"
#include "zqcolor/zqcolor.h"

#include <QLinearGradient>

using C = ColorUtils;

// Q_OBJECT in a .cpp file needs the generated .moc included at the end, or the slots are not
// built.
class TestColorBlend : public QObject
{
    Q_OBJECT
private slots:
    void rgbBlend();
    void rgbBlendIsPremultiplied();
    void yxyWithRgbMeetsAsRgbw();
    void nChannelBlendCommonConfiguration();
    void nChannelBlendAttributes();
    void mismatchedLayoutsStillBlend();
    void mixRgb();
    void mixShortcuts();
    void mixNChannelAttributes_data();
    void mixNChannelAttributes();
    void premultiplyRoundTrip();
    void premultiplyYxyKeepsChromaticity();
    void unpremultiplyOutOfRange();
    void gradient();
    void gradientCoincidentStops();
};

void TestColorBlend::rgbBlend()
{
    const ZqColor c = ZqColor::blend(ZqColor::fromRgb16(0xFFFF, 0, 0), ZqColor::fromRgb16(0, 0, 0xFFFF), 0.5);
    QCOMPARE(c.spec(), ZqColor::Rgb);
    // Half of 65535 is 32767.5, which rounds up to 0x8000.
    QCOMPARE(c.red16(), 0x8000u);
    QCOMPARE(c.green16(), 0u);
    QCOMPARE(c.blue16(), 0x8000u);
    QCOMPARE(c.alpha16(), 0xFFFFu);
    QCOMPARE(c.getHuelockProfileID(), C::GENERIC_RGB);
    QVERIFY(c.getNChannelHuelockEnabled());
}

void TestColorBlend::rgbBlendIsPremultiplied()
{
    const ZqColor halfRed = ZqColor::fromRgbF(1, 0, 0, 0.5);
    // Position 0 leaves only the left colour, so what shows is its premultiplied form: red 1 times
    // alpha 0.5.
    const ZqColor c = ZqColor::blend(halfRed, ZqColor::fromRgb16(0, 0xFFFF, 0), 0.0);
    QVERIFY(qAbs(c.redF() - 0.5) < 1e-9);
    QVERIFY(qAbs(c.alphaF() - 0.5) < 1e-9);
    // An invalid colour blends as opaque black.
    const ZqColor d = ZqColor::blend(ZqColor(), ZqColor::fromRgb16(0xFFFF, 0xFFFF, 0xFFFF), 0.25);
    // A quarter of the way from black to white: 0.25 * 65535 = 16383.75, rounded to 0x4000.
    QCOMPARE(d.red16(), 0x4000u);
    QCOMPARE(d.alpha16(), 0xFFFFu);
}

// Neither colour has channel levels, yet the result does: a Yxy and an Rgb colour are expected to
// meet in a four-channel layout with a fixed profile and the huelock flag off.
void TestColorBlend::yxyWithRgbMeetsAsRgbw()
{
    const ZqColor c = ZqColor::blend(ZqColor::fromxyY(0.3127, 0.329, 1.0), ZqColor::fromRgb16(0xFFFF, 0, 0), 0.3);
    QCOMPARE(c.spec(), ZqColor::NChannel);
    QCOMPARE(c.getChannelConfiguration(), C::RGBW);
    QCOMPARE(c.getHuelockProfileID(), C::TESMOR_MV4_RGBW);
    QVERIFY(!c.getNChannelHuelockEnabled());
    QCOMPARE(c.getNChannelRenderType(), ZqColor::FromRgb);
    QCOMPARE(c.levelCount(), 4);
}

void TestColorBlend::nChannelBlendCommonConfiguration()
{
    // The first number in these lists is alpha and the levels follow, so five numbers make a
    // four-channel colour. levelCount() leaves alpha out.
    const ZqColor rgbw = ZqColor::fromNChannelF({1, 0.2, 0.4, 0.6, 0.8}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    const ZqColor rgbww = ZqColor::fromNChannelF({1, 0.1, 0.1, 0.1, 0.1, 0.1}, C::RGBWW, C::SPECTRANE_CIRREL, false);
    const ZqColor c = ZqColor::blend(rgbw, rgbww, 1.0);
    QCOMPARE(c.levelCount(), 5);
    QCOMPARE(c.getChannelConfiguration(), C::RGBWW);
    // At position 0 the right colour adds nothing to the levels, but its layout still decides,
    // because the conversion comes before the weighting.
    const ZqColor d = ZqColor::blend(rgbw, rgbww, 0.0);
    // The RGBW colour was converted to the other's layout, profile and variant.
    QCOMPARE(d.getChannelConfiguration(), C::RGBWW);
    QCOMPARE(d.getHuelockProfileID(), C::SPECTRANE_CIRREL);
    QVERIFY(!d.getNChannelHuelockEnabled());
    QCOMPARE(d.levelCount(), 5);

    // Two five-channel layouts blend level by level as they are.
    const ZqColor rgbaw = ZqColor::fromNChannelF({1, 1, 0, 0, 0, 0}, C::RGBAW, C::FENROW_FLARE_ZRT, true);
    const ZqColor e = ZqColor::blend(rgbaw, rgbww, 0.5);
    QVector<double> levels;
    e.getNChannelF(&levels);
    // Index 0 is alpha. The first level is (1 + 0.1) / 2 = 0.55, the second (0 + 0.1) / 2 = 0.05.
    QVERIFY(qAbs(levels[1] - 0.55) < 1e-6);
    QVERIFY(qAbs(levels[2] - 0.05) < 1e-6);
    QCOMPARE(e.getChannelConfiguration(), C::RGBAW); // left's attributes at exactly one half
}

void TestColorBlend::nChannelBlendAttributes()
{
    const ZqColor l = ZqColor::fromNChannelF({1, 1, 0, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    const ZqColor r = ZqColor::fromNChannelF({1, 0, 1, 0, 0}, C::RGBW, C::KESTOVA_TR4_RGBW, false);
    QCOMPARE(ZqColor::doNchannelBlending(l, r, 0.5).getHuelockProfileID(), C::TESMOR_MV4_RGBW);
    // The next double above 0.5 is already enough to switch to the right colour's profile; exactly
    // 0.5 still belongs to the left.
    QCOMPARE(ZqColor::doNchannelBlending(l, r, std::nextafter(0.5, 1.0)).getHuelockProfileID(), C::KESTOVA_TR4_RGBW);
    const ZqColor half = ZqColor::fromNChannelF({0.5, 1, 1, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    QVector<double> levels;
    ZqColor::doNchannelBlending(half, r, 0.0).getNChannelF(&levels);
    // Levels are weighted by alpha here too: the left colour's full first level at alpha 0.5 comes
    // out as 0.5.
    QVERIFY(qAbs(levels[0] - 0.5) < 1e-9 && qAbs(levels[1] - 0.5) < 1e-9);
}

void TestColorBlend::mismatchedLayoutsStillBlend()
{
    // A single-channel colour against an Rgb one, or against nothing valid.
    const ZqColor single = ZqColor::fromNChannelF({1, 0.5}, C::SingleChannel, C::SINGLE_CHANNEL, true);
    // Whatever the partner and the position, even at 1.0 where only the partner counts, the result
    // keeps the single channel.
    for (const ZqColor& other : {ZqColor::fromRgb16(0xFFFF, 0, 0), ZqColor(), ZqColor::fromxyY(0.3, 0.3, 1)}) {
        for (double x : {0.0, 0.3, 1.0}) {
            const ZqColor c = ZqColor::blend(single, other, x);
            QCOMPARE(c.spec(), ZqColor::NChannel);
            QCOMPARE(c.levelCount(), 1);
        }
        // Alpha 0.5 matters: an opaque top would be returned as it is, and no mixing would be
        // tested.
        QCOMPARE(ZqColor::mix(ZqColor::fromNChannelF({0.5, 1}, C::SingleChannel, C::SINGLE_CHANNEL, true), other)
                     .levelCount(),
                 1);
    }
    // Level lists of unequal length count the missing levels as dark.
    const ZqColor shortList = ZqColor::fromNChannelF({1, 1}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    const ZqColor full = ZqColor::fromNChannelF({1, 0, 0, 0, 1}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    QVector<double> levels;
    ZqColor::doNchannelBlending(shortList, full, 0.5).getNChannelF(&levels);
    // Alpha and four levels, the length of the longer list. The level missing on the left counts
    // as 0, so the last one is halfway to 1.
    QCOMPARE(levels.size(), 5);
    QVERIFY(qAbs(levels[4] - 0.5) < 1e-9);
}

void TestColorBlend::mixRgb()
{
    const ZqColor top = ZqColor::fromRgbF(1, 0, 0, 0.25);
    const ZqColor bottom = ZqColor::fromRgbF(0, 0, 1, 0.5);
    const ZqColor c = ZqColor::mix(top, bottom);
    // The top's red is weighted by its own alpha, 1 * 0.25, and the bottom's blue by what the top
    // lets through, 1 - 0.25 = 0.75. Alpha comes to 0.25 + 0.5 * 0.75 = 0.625.
    QVERIFY(qAbs(c.redF() - 0.25) < 1e-9);
    QVERIFY(qAbs(c.blueF() - 0.75) < 1e-9); // bottom's alpha does not weight its components
    QVERIFY(qAbs(c.alphaF() - (0.5 * 0.75 + 0.25)) < 1e-9);
}

// An opaque top is returned untouched, still in its Hsv form, and a fully transparent one gives
// the bottom. Code that relies on mix() returning Rgb would break on the first case.
void TestColorBlend::mixShortcuts()
{
    const ZqColor hsvTop = ZqColor::fromHsv16(100, 0xFFFF, 0xFFFF, 0xFFFF);
    const ZqColor bottom = ZqColor::fromRgb16(1, 2, 3);
    QCOMPARE(ZqColor::mix(hsvTop, bottom).spec(), ZqColor::Hsv);
    QVERIFY(ZqColor::mix(hsvTop, bottom) == hsvTop);
    QVERIFY(ZqColor::mix(ZqColor::fromRgb16(9, 9, 9, 0), bottom) == bottom);
}

void TestColorBlend::mixNChannelAttributes_data()
{
    QTest::addColumn<double>("alpha");
    QTest::addColumn<bool>("topAttributes");
    QTest::newRow("0.25") << 0.25 << true;
    // One half goes to the bottom colour here, while blend() gives its halfway point to the left
    // one.
    QTest::newRow("0.5") << 0.5 << false;
    QTest::newRow("0.75") << 0.75 << false;
}

void TestColorBlend::mixNChannelAttributes()
{
    QFETCH(double, alpha);
    QFETCH(bool, topAttributes);
    const ZqColor top = ZqColor::fromNChannelF({alpha, 1, 0, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, false);
    const ZqColor bottom = ZqColor::fromNChannelF({1, 0, 0, 0, 1}, C::RGBW, C::KESTOVA_TR4_RGBW, true);
    const ZqColor c = ZqColor::mix(top, bottom);
    QCOMPARE(c.getHuelockProfileID(), topAttributes ? C::TESMOR_MV4_RGBW : C::KESTOVA_TR4_RGBW);
    // The top has the flag off and the bottom has it on, so the flag shows whose attributes were
    // taken, just as the profile does.
    QCOMPARE(c.getNChannelHuelockEnabled(), !topAttributes);
    QVector<double> levels;
    c.getNChannelF(&levels);
    // The levels follow alpha whichever side gave the attributes: top's by alpha, bottom's by the
    // rest. Over an opaque bottom the result stays opaque.
    QVERIFY(qAbs(levels[1] - alpha) < 1e-9);
    QVERIFY(qAbs(levels[4] - (1 - alpha)) < 1e-9);
    QVERIFY(qAbs(levels[0] - 1.0) < 1e-9);
}

void TestColorBlend::premultiplyRoundTrip()
{
    const ZqColor c = ZqColor::fromRgb16(0x1234, 0x5678, 0x9abc, 0x8000);
    const ZqColor back = ZqColor::unpremultiply(ZqColor::premultiply(c));
    // Scaling to about half and back may cost one 16-bit step. The casts to int are needed because
    // an unsigned difference below zero would wrap to a huge number.
    QVERIFY(qAbs(int(back.red16()) - 0x1234) <= 1);
    QVERIFY(qAbs(int(back.green16()) - 0x5678) <= 1);
    QVERIFY(qAbs(int(back.blue16()) - 0x9abc) <= 1);
    const ZqColor clear = ZqColor::fromRgb16(1, 2, 3, 0);
    // With alpha 0 there is nothing to divide by, so the colour must come back unchanged.
    QVERIFY(ZqColor::unpremultiply(clear) == clear);
    const ZqColor n = ZqColor::fromNChannelF({0.5, 1, 0.5, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, false);
    const ZqColor pn = ZqColor::premultiply(n);
    QVector<double> levels;
    pn.getNChannelF(&levels);
    QVERIFY(qAbs(levels[1] - 0.5) < 1e-9 && qAbs(levels[2] - 0.25) < 1e-9);
    QVERIFY(!pn.getNChannelHuelockEnabled());
}

// Only the brightness Y is scaled, 0.8 * 0.5 = 0.4. Scaling x and y as well would change the hue
// and not just the amount of light.
void TestColorBlend::premultiplyYxyKeepsChromaticity()
{
    ZqColor y = ZqColor::fromxyY(0.4, 0.35, 0.8);
    y.setAlphaF(0.5);
    const ZqColor p = ZqColor::premultiply(y);
    QCOMPARE(p.spec(), ZqColor::Yxy);
    QCOMPARE(p.getx(), 0.4);
    QCOMPARE(p.gety(), 0.35);
    QVERIFY(qAbs(p.getY() - 0.4) < 1e-9);
    QVERIFY(qAbs(p.alphaF() - 0.5) < 1e-9);
    const ZqColor back = ZqColor::unpremultiply(p);
    QCOMPARE(back.getx(), 0.4);
    QVERIFY(qAbs(back.getY() - 0.8) < 1e-9);
}

void TestColorBlend::unpremultiplyOutOfRange()
{
    // Must exist before the call below, so that it catches the warning.
    MessageCatcher catcher;
    // Red 0.8 is more than alpha 0.5, which no premultiplied colour can have: 0.8 / 0.5 = 1.6 is
    // out of range. The result is an invalid colour and a single warning, not a clamped red.
    const ZqColor c = ZqColor::unpremultiply(ZqColor::fromRgbF(0.8, 0, 0, 0.5));
    QVERIFY(!c.isValid());
    QCOMPARE(catcher.warnings(), QStringList{"ZqColor::fromRgbF: RGB parameters out of range"});
}

void TestColorBlend::gradient()
{
    QLinearGradient g;
    g.setStops({{0.0, Qt::red}, {1.0, Qt::blue}});
    const ZqColor blue = ZqColor::fromRgb16(0, 0, 0xFFFF);
    QVERIFY(ZqColor::colorFromGradient(g, 1.0) == blue);
    // Positions outside 0 to 1 are expected to give the last stop's colour, on the low side as
    // well.
    QVERIFY(ZqColor::colorFromGradient(g, 1.5) == blue);
    QVERIFY(ZqColor::colorFromGradient(g, -0.5) == blue);
    const ZqColor mid = ZqColor::colorFromGradient(g, 0.5);
    QCOMPARE(mid.red16(), 0x8000u);
    QCOMPARE(mid.blue16(), 0x8000u);
}

void TestColorBlend::gradientCoincidentStops()
{
    // Stops at one position: the later colour, sampled right there, and no abort.
    QLinearGradient g;
    g.setStops({{0.5, Qt::green}, {0.5, Qt::blue}, {1.0, Qt::white}});
    QVERIFY(ZqColor::colorFromGradient(g, 0.5) == ZqColor::fromRgb16(0, 0, 0xFFFF));
    // The closest position to 0.5 that is still distinct. The two stops lie one double apart, and
    // sampling at either must give exactly its own colour.
    const double next = std::nextafter(0.5, 1.0);
    QLinearGradient close;
    close.setStops({{0.0, Qt::red}, {0.5, Qt::green}, {next, Qt::blue}, {1.0, Qt::white}});
    QVERIFY(ZqColor::colorFromGradient(close, next) == ZqColor::fromRgb16(0, 0, 0xFFFF));
    QVERIFY(ZqColor::colorFromGradient(close, 0.5) == ZqColor::fromRgb16(0, 0xFFFF, 0));
}

LP_TEST_MAIN(TestColorBlend)
#include "tst_colorblend.moc"
