/*
 * Checks the region of whites that CCTCoordinateValidator accepts, both as chromaticities and as
 * pixels of a 1600 x 1206 picture. initTestCase builds one validator and runs calculateValidxyArea
 * on it; the tests after it read the tint table, the xy polygon and the pixel polygon, so they
 * depend on that call. Expected values come from CCTUtils and CCTImageUtils or are written out as
 * numbers. The iso line table is static and is tested without the shared validator.
 */
#include "support/testmain.h"

#include "zqcolorpicker/cctcoordinatevalidator.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"
#include "zqcolor/zqcolor.h"

using ZqColorPickerLib::CCTCoordinateValidator;

namespace {
// The height is negative because chromaticity y grows upwards while pixel rows grow downwards: y
// runs from 0.475 at the top to 0.245 at the bottom, x from 0.235 to 0.54. At 1600 x 1206 both
// axes come to roughly 5245 pixels per unit, so shapes are not stretched.
const QRectF kxyRect(0.235, 0.475, 0.54 - 0.235, 0.245 - 0.475);

// Black stands for a white the screen cannot show: any other result of the conversion counts as
// rendered. This gives the table test a yardstick that does not use the validator's own table.
bool rendersOnScreen(int cct, int tint)
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cct, tint, x, y);
    ZqColor colour;
    colour.setYxyF(1.0, x, y, 1.0, ColorUtils::GENERIC_RGB);
    return colour.getQColor(false) != QColor(Qt::black);
}
} // namespace

class TestCCTCoordinateValidator : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void maxValidTint_data();
    void maxValidTint();
    void tableEntriesSitAPaddingInsideWhatTheScreenShows();
    void areaAndBorderHaveOneVertexPerSideStep();
    void closestPointIsAVertexAndTiesGoToTheEarlierOne();
    void insidePointsAreTheirOwnClosestPoint();
    void screenBorderFollowsThexyArea();
    void isoLineTable_data();
    void isoLineTable();

private:
    // Null until initTestCase, which Qt Test runs before the other test functions.
    CCTCoordinateValidator* v = nullptr;
    // The border test needs its rect() again, to map xy to the same pixels the border polygon was
    // built from.
    QImage base;
};

void TestCCTCoordinateValidator::initTestCase()
{
    v = new CCTCoordinateValidator();
    base = QImage(1600, 1206, QImage::Format_ARGB32_Premultiplied);
    QRectF rect = kxyRect;
    v->calculateValidxyArea(&base, rect);
}

void TestCCTCoordinateValidator::maxValidTint_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<int>("sameAs");
    QTest::addColumn<int>("expected");
    // sameAs != 0: the result equals that temperature's.
    QTest::newRow("3100 K") << 3100 << 0 << 32767;
    QTest::newRow("above 3100 K") << 3101 << 0 << 32767;
    QTest::newRow("10000 K") << 10000 << 0 << 32767;
    QTest::newRow("far above the range") << 20000 << 0 << 32767;
    QTest::newRow("ramp start 3050 K") << 3050 << 0 << 30965;
    QTest::newRow("ramp end 3099 K") << 3099 << 0 << 32730;
    // Between 3050 K and 3100 K the limit is 32767 - 1638 * 1.1 * (3100 - cct) / 50, cut to an
    // integer. 3075 K gives 32767 - 900.9, so 31866; 3050 K gives 32767 - 1801.8, so 30965.
    QTest::newRow("ramp 3075 K") << 3075 << 0 << int(1638 * (25 / -50.0 * 1.1) + 32767);
    // In the rows with sameAs the last column is a filler that the test does not compare.
    QTest::newRow("below the range uses 2000 K") << 1990 << 2000 << 0;
    QTest::newRow("zero uses 2000 K") << 0 << 2000 << 0;
    QTest::newRow("between steps uses the step below") << 2015 << 2010 << 0;
    // The ramp starts at exactly 3050 K, so one kelvin less still reads the table, rounded down to
    // 3040 K.
    QTest::newRow("last table step") << 3049 << 3040 << 0;
}

void TestCCTCoordinateValidator::maxValidTint()
{
    QFETCH(int, cct);
    QFETCH(int, sameAs);
    QFETCH(int, expected);
    if (sameAs)
        QCOMPARE(v->getMaxValidTintForCCT(cct), v->getMaxValidTintForCCT(sameAs));
    else
        QCOMPARE(v->getMaxValidTintForCCT(cct), expected);
}

void TestCCTCoordinateValidator::tableEntriesSitAPaddingInsideWhatTheScreenShows()
{
    const int padding = CCTCoordinateValidator::getMaxTintEdgePadding();
    QCOMPARE(padding, 1638);
    int limited = 0;
    // Walks the 105 table steps, 2000 K to 3040 K; the ramp takes over after them.
    for (int cct = 2000; cct < 3050; cct += 10) {
        const int entry = v->getMaxValidTintForCCT(cct);
        // Counting down from 32767 by 50 reaches 17 after 655 steps and then -33, the first value
        // below zero, which is stored without the padding. An ordinary entry cannot be -33: its
        // edge would be 1605, which is not on that grid of 50.
        if (entry == -33) {
            // Nothing down to tint 0 renders.
            for (int tint = 32767; tint >= 0; tint -= 50)
                QVERIFY2(!rendersOnScreen(cct, tint), qPrintable(QString::number(cct)));
            continue;
        }
        // Adding the padding back gives the tint at which the scan stopped, so it must lie on the
        // grid 32767, 32717, 32667 and so on.
        const int edge = entry + padding;
        QVERIFY2((32767 - edge) % 50 == 0 && edge <= 32767 && edge >= 0, qPrintable(QString::number(cct)));
        // The first tint from the top that renders, and none above it.
        QVERIFY(rendersOnScreen(cct, edge));
        // An edge of 32767 has no higher tint to try; the next step would leave the tint range.
        if (edge + 50 <= 32767)
            QVERIFY2(!rendersOnScreen(cct, edge + 50), qPrintable(QString::number(cct)));
        if (edge < 32767)
            ++limited;
    }
    // Warm whites are limited by the screen: the table is not a constant.
    QVERIFY(limited > 0);
}

void TestCCTCoordinateValidator::areaAndBorderHaveOneVertexPerSideStep()
{
    // One vertex per 10 K from 10000 K to 2000 K makes 801. The other two sides have 2 * 51
    // vertices, because both halves contain the point on the curve. The polygon is the plain sum,
    // 801 + 102 + 801 + 102 = 1806.
    QCOMPARE(v->getValidAreaTopSide().size(), 801);
    QCOMPARE(v->getValidAreaRightSide().size(), 102);
    QCOMPARE(v->getValidAreaBottomSide().size(), 801);
    QCOMPARE(v->getValidAreaLeftSide().size(), 102);
    QCOMPARE(v->validxyArea().size(), 1806);
    QCOMPARE(v->validScreenxyBorder().size(), 1806);

    // The top side starts at 10000 K on the full tint and ends at 2000 K on its largest tint.
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(10000, 32767, x, y);
    QCOMPARE(v->validxyArea().first(), QPointF(x, y));
    CCTUtils::getxyFromCCTAndTint(2000, v->getMaxValidTintForCCT(2000), x, y);
    QCOMPARE(v->validxyArea().at(800), QPointF(x, y));
    // The 2000 K side passes the curve twice; the bottom side runs on the smallest tint.
    CCTUtils::getxyFromCCT(2000, x, y);
    QCOMPARE(v->validxyArea().at(801 + 50), QPointF(x, y));
    QCOMPARE(v->validxyArea().at(801 + 51), QPointF(x, y));
    CCTUtils::getxyFromCCTAndTint(6000, -32767, x, y);
    // The bottom side begins at index 801 + 102 = 903 with 2000 K and climbs by 10 K, so 400
    // vertices on is 6000 K.
    QCOMPARE(v->validxyArea().at(903 + 400), QPointF(x, y));
}

void TestCCTCoordinateValidator::closestPointIsAVertexAndTiesGoToTheEarlierOne()
{
    // Equally near vertices: the first in the polygon wins, never a point on an edge.
    const QPolygonF square{QPointF(0, 0), QPointF(2, 0), QPointF(2, 2), QPointF(0, 2)};
    // (0, 0) and (2, 0) are both sqrt(2) away. The nearest point of the edge, (1, 0), would be
    // closer but is not a vertex.
    QCOMPARE(CCTCoordinateValidator::getClosestPointInAreaPolygon(QPointF(1, -1), square), QPointF(0, 0));
    QCOMPARE(CCTCoordinateValidator::getClosestPointInAreaPolygon(QPointF(3, 1), square), QPointF(2, 0));
    QCOMPARE(CCTCoordinateValidator::getClosestPointInAreaPolygon(QPointF(5, 5), square), QPointF(2, 2));

    // A green far outside the white area lands on the nearest vertex of the area.
    const QPointF outside(0.3, 0.6);
    QVERIFY(!v->xypointIsWithinValidxyArea(outside));
    const QPointF c = v->getClosestxyPointInValidxyArea(outside);
    QVERIFY(v->validxyArea().contains(c));
    const double d = CCTUtils::getDistanceBetweenPoints(outside, c);
    for (const QPointF& vertex : v->validxyArea())
        QVERIFY(CCTUtils::getDistanceBetweenPoints(outside, vertex) >= d);
}

void TestCCTCoordinateValidator::insidePointsAreTheirOwnClosestPoint()
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCT(4000, x, y);
    QVERIFY(v->xypointIsWithinValidxyArea(QPointF(x, y)));
    QCOMPARE(v->getClosestxyPointInValidxyArea(QPointF(x, y)), QPointF(x, y));
    // Past the largest valid tint of a warm white is outside.
    CCTUtils::getxyFromCCTAndTint(2200, v->getMaxValidTintForCCT(2200) + 5000, x, y);
    // The 5000 added is more than the 1638 of padding, so the point lies beyond the rendering edge
    // and not just in the margin.
    QVERIFY(!v->xypointIsWithinValidxyArea(QPointF(x, y)));
}

void TestCCTCoordinateValidator::screenBorderFollowsThexyArea()
{
    const QPolygonF& area = v->validxyArea();
    const QPolygon& border = v->validScreenxyBorder();
    // The indices touch all four sides: 0 and 400 top, 850 right, 1500 bottom, 1805 the last
    // vertex on the left.
    for (int i : {0, 400, 850, 1500, 1805})
        QCOMPARE(border.at(i), CCTImageUtils::getPointFromxy(area.at(i).x(), area.at(i).y(), kxyRect, base.rect()));

    const QPoint white = CCTImageUtils::getPointFromCCT(4000, kxyRect, base.rect());
    QVERIFY(v->pointIsWithinValidxyScreenArea(white));
    QVERIFY(!v->pointIsWithinValidxyScreenArea(QPoint(5, 5)));
    // The nearest border point of a corner pixel is a border vertex.
    const QPoint nearest = v->getClosestBasePointInValidxyScreenArea(QPoint(5, 5));
    QVERIFY(border.contains(nearest));
}

void TestCCTCoordinateValidator::isoLineTable_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("cct");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<bool>("atMaxTint");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::newRow("2000 K") << 0 << 2000 << 1.0 << true << false << 0 << 5;
    QTest::newRow("2700 K") << 1 << 2700 << 1.0 << true << true << -95 << -35;
    QTest::newRow("5000 K") << 6 << 5000 << 0.25 << true << false << 20 << 5;
    QTest::newRow("5700 K") << 7 << 5700 << 0.25 << true << true << -10 << 0;
    QTest::newRow("10000 K") << 9 << 10000 << 1.0 << true << true << 0 << 0;
    // An index outside 0 to 9 yields a row with both draw flags off, so it draws nothing.
    QTest::newRow("past the end") << 10 << 0 << 0.0 << false << false << 0 << 0;
    QTest::newRow("before the start") << -1 << 0 << 0.0 << false << false << 0 << 0;
}

void TestCCTCoordinateValidator::isoLineTable()
{
    QFETCH(int, index);
    const CCTCoordinateValidator::IsoLineAttributes a = CCTCoordinateValidator::getIsoLineAttributes(index);
    QTEST(a.cct, "cct");
    QTEST(a.tintFraction, "fraction");
    QTEST(a.drawLine, "drawn");
    QCOMPARE(a.drawLabel, a.drawLine);
    QTEST(a.labelAtMaxTint, "atMaxTint");
    QTEST(a.labelOffsetX, "dx");
    QTEST(a.labelOffsetY, "dy");
    QCOMPARE(CCTCoordinateValidator::numIsoLines(), 10);
}

LP_TEST_MAIN(TestCCTCoordinateValidator)
#include "tst_cctcoordinatevalidator.moc"
