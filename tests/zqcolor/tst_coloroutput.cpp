/*
 * Checks the whole path from a colour to the bytes for a fixture, and the layering of one colour
 * over another. A colour either passes its own levels through or is matched to the fixture by way
 * of Yxy, depending on its type, the IO mode, the Huelock flag and the profiles. That choice also
 * decides whether the levels go through a curve table or are pre-compensated. The helpers expose
 * the levels, the final bytes and the curve step separately, so a test can rebuild the bytes and
 * compare. The updateColor tests stand apart: they change the current colour in place.
 */
#include "support/testmain.h"

#include <cmath>
#include "zqcolor/colorutils.h"
#include "zqcolor/curve.h"
#include "zqcolor/curvefactory.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

using C = ColorUtils;

namespace {

QVector<double> levelsOf(ZqColor color, bool huelock, int channels, C::HuelockProfileID profile, C::IOModeID mode,
                         bool* matched)
{
    bool m = false;
    // The call returns an array made with new[] that the caller must free. It is copied into a
    // vector first and released at once, so the tests never handle the raw pointer. The array must
    // hold at least the requested number of channels, since that many are read.
    double* raw = C::convertZqColorToNChannelF(m, color, huelock, channels, profile, mode, true);
    QVector<double> levels(raw, raw + channels);
    delete[] raw;
    if (matched)
        *matched = m;
    return levels;
}

QByteArray dmx(ZqColor color, bool huelock, int channels, int bytes, int curve, int onboard,
               C::HuelockProfileID profile, C::IOModeID mode)
{
    // The buffer is exactly channels * bytes long and filled with 0x5a, so bytes the conversion
    // leaves out differ from an expected zero.
    QByteArray out(channels * bytes, '\x5a');
    C::convertZqColorToDMX(color, huelock, channels, bytes, reinterpret_cast<unsigned char*>(out.data()), curve,
                           onboard, profile, mode);
    return out;
}

// Runs the curve step alone on known levels. pipelineDecision compares this with the bytes from
// dmx, where matching and curve happen in one call.
QByteArray curved(QVector<double> levels, int bytes, int curve, int mode)
{
    QByteArray out(levels.size() * bytes, '\x5a');
    C::applyCurve(levels.size(), bytes, levels.data(), reinterpret_cast<unsigned char*>(out.data()), curve, mode);
    return out;
}

} // namespace

class TestColorOutput : public QObject
{
    Q_OBJECT
private slots:
    void pipelineDecision_data();
    void pipelineDecision();
    void spanModesUseNaturalData_data();
    void spanModesUseNaturalData();
    void passThroughFitsTheChannelCount();
    void rgbPassThroughRoundsLikeTheLevels_data();
    void rgbPassThroughRoundsLikeTheLevels();
    void unknownIoModeStaysDark();
    void updateBufferSizes();
    void updateColorReplaces();
    void updateColorCompositesRgb();
    void updateColorConvertsTheCurrentColour();
    void expandFor5Channels();
};

void TestColorOutput::pipelineDecision_data()
{
    QTest::addColumn<ZqColor>("color");
    QTest::addColumn<int>("ioMode");
    QTest::addColumn<bool>("huelock");
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("passThrough");
    QTest::addColumn<bool>("matched");

    const ZqColor rgb = ZqColor::fromRgb16(0xC000, 0x4000, 0x1000);
    const ZqColor hsv = rgb.toHsv16();
    // The first number is alpha, followed by the four channel levels. The colour carries its own
    // profile, and whether that equals the fixture's profile matters in the rows below.
    const ZqColor own = ZqColor::fromNChannelF({1, 0.1, 0.7, 0.2, 0.4}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    const ZqColor yxy = ZqColor::fromxyY(0.35, 0.36, 0.8);
    // colour, IO mode, Huelock, fixture profile, passes through, matched flag
    QTest::newRow("n-channel own profile, N-to-N") << own << 2 << true << 6 << true << false;
    // An n-channel colour passes through only if its profile fits the fixture and the mode takes
    // n-channel input. This row breaks the first condition and the next row the second.
    QTest::newRow("n-channel other profile, N-to-N") << own << 2 << true << 9 << false << true;
    QTest::newRow("n-channel own profile, 3-to-N only") << own << 6 << true << 6 << false << true;
    QTest::newRow("rgb, 3-to-N, Huelock off") << rgb << 6 << false << 6 << true << false;
    QTest::newRow("rgb, N-to-N, Huelock on") << rgb << 2 << true << 6 << true << false;
    // Same colour and mode as the row above; the Huelock flag alone turns passing through into
    // matching.
    QTest::newRow("rgb, N-to-N, Huelock off") << rgb << 2 << false << 6 << false << true;
    QTest::newRow("hsv, both, Huelock off") << hsv << 0 << false << 7 << true << false;
    QTest::newRow("hsv, N-to-N, Huelock off") << hsv << 1 << false << 5 << false << true;
    // A Yxy colour has no channel levels to pass on, so it is converted for the fixture, yet the
    // matched flag stays false. The flag alone therefore does not tell whether levels were passed
    // through.
    QTest::newRow("yxy, 3-to-N") << yxy << 6 << true << 6 << false << false;
    QTest::newRow("yxy, N-to-N") << yxy << 2 << true << 6 << false << false;
    // For RGB colours the span mode behaves like mode 2: passed through with Huelock on, matched
    // with it off.
    QTest::newRow("rgb, span RGBW, Huelock on") << rgb << 15 << true << 22 << true << false;
    QTest::newRow("rgb, span RGBW, Huelock off") << rgb << 15 << false << 22 << false << true;
}

void TestColorOutput::pipelineDecision()
{
    QFETCH(ZqColor, color);
    QFETCH(int, ioMode);
    QFETCH(bool, huelock);
    QFETCH(int, profile);
    QFETCH(bool, passThrough);
    QFETCH(bool, matched);
    const auto p = C::HuelockProfileID(profile);
    const auto mode = C::IOModeID(ioMode);
    bool wasMatched = !matched;
    const QVector<double> levels = levelsOf(color, huelock, 4, p, mode, &wasMatched);
    QCOMPARE(wasMatched, matched);
    if (passThrough) {
        QVector<double> own;
        if (color.spec() == ZqColor::NChannel) {
            color.getNChannelF(&own);
            // Drops alpha, which leads the list but has no output channel.
            own.removeFirst();
        } else {
            // RGB and HSV colours supply three levels; the fourth channel of the fixture stays
            // dark.
            own = {color.redF(), color.greenF(), color.blueF(), 0.0};
        }
        QCOMPARE(levels, own);
    } else {
        // The exact matched levels are checked in spanModesUseNaturalData; here it is enough that
        // the conversion did not end in darkness.
        QVERIFY(levels != QVector<double>(4, 0.0));
    }
    // Pass-through levels go through the fixture's curve table; matched and Yxy
    // ones are pre-compensated for its onboard curve.
    const bool precompensated = !passThrough;
    for (int bytes : {1, 2}) {
        const QByteArray got = dmx(color, huelock, 4, bytes, 1, 2, p, mode);
        // The table curve is 1 and the onboard curve is 2 on purpose: with two different numbers,
        // taking the wrong one or the wrong mode changes the bytes.
        QCOMPARE(got, precompensated ? curved(levels, bytes, 2, 3) : curved(levels, bytes, 1, 1));
    }
}

void TestColorOutput::spanModesUseNaturalData_data()
{
    QTest::addColumn<int>("ioMode");
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("own");
    QTest::addColumn<int>("config");
    QTest::addColumn<int>("variant");
    // The fixture profile differs from the colour's own in each row, which forces matching instead
    // of passing through. The last column is the data variant expected: 1 for the span modes 14
    // and 15, 0 for the ordinary modes 1 and 2.
    QTest::newRow("mode 14") << 14 << 21 << 5 << int(C::RGBA) << 1;
    QTest::newRow("mode 15") << 15 << 22 << 6 << int(C::RGBW) << 1;
    QTest::newRow("mode 1") << 1 << 21 << 5 << int(C::RGBA) << 0;
    QTest::newRow("mode 2") << 2 << 22 << 6 << int(C::RGBW) << 0;
}

void TestColorOutput::spanModesUseNaturalData()
{
    QFETCH(int, ioMode);
    QFETCH(int, fixture);
    QFETCH(int, own);
    QFETCH(int, config);
    QFETCH(int, variant);
    // An n-channel colour of another profile is matched; with Huelock on, only the
    // span modes take the natural data.
    const auto layout = C::ChannelConfiguration(config);
    const auto ownProfile = C::HuelockProfileID(own);
    const auto fixtureProfile = C::HuelockProfileID(fixture);
    const ZqColor color = ZqColor::fromNChannelF({1, 0.8, 0.3, 0.1, 0.2}, layout, ownProfile, true);
    const QVector<double> got = levelsOf(color, true, 4, fixtureProfile, C::IOModeID(ioMode), nullptr);
    double target[3];
    // Rebuilds the matching by hand in the order the pipeline needs. The colour's levels become a
    // target using its own profile and that profile's default curve, the target becomes levels of
    // the fixture with clipping on, and blending then adjusts those levels. The same variant
    // serves both the source and the fixture data.
    C::convertZqColorToYxy(color, TristimulusFactory::getInstance()->getTristimulus(ownProfile, layout, variant),
                           target, C::defaultCurveTypeForHuelockProfileID(ownProfile));
    double expected[4];
    C::convertYxyToNChannel(target, expected, layout, fixtureProfile, true, variant);
    C::saturationBlending(target, expected, 4, layout);
    QCOMPARE(got, QVector<double>(expected, expected + 4));
}

void TestColorOutput::passThroughFitsTheChannelCount()
{
    // The expected levels are read back from the colour, so the test does not depend on how
    // precisely these fractions are stored.
    const ZqColor rgb = ZqColor::fromRgbF(0.25, 0.5, 0.75);
    QCOMPARE(levelsOf(rgb, true, 2, C::GENERIC_RGB, C::IO_RGB, nullptr), (QVector<double>{rgb.redF(), rgb.greenF()}));
    QCOMPARE(levelsOf(rgb, true, 5, C::GENERIC_RGB, C::IO_RGB, nullptr).mid(3), (QVector<double>{0, 0}));
    // An n-channel colour with fewer levels than the node is padded with dark ones.
    const ZqColor rgbw = ZqColor::fromNChannelF({1, 1, 0, 0, 1}, C::RGBW, C::GENERIC_RGB, true);
    // Without alpha the colour holds 1, 0, 0, 1, and the fifth channel is filled with 0. With two
    // channels, as below, the rest is cut off and the lit white is lost.
    QCOMPARE(levelsOf(rgbw, true, 5, C::GENERIC_RGB, C::IO_RGB, nullptr), (QVector<double>{1, 0, 0, 1, 0}));
    QCOMPARE(levelsOf(rgbw, true, 2, C::GENERIC_RGB, C::IO_RGB, nullptr), (QVector<double>{1, 0}));
}

// RGB colours passed through: each channel is the colour's level rounded to
// 8 bits (or cut to 16) and looked up in the curve, for every 16-bit value
// and for levels between them.
void TestColorOutput::rgbPassThroughRoundsLikeTheLevels_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("channels");
    for (int bytes : {1, 2}) {
        // Number 7 is included for the fallback: it has to behave like the linear curve 0.
        for (int curve : {0, 1, 2, 7})
            QTest::addRow("%d-bit, curve %d", 8 * bytes, curve) << bytes << curve << 3;
        // Fewer channels than the colour has, and dark channels past its three.
        for (int channels : {2, 5})
            QTest::addRow("%d-bit, curve 2, %d channels", 8 * bytes, channels) << bytes << 2 << channels;
    }
}

void TestColorOutput::rgbPassThroughRoundsLikeTheLevels()
{
    QFETCH(int, bytes);
    QFETCH(int, curve);
    QFETCH(int, channels);
    // The same table object is used for the whole run, and its applyCurve picks the 8-bit or
    // 16-bit form from the type of the pointer passed.
    const Curve* table = CurveFactory::Instance()->getCurve(curve);
    auto expected = [&](const ZqColor& c) {
        double rgb[3];
        c.getRgbF(&rgb[0], &rgb[1], &rgb[2]);
        QByteArray out;
        for (int k = 0; k < channels; ++k) {
            // Channels past blue get level 0, but still go through the table like the others.
            const double level = k < 3 ? rgb[k] : 0.0;
            if (bytes == 1) {
                unsigned char v;
                // The 8-bit form is indexed by the rounded level: 0.5 * 255 = 127.5 becomes 128.
                table->applyCurve(int(std::lround(level * 255.0)), &v);
                out.append(char(v));
            } else {
                unsigned short v;
                // The cast cuts the fraction instead of rounding: 0.5 * 65535 = 32767.5 becomes
                // 32767. Rounding here would disagree with the pipeline for levels between two
                // 16-bit values.
                table->applyCurve(int(static_cast<unsigned short>(level * 65535.0)), &v);
                out.append(char(v >> 8));
                out.append(char(v & 0xFF));
            }
        }
        return out;
    };
    // The counter is wider than 16 bits, so it can pass 0xFFFF and end the loop.
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
        // Each channel visits all 16-bit values once: red rises, green falls, and blue is
        // scattered, since an odd factor modulo 65536 repeats nothing.
        const ZqColor sixteen = ZqColor::fromRgb16(v, 0xFFFF - v, (v * 7919u) & 0xFFFF);
        // These levels mostly fall between 16-bit steps, where cutting and rounding differ. All
        // three stay below 1: even at the last v, red is 65535 / 65536 + 0.000001.
        const ZqColor real = ZqColor::fromRgbF(v / 65536.0 + 1e-6, (v * 0.618034) - std::floor(v * 0.618034),
                                               std::fmod(v * 1.5e-5 + 0.5, 1.0));
        for (const ZqColor& c : {sixteen, real}) {
            const QByteArray got = dmx(c, true, channels, bytes, curve, 1, C::GENERIC_RGB, C::IO_RGB);
            // A plain comparison keeps the long loop cheap, and the message with the colour's name
            // and both byte strings is built only on a mismatch. QFAIL then leaves the test at the
            // first one.
            if (got != expected(c))
                QFAIL(qPrintable(QStringLiteral("%1: %2, expected %3")
                                     .arg(c.aName(), QString::fromLatin1(got.toHex()),
                                          QString::fromLatin1(expected(c).toHex()))));
        }
    }
}

void TestColorOutput::unknownIoModeStaysDark()
{
    // The values lie on either side of the known modes. The input is full red, so the zeros come
    // from the mode and not from the colour.
    for (int mode : {16, -1}) {
        QCOMPARE(levelsOf(ZqColor::fromRgbF(1, 0, 0), true, 4, C::TESMOR_MV4_RGBW, C::IOModeID(mode), nullptr),
                 QVector<double>(4, 0.0));
    }
}

void TestColorOutput::updateBufferSizes()
{
    const ZqColor red = ZqColor::fromRgb16(0xFFFF, 0, 0);
    // No channels means an empty list, not an error.
    QVERIFY(C::updateBuffer(0, 0, red, true, 0, 1, C::IO_RGB, C::GENERIC_RGB).isEmpty());
    const QList<unsigned char> bytes = C::updateBuffer(0, 0, red, true, 4, 2, C::IO_RGB, C::GENERIC_RGB);
    // Four channels of two bytes give eight bytes; the fourth channel has no RGB level and stays
    // 0.
    QCOMPARE(bytes, (QList<unsigned char>{0xFF, 0xFF, 0, 0, 0, 0, 0, 0}));
    QCOMPARE(C::updateBuffer(1, 0, ZqColor::fromRgbF(0.5, 0, 0), true, 3, 1, C::IO_RGB, C::GENERIC_RGB),
             (QList<unsigned char>{69, 0, 0}));
}

void TestColorOutput::updateColorReplaces()
{
    ZqColor current = ZqColor::fromRgb16(5, 6, 7);
    const ZqColor opaque = ZqColor::fromxyY(0.3, 0.3, 0.5);
    // An opaque colour replaces the current one whole, including its type: RGB becomes Yxy without
    // any mixing.
    C::updateColor(current, opaque);
    QVERIFY(current == opaque);
    ZqColor black = ZqColor::fromRgb16(0, 0, 0);
    const ZqColor half = ZqColor::fromNChannelF({0.5, 1, 0, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    C::updateColor(black, half);
    // Over black even a half-transparent colour is taken over as it is, alpha included, instead of
    // being mixed down.
    QVERIFY(black == half);
}

void TestColorOutput::updateColorCompositesRgb()
{
    ZqColor current = ZqColor::fromRgb16(0x1000, 0x8000, 0xFFFF, 0xFFFF, C::UMBRISK_RGB_CLASS);
    const ZqColor incoming = ZqColor::fromRgb16(0xFFFF, 0, 0x2000, 0x4000, C::UMBRISK_RGB_CLASS);
    // Read before the update and used for the expected mix: new = old * (1 - a) + incoming * a.
    // With a near 0.25, red ends close to 19456, and the conversion to unsigned cuts the fraction.
    const double a = incoming.alphaF();
    C::updateColor(current, incoming);
    QCOMPARE(current.spec(), ZqColor::Rgb);
    QCOMPARE(current.red16(), unsigned(0x1000 * (1 - a) + 0xFFFF * a));
    QCOMPARE(current.green16(), unsigned(0x8000 * (1 - a)));
    QCOMPARE(current.blue16(), unsigned(0xFFFF * (1 - a) + 0x2000 * a));
    // The result keeps the current colour's full alpha, not the incoming 0x4000, and its profile
    // returns to the generic one although both inputs had another.
    QCOMPARE(current.alpha16(), 0xFFFFu);
    QCOMPARE(current.getHuelockProfileID(), C::GENERIC_RGB);
}

void TestColorOutput::updateColorConvertsTheCurrentColour()
{
    const ZqColor start = ZqColor::fromRgb16(0x8000, 0x8000, 0x1000);
    ZqColor current = start;
    const ZqColor incoming = ZqColor::fromNChannel16({0x8000, 0xFFFF, 0, 0, 0}, C::RGBW, C::TESMOR_MV4_RGBW, true);
    C::updateColor(current, incoming);
    QCOMPARE(current.spec(), ZqColor::NChannel);
    QCOMPARE(current.getChannelConfiguration(), C::RGBW);
    QVector<unsigned> converted, got;
    // Mixing needs both colours in the same channels, so the current one is first converted to the
    // incoming layout and profile. The expected values repeat that step from the saved start,
    // because current has been overwritten by now.
    start.convertTo(ZqColor::NChannel, C::RGBW, C::TESMOR_MV4_RGBW, 0).getNChannel16(&converted);
    current.getNChannel16(&got);
    const double a = incoming.alphaF();
    QCOMPARE(got[0], converted[0]); // the current colour's alpha stays
    // Entry 1 is red, where the incoming colour is full; entry 4 is white, where it is dark, so
    // the old value is only scaled down.
    QCOMPARE(got[1], unsigned(converted[1] * (1 - a) + 0xFFFF * a));
    QCOMPARE(got[4], unsigned(converted[4] * (1 - a)));
    // Yxy over Yxy mixes the three numbers.
    ZqColor y = ZqColor::fromxyY(0.2, 0.3, 0.4);
    ZqColor over = ZqColor::fromxyY(0.4, 0.5, 0.6);
    // Without this the incoming colour would be opaque and would replace the current one instead
    // of mixing.
    over.setAlphaF(0.5);
    C::updateColor(y, over);
    // At half alpha each number is the average: x = (0.2 + 0.4) / 2 = 0.3 and Y = (0.4 + 0.6) / 2
    // = 0.5.
    QVERIFY(qAbs(y.getx() - 0.3) < 1e-6 && qAbs(y.getY() - 0.5) < 1e-6);
}

void TestColorOutput::expandFor5Channels()
{
    QList<unsigned char> three{10, 20, 30};
    // The list is filled up by starting again from its beginning: three bytes grow to five, and
    // six grow to ten.
    QCOMPARE(C::expandFor5Channels(three), (QList<unsigned char>{10, 20, 30, 10, 20}));
    QList<unsigned char> six{1, 2, 3, 4, 5, 6};
    QCOMPARE(C::expandFor5Channels(six), (QList<unsigned char>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4}));
    QList<unsigned char> four{1, 2, 3, 4};
    // Four bytes do not form whole groups of three, and the result is an empty list rather than a
    // partly filled one.
    QVERIFY(C::expandFor5Channels(four).isEmpty());
}

// A class with Q_OBJECT defined in a .cpp needs its generated moc code included after the class
// definition, hence the include at the end.
LP_TEST_MAIN(TestColorOutput)
#include "tst_coloroutput.moc"
