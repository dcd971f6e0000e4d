/*
 * Checks how channel levels between 0 and 1 become output bytes through dimming curves. The main
 * entry point, applyCurve, is driven in two ways: a last argument of 1 looks the level up in a
 * curve table, while 3 runs it through the inverse of a curve the fixture applies itself.
 * Data-driven tests pin exact numbers for both, and the rest cover byte order, rejected input,
 * curve lookup by number or name, and smaller conversion helpers.
 */
#include "support/testmain.h"
#include "zqcolor/colorutils.h"
#include "zqcolor/curve.h"
#include "zqcolor/curvefactory.h"

using C = ColorUtils;

class TestColorCurves : public QObject
{
    Q_OBJECT
private slots:
    void factory();
    void tableMode_data();
    void tableMode();
    void precompensation_data();
    void precompensation();
    void precompensationWritesHighByteFirst();
    void unknownCurveWritesNothing();
    void precompensationInvertsTheOnboardCurve();
    void dimRatios();
    void olderHelpers();
};

void TestColorCurves::factory()
{
    CurveFactory* f = CurveFactory::Instance();
    // Number 7 falls back to the very same object as curve 0, so it yields the linear curve rather
    // than null.
    QCOMPARE(f->getCurve(7), f->getCurve(0));
    QVERIFY(f->getCurve(1) != f->getCurve(0));
    QCOMPARE(CurveFactory::nameForCurveType(3), QString());
    QCOMPARE(CurveFactory::nameForCurveType(1), QStringLiteral("Normal (Zq Gamma)"));
    QCOMPARE(CurveFactory::curveTypeFromName(QStringLiteral("Tungsten/Incandescent")), 2);
    QCOMPARE(CurveFactory::curveTypeFromName(QStringLiteral("Linear (Default)")), 0);
    // Names must match in full: "Linear" without its suffix gives -1, not 0.
    QCOMPARE(CurveFactory::curveTypeFromName(QStringLiteral("Linear")), -1);
    unsigned short v16 = 0;
    f->getCurve(0)->applyCurve(1234, &v16);
    QCOMPARE(v16, 1234);
}

void TestColorCurves::tableMode_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("expected");
    QTest::newRow("linear 8 half") << 0 << 1 << 0.5 << 128;
    QTest::newRow("linear 8 full") << 0 << 1 << 1.0 << 255;
    QTest::newRow("normal 8 half") << 1 << 1 << 0.5 << 69;
    QTest::newRow("normal 8 full") << 1 << 1 << 1.0 << 255;
    QTest::newRow("tungsten 8 half") << 2 << 1 << 0.5 << 48; // base 12331 at index 128
    QTest::newRow("normal 16 full") << 1 << 2 << 1.0 << 65520;
    // At 8 bits the level is rounded, 0.5 * 255 = 127.5 to 128, but at 16 bits the fraction is
    // cut, 0.5 * 65535 = 32767.5 to 32767.
    QTest::newRow("linear 16 half") << 0 << 2 << 0.5 << 32767;
    QTest::newRow("normal 16 zero") << 1 << 2 << 0.0 << 0;
}

void TestColorCurves::tableMode()
{
    QFETCH(int, curve);
    QFETCH(int, bytes);
    QFETCH(double, level);
    QFETCH(int, expected);
    // The filler makes a byte that was not written show up as a wrong value, which matters most
    // for rows that expect 0.
    unsigned char out[2] = {0xAA, 0xAA};
    C::applyCurve(1, bytes, &level, out, curve, 1);
    const int got = bytes == 2 ? out[0] << 8 | out[1] : out[0];
    QCOMPARE(got, expected);
}

void TestColorCurves::precompensation_data()
{
    QTest::addColumn<int>("curve");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<double>("level");
    QTest::addColumn<int>("expected");
    QTest::newRow("linear 8 half") << 0 << 1 << 0.5 << 128;
    // The inverse raises middle levels where the table lowers them: half becomes 178 here but 69
    // in table mode.
    QTest::newRow("normal 8 half") << 1 << 1 << 0.5 << 178;
    QTest::newRow("normal 16 half") << 1 << 2 << 0.5 << 45697;
    QTest::newRow("tungsten 8 half") << 2 << 1 << 0.5 << 189;
    QTest::newRow("tungsten 16 half") << 2 << 2 << 0.5 << 48706;
    for (int curve = 0; curve <= 2; ++curve) {
        QTest::addRow("curve %d 8 full", curve) << curve << 1 << 1.0 << 255;
        QTest::addRow("curve %d 16 full", curve) << curve << 2 << 1.0 << 65535;
        QTest::addRow("curve %d 8 zero", curve) << curve << 1 << 0.0 << 0;
        QTest::addRow("curve %d 16 zero", curve) << curve << 2 << 0.0 << 0;
    }
    // Very small values skip the inverse and are not scaled to 8 bits either: 3 of 65535 leaves as
    // the byte 3.
    QTest::newRow("tungsten low pwm passes") << 2 << 1 << 3 / 65535.0 << 3;
    QTest::newRow("tungsten 16 low pwm passes") << 2 << 2 << 4 / 65535.0 << 4;
}

void TestColorCurves::precompensation()
{
    QFETCH(int, curve);
    QFETCH(int, bytes);
    QFETCH(double, level);
    QFETCH(int, expected);
    unsigned char out[2] = {0xAA, 0xAA};
    C::applyCurve(1, bytes, &level, out, curve, 3);
    const int got = bytes == 2 ? out[0] << 8 | out[1] : out[0];
    QCOMPARE(got, expected);
    if (bytes == 2) {
        unsigned short v = 0;
        // This variant stores a native unsigned short, so it must agree with the two bytes joined
        // high byte first.
        C::applyCurve16(1, &level, &v, curve, 3);
        QCOMPARE(int(v), expected);
    }
}

void TestColorCurves::precompensationWritesHighByteFirst()
{
    // 4660 is 0x1234 and 22136 is 0x5678. Curve 0 leaves both unchanged, so only the byte order
    // shapes the result.
    double levels[2] = {4660 / 65535.0, 22136 / 65535.0};
    unsigned char out[4] = {};
    C::applyCurve(2, 2, levels, out, 0, 3);
    QCOMPARE(QByteArray(reinterpret_cast<char*>(out), 4), QByteArray::fromHex("12345678"));
}

void TestColorCurves::unknownCurveWritesNothing()
{
    double level = 0.5;
    unsigned char out[2] = {0xAA, 0xBB};
    // Unlike getCurve, this path has no fallback to curve 0: with number 5 the caller finds
    // whatever the buffer held before.
    C::applyCurve(1, 2, &level, out, 5, 3);
    QCOMPARE(out[0], 0xAA);
    QCOMPARE(out[1], 0xBB);
    C::applyCurve(1, 3, &level, out, 0, 1); // no such channel width
    QCOMPARE(out[0], 0xAA);
}

void TestColorCurves::precompensationInvertsTheOnboardCurve()
{
    // The fixture's Normal curve applied to the pre-compensated 8-bit value
    // gives back roughly the light output asked for.
    for (int pwm = 1000; pwm <= 65535; pwm += 997) {
        const int x = C::pwm16ToMNormDNormRes8(static_cast<unsigned short>(pwm));
        const double output = 0.9412 * x * x + 16.936 * x;
        // Near x = 255 neighbouring steps lie about 497 apart (2 * 0.9412 * 255 + 16.936), so
        // rounding to the nearest one can miss by about 248. The limit of 260 leaves little room
        // beyond that.
        QVERIFY2(qAbs(output - pwm) < 260, qPrintable(QString("%1 -> %2").arg(pwm).arg(x)));
    }
    int last = 0;
    for (int pwm = 0; pwm <= 65535; pwm += 101) {
        const int x = C::pwm16ToMNormDTungstenRes16(static_cast<unsigned short>(pwm));
        // Only the order is checked: equal neighbours pass and a drop fails, also where the small
        // values that skip the inverse meet the computed ones.
        QVERIFY(x >= last);
        last = x;
    }
}

void TestColorCurves::dimRatios()
{
    QCOMPARE(C::dmx16ToSquareLawDimRatio(65535), 1.0);
    QCOMPARE(C::dmx16ToTungstenDimRatio(65535), 1.0);
    QCOMPARE(C::dmx16ToSquareLawDimRatio(0), 0.0);
    QCOMPARE(C::dmx16ToTungstenDimRatio(0), 0.0);
    // The tungsten ratio is still exactly zero here, at about 15% of the range, and has only
    // reached about 0.041 at 20000.
    QCOMPARE(C::dmx16ToTungstenDimRatio(10000), 0.0);
    QVERIFY(qAbs(C::dmx16ToTungstenDimRatio(20000) - 0.041) < 0.005);
    QVERIFY(qAbs(C::dmx16ToTungstenDimRatio(30000) - 0.145) < 0.005);
    QVERIFY(qAbs(C::dmx16ToTungstenDimRatio(50000) - 0.526) < 0.005);
    QVERIFY(qAbs(C::dmx16ToSquareLawDimRatio(32768) - 0.27) < 0.02);
}

void TestColorCurves::olderHelpers()
{
    QCOMPARE(C::lut16BitToBit(65535), 255);
    QCOMPARE(C::lut16BitToBit(0), 0);
    QCOMPARE(C::quadraticSolver(0.9412f, 16.936f, 0.0f, 0.0f, 255.0f), 0.0f);
    // Uncapped, the root for 1e9 would be above 32000; the last argument limits it to 255.
    QCOMPARE(C::quadraticSolver(0.9412f, 16.936f, 0.0f, 1e9f, 255.0f), 255.0f);
    double levels[3] = {0.0, 0.5, 1.0};
    unsigned short pwm[3];
    // Fills pwm for the two conversions below. It rounds, so 0.5 gives 32768, not the 32767 of
    // 16-bit table mode.
    C::nChannelFToPWM(levels, pwm, 3);
    QCOMPARE(pwm[1], 32768);
    QCOMPARE(pwm[2], 65535);
    unsigned char out8[3];
    C::pwmToMNormDNormRes8(pwm, out8, 3);
    QCOMPARE(out8[1], 178);
    unsigned short out16[3];
    C::pwmToMNormDLinearRes16(pwm, out16, 3);
    QCOMPARE(out16[1], 32768);
}

LP_TEST_MAIN(TestColorCurves)
#include "tst_colorcurves.moc"
