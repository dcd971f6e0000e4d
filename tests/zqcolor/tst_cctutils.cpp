/*
 * Checks the conversions between colour temperature with tint and chromaticity, in xy and in u'v',
 * and their mapping to pixels of a chart image. Each test calls static functions and keeps no
 * state, so the order of the tests does not matter. Forward results are compared with fixed
 * numbers, the way back is tried over the whole temperature grid, and the rest pins limits,
 * clamping and geometry.
 */
#include "support/testmain.h"
#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"

class TestCCTUtils : public QObject
{
    Q_OBJECT
private slots:
    void rangeLimits();
    // Qt Test pairs this with knownPoints() by its name and runs the test once for each row.
    void knownPoints_data();
    void knownPoints();
    void fullTint();
    void d65();
    void roundTripOfTheGrid();
    void tintedBoundaryComesBackLower();
    void inverseRanges();
    void imageMapping();
    void helpers();
};

void TestCCTUtils::rangeLimits()
{
    // Starts away from 0, so that the zeros expected after a refused temperature must have been
    // written by the call.
    double x = 1, y = 1;
    QVERIFY(!CCTUtils::getxyFromCCT(1949, x, y));
    QCOMPARE(x, 0.0);
    QCOMPARE(y, 0.0);
    QVERIFY(!CCTUtils::getxyFromCCT(11001, x, y));
    QVERIFY(CCTUtils::getxyFromCCT(11000, x, y));
    QVERIFY(CCTUtils::cctIsInRegion(11000, 21));
    QVERIFY(CCTUtils::isMaxCCTRegionIndex(21));
    QCOMPARE(CCTUtils::getMinCCT(), 1950);
    QCOMPARE(CCTUtils::getMaxTint(), 32767);
    QCOMPARE(CCTUtils::getCCTStepSize(), 10);
}

void TestCCTUtils::knownPoints_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::newRow("6500") << 6500 << 0.313528 << 0.323630;
    QTest::newRow("2700") << 2700 << 0.459863 << 0.410600;
}

void TestCCTUtils::knownPoints()
{
    QFETCH(int, cct);
    QFETCH(double, x);
    QFETCH(double, y);
    double gx = 0, gy = 0;
    QVERIFY(CCTUtils::getxyFromCCT(cct, gx, gy));
    // Half a unit of the sixth decimal, the precision to which the expected values are written.
    QVERIFY2(qAbs(gx - x) < 5e-7 && qAbs(gy - y) < 5e-7, qPrintable(QString("%1 %2").arg(gx, 0, 'f', 7).arg(gy, 0, 'f', 7)));
    double a = 0, b = 0, c = 0, d = 0;
    // 4290 K is expected to share the point of 4280 K, which is why it comes back as 4280 in the
    // round trip below. 1955 K lies between two grid steps and takes the x of 1950 K.
    CCTUtils::getxyFromCCT(4290, a, b);
    CCTUtils::getxyFromCCT(4280, c, d);
    QCOMPARE(a, c);
    QCOMPARE(b, d);
    CCTUtils::getxyFromCCT(1955, a, b);
    CCTUtils::getxyFromCCT(1950, c, d);
    QCOMPARE(a, c);
}

void TestCCTUtils::fullTint()
{
    double x = 0, y = 0;
    QVERIFY(CCTUtils::getxyFromCCTAndTint(3000, 32767, x, y));
    QVERIFY2(qAbs(x - 0.469161) < 5e-7 && qAbs(y - 0.470587) < 5e-7,
             qPrintable(QString("%1 %2").arg(x, 0, 'f', 7).arg(y, 0, 'f', 7)));
    // The same point given in u'v', which ties the tint result to the conversion functions as
    // well.
    const double fx = CCTUtils::getxFromuvPrime(0.243441836, 0.549413882);
    const double fy = CCTUtils::getyFromuvPrime(0.243441836, 0.549413882);
    QVERIFY(qAbs(x - fx) < 1e-5 && qAbs(y - fy) < 1e-5);
    double u = 0, v = 0, u0 = 0, v0 = 0;
    CCTUtils::getuvPrimeFromCCTAndTint(3000, 16000, u, v);
    CCTUtils::getuvPrimeFromCCT(3000, u0, v0);
    QVERIFY(v > v0); // positive tint is greener
    CCTUtils::getuvPrimeFromCCTAndTint(3000, -16000, u, v);
    QVERIFY(v < v0);
}

// The D65 white lies beside the black-body curve, on its green side, so it comes back with a
// positive tint and not with 0.
void TestCCTUtils::d65()
{
    int cct = 0, tint = 0;
    QVERIFY(CCTUtils::getCCTAndTintFromxy(0.3127, 0.3290, cct, tint));
    QCOMPARE(cct, 6510);
    QVERIFY2(qAbs(tint - 5258) <= 5, qPrintable(QString::number(tint)));
}

void TestCCTUtils::roundTripOfTheGrid()
{
    // These temperatures come back one step lower, 4290 as 4280. It is a single step and not a
    // fall to a common value: 8580 gives 8570, while 8570 gives 8560.
    const QSet<int> snapped{4290, 4790, 5290, 6290, 7050, 7290, 7470, 7600, 7730, 8290, 8570, 8580, 9130, 9140, 9150, 9160};
    for (int cct = 1950; cct <= 11000; cct += 10) {
        double x = 0, y = 0;
        QVERIFY(CCTUtils::getxyFromCCT(cct, x, y));
        // Values no grid point should return, so an output left unwritten fails the comparison.
        int back = 0, tint = 99;
        QVERIFY(CCTUtils::getCCTAndTintFromxy(x, y, back, tint));
        QCOMPARE(back, snapped.contains(cct) ? cct - 10 : cct);
        QCOMPARE(tint, 0);
    }
}

// At full tint 2100 K is expected back as 2070 K, so a tinted colour does not survive the round
// trip exactly. The tint may be off by less than 300 from 32500.
void TestCCTUtils::tintedBoundaryComesBackLower()
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(2100, 32767, x, y);
    int cct = 0, tint = 0;
    QVERIFY(CCTUtils::getCCTAndTintFromxy(x, y, cct, tint));
    QCOMPARE(cct, 2070);
    QVERIFY2(qAbs(tint - 32500) < 300, qPrintable(QString::number(tint)));
}

void TestCCTUtils::inverseRanges()
{
    int cct = 123, tint = 456;
    QVERIFY(!CCTUtils::getCCTAndTintFromxy(0.8, 0.9, cct, tint));
    QVERIFY(!CCTUtils::getCCTAndTintFromxy(-0.1, 0.3, cct, tint));
    // Both refused calls must have left the outputs as they were, unlike getxyFromCCT(), which
    // sets them to 0.
    QCOMPARE(cct, 123);
    QCOMPARE(tint, 456);
    // Success does not promise a usable range: this point is accepted, yet both its temperature
    // and its tint lie beyond the limits. A caller that needs them inside must clamp.
    QVERIFY(CCTUtils::getCCTAndTintFromxy(0.545, 0.41, cct, tint));
    QVERIFY(cct > 11000);
    QVERIFY(tint < -32767);
    QVERIFY(!CCTUtils::getCCTAndTintFromuvPrime(0.7, 0.3, cct, tint));
}

void TestCCTUtils::imageMapping()
{
    // The height is negative because y grows upwards while pixel rows grow downwards: the top edge
    // is 0.475 and the bottom 0.245. Both axes come to 2000 pixels per unit, so x = 0.3127 falls
    // at 155.4, which is pixel 155.
    const QRectF window(0.235, 0.475, 0.305, -0.23);
    const QRect image(0, 0, 610, 460);
    QCOMPARE(CCTImageUtils::getPointFromxy(0.235, 0.475, window, image), QPoint(0, 0));
    QCOMPARE(CCTImageUtils::getPointFromxy(0.54, 0.245, window, image), QPoint(610, 460));
    for (double x : {0.25, 0.3127, 0.4}) {
        for (double y : {0.26, 0.329, 0.45}) {
            const QPoint p = CCTImageUtils::getPointFromxy(x, y, window, image);
            double bx = 0, by = 0;
            CCTImageUtils::getxyFromPoint(bx, by, window, p, image);
            // Rounding to a whole pixel loses at most half a pixel, here 0.00025; the tiny extra
            // allows for floating-point error.
            QVERIFY(qAbs(bx - x) <= 0.5 * 0.305 / 610 + 1e-12);
            QVERIFY(qAbs(by - y) <= 0.5 * 0.23 / 460 + 1e-12);
        }
    }
    // Tint is clamped at 32767 here, while the unbounded variant below must go on past that point.
    QCOMPARE(CCTImageUtils::getPointFromCCTAndTint(3000, 40000, window, image),
             CCTImageUtils::getPointFromCCTAndTint(3000, 32767, window, image));
    const QPoint base = CCTImageUtils::getPointFromCCT(3000, window, image);
    const QPoint full = CCTImageUtils::getPointFromCCTAndTint(3000, 32767, window, image);
    const QPoint beyond = CCTImageUtils::getPointFromCCTAndUnboundedTint(3000, 40000, window, image);
    QVERIFY((beyond - base).manhattanLength() > (full - base).manhattanLength());
    QCOMPARE(CCTImageUtils::getPointFromCCT(500, window, image), CCTImageUtils::getPointFromCCT(1950, window, image));
    // Halves round upwards, not away from zero: -1.5 becomes -1.
    QCOMPARE(CCTImageUtils::roundPoint(QPointF(1.5, -1.5)), QPoint(2, -1));
    QCOMPARE(CCTImageUtils::getxyRectHeight(window), 0.23);
}

void TestCCTUtils::helpers()
{
    QVERIFY(CCTUtils::xyAreValid(0.8, 0.9));
    QVERIFY(!CCTUtils::xyAreValid(0.81, 0.5));
    QVERIFY(CCTUtils::uvPrimeAreValid(0.6, 0));
    const double u = CCTUtils::getuPrimeFromxy(0.3127, 0.329), v = CCTUtils::getvPrimeFromxy(0.3127, 0.329);
    QVERIFY(qAbs(CCTUtils::getxFromuvPrime(u, v) - 0.3127) < 1e-12);
    QVERIFY(qAbs(CCTUtils::getyFromuvPrime(u, v) - 0.329) < 1e-12);
    // Here v' counts by two thirds, as in CIE 1960: 0.6 becomes 0.4, and 0.3 with 0.4 gives 0.5.
    // The next function takes u'v' as it stands.
    QCOMPARE(CCTUtils::getDuvFromuvPrime(0, 0, 0.3, 0.6), 0.5);
    QCOMPARE(CCTUtils::getDuvPrimeFromuvPrime(0, 0, 0.3, 0.4), 0.5);
    QCOMPARE(CCTUtils::getDistanceBetweenPoints({0, 0}, {3, 4}), 5.0);
    QPointF p;
    QVERIFY(CCTUtils::linesIntersect(QLineF(0, 0, 1, 0), QLineF(5, -1, 5, 1), &p)); // unbounded counts
    QCOMPARE(p, QPointF(5, 0));
    // The same two lines, but here the crossing has to lie within both segments, and x = 5 is past
    // the end of the first.
    QVERIFY(!CCTImageUtils::linesIntersect(QLineF(0, 0, 1, 0), QLineF(5, -1, 5, 1), &p));
    QVERIFY(!CCTUtils::linesIntersect(QLineF(0, 0, 1, 0), QLineF(0, 1, 1, 1), &p));
    // The full-tint distance is 0.020 in CIE 1960 terms along the curve.
    const double du = CCTUtils::getIsoDuvPrimeFromCCTRegionAndRegionPosition(9, 0.0);
    // Going to u'v' stretches v by 1.5 and leaves u alone, so 0.020 becomes something from 0.020
    // to 0.030, depending on the direction.
    QVERIFY(du > 0.02 && du < 0.035);
}

LP_TEST_MAIN(TestCCTUtils)
#include "tst_cctutils.moc"
