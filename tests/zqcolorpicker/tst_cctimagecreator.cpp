/*
 * Checks what CCTImageCreator paints for the picker: the white cut-off at the gamut border, the
 * lines of constant temperature with their labels, and the black body curve. Lines and the curve
 * go onto a blank white image, so black pixels there come from the code under test; labels go to a
 * RecordingPaintDevice that keeps text, font and baseline. Expected positions come from the
 * creator's own point functions, so these tests show that the drawing agrees with that mapping,
 * not that the mapping is right.
 */
#include "support/colourpicking.h"
#include "support/recordingpaintdevice.h"
#include "support/surfacetesting.h"
#include "support/testmain.h"

#include "zqcolorpicker/cctimagecreator.h"
#include "zqcolorpicker/colorscreenrepresentation.h"

#include <QFontMetrics>
#include <QPainter>

using namespace ZqColorPickerLib;

namespace {
// Finds a row by temperature so that the tests do not depend on the order of the table. A
// temperature without a row gives a value-initialised one.
CCTImageCreator::IsoLineAttributes rowOf(int cct)
{
    for (int i = 0; i < ColorScreenRepresentation::numIsoLines(); ++i)
        if (ColorScreenRepresentation::getIsoLineAttributes(i).cct == cct)
            return ColorScreenRepresentation::getIsoLineAttributes(i);
    return {};
}

bool isWhite(const QColor& c)
{
    return colourNear(c, Qt::white, 0);
}
} // namespace

class TestCCTImageCreator : public QObject
{
    Q_OBJECT
private slots:
    void gamutCutOffOnTheBaseImage();
    void rectangleMissedByTheRedGreenSideGetsNoCutOff_data();
    void rectangleMissedByTheRedGreenSideGetsNoCutOff();
    void isoLinesReachTheirTintFraction_data();
    void isoLinesReachTheirTintFraction();
    void labelsHangBelowOrStandAbove_data();
    void labelsHangBelowOrStandAbove();
    void blackBodyCurvePassesEveryTemperature();
};

void TestCCTImageCreator::gamutCutOffOnTheBaseImage()
{
    const QImage base = *screen()->getImage();
    QCOMPARE(base.size(), QSize(1600, 1206));
    // The two images share pixels until one is written to. Painting detaches this one, so base
    // keeps the original pixels for the comparison at the end.
    QImage image = base;
    // The probes below follow from the line (1167, 0) to (1600, 344), which drops 344 rows over
    // 433 columns. At x = 1500 it is at row 265, so (1500, 100) lies in the cut corner; at x =
    // 1300 it is at row 106, so (1300, 200) lies beyond it. (1383, 172) is its midpoint.
    CCTImageCreator().drawGamutBorders(&image);

    // The triangle (1167, 0), (1600, 344), corner (1599, 0) is white inside...
    for (const QPoint p : {QPoint(1590, 6), QPoint(1500, 100), QPoint(1250, 10), QPoint(1594, 330)})
        QVERIFY2(isWhite(image.pixelColor(p)), qPrintable(describeColour(image.pixelColor(p))));
    // ... outlined in black along the red-green side ...
    for (const QPoint p : {QPoint(1599, 0), QPoint(1167, 1), QPoint(1383, 172), QPoint(1598, 343)})
        LP_COMPARE_COLOUR(image.pixelColor(p), QColor(Qt::black), 60);
    // ... and the image is untouched beyond it.
    for (const QPoint p : {QPoint(1150, 2), QPoint(1300, 200), QPoint(1598, 360), QPoint(800, 600)})
        QCOMPARE(image.pixel(p), base.pixel(p));
}

// The triangle is spanned by the points where the red-green side meets the top and the right edge
// of the window. If either point is missing there is no triangle to fill, and the image has to
// stay as it was.
void TestCCTImageCreator::rectangleMissedByTheRedGreenSideGetsNoCutOff_data()
{
    QTest::addColumn<QRectF>("xyRect");
    QTest::newRow("missed on both edges") << QRectF(0.1, 0.3, 0.1, -0.2);
    // The negative height makes y run downwards: this window covers x 0.2 to 0.7 and y 0.5 down to
    // 0.1.
    QTest::newRow("top crossed, right edge missed") << QRectF(0.2, 0.5, 0.5, -0.4);
    QTest::newRow("right crossed, top edge missed") << QRectF(0.3, 0.3, 0.2, -0.2);
}

void TestCCTImageCreator::rectangleMissedByTheRedGreenSideGetsNoCutOff()
{
    QFETCH(QRectF, xyRect);
    QImage image(200, 150, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    const QImage before = image;
    CCTImageCreator::drawGamutBorders(&image, xyRect);
    QCOMPARE(image, before);

    // The window of the picker itself is cut.
    CCTImageCreator::drawGamutBorders(&image, screen()->getxyRect());
    // In a 200 x 150 image the corner shrinks to about (146, 0), (200, 43), and at x = 190 the
    // line is near row 35, so (190, 10) is well inside.
    QVERIFY(isWhite(image.pixelColor(190, 10)));
}

void TestCCTImageCreator::isoLinesReachTheirTintFraction_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<double>("fraction");
    // The fractions are spelled out instead of being read from the table row, so a wrong fraction
    // in the table fails the test.
    for (int cct : {3000, 3500, 4500, 5000, 5700})
        QTest::addRow("%d K, a quarter of the range", cct) << cct << 0.25;
    for (int cct : {2000, 2700, 4000, 6500, 10000})
        QTest::addRow("%d K, the whole range", cct) << cct << 1.0;
}

void TestCCTImageCreator::isoLinesReachTheirTintFraction()
{
    QFETCH(int, cct);
    QFETCH(double, fraction);
    const CCTImageCreator creator;
    QImage image(screen()->getImage()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&image);
        CCTImageCreator().drawIsoLine(painter, &image, rowOf(cct));
    }
    const int maxTint = screen()->getMaxValidTintForCCT(cct);
    // The casts below cut towards zero, so a probe falls on the line and not past its end: 32767 *
    // 0.25 = 8191.75 becomes 8191.
    const int minTint = ColorScreenRepresentation::getMinTint();
    // Black at both ends and on the curve.
    for (int tint : {int(minTint * fraction), 0, int(maxTint * fraction)})
        LP_COMPARE_COLOUR(image.pixelColor(creator.getPointFromCCTAndTint(cct, tint, &image)), QColor(Qt::black), 40);
    // A line a quarter long stops well short of half the tint range.
    if (fraction < 1.0) {
        // Half the range is twice as far out as the expected end, so a line drawn at full length
        // would blacken this point.
        QVERIFY(isWhite(image.pixelColor(creator.getPointFromCCTAndTint(cct, maxTint / 2, &image))));
        QVERIFY(isWhite(image.pixelColor(creator.getPointFromCCTAndTint(cct, minTint / 2, &image))));
    }
}

void TestCCTImageCreator::labelsHangBelowOrStandAbove_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<bool>("below");
    QTest::addColumn<int>("shiftX"); // from centred on the line's end
    QTest::addColumn<int>("shiftY"); // from the standard place, downwards
    QTest::addColumn<QString>("text");

    QTest::newRow("2000 K hangs below") << 2000 << true << 0 << 5 << "2000 K";
    // The validator test lists a dy of -35 for 2700 K and 5 for 2000 K, while the shifts here are
    // 35 and 5, both downwards. For a label above its line the sign is turned round.
    QTest::newRow("2700 K moved left and down") << 2700 << false << -95 << 35 << "2700 K";
    QTest::newRow("3000 K above") << 3000 << false << 0 << 0 << "3000 K";
    QTest::newRow("3500 K hangs below") << 3500 << true << 0 << 5 << "3500 K";
    QTest::newRow("4000 K above") << 4000 << false << 0 << 0 << "4000 K";
    QTest::newRow("4500 K above") << 4500 << false << 0 << 0 << "4500 K";
    QTest::newRow("5000 K hangs below") << 5000 << true << 20 << 5 << "5000 K";
    QTest::newRow("5700 K above") << 5700 << false << -10 << 0 << "5700 K";
    QTest::newRow("6500 K above") << 6500 << false << 0 << 0 << "6500 K";
    // Formatting by locale could put a group separator into this number.
    QTest::newRow("10000 K, no separator") << 10000 << false << 0 << 0 << "10000 K";
}

void TestCCTImageCreator::labelsHangBelowOrStandAbove()
{
    QFETCH(int, cct);
    QFETCH(bool, below);
    QFETCH(int, shiftX);
    QFETCH(int, shiftY);
    QFETCH(QString, text);

    const CCTImageCreator::IsoLineAttributes row = rowOf(cct);
    QImage* base = screen()->getImage();
    RecordingPaintDevice device(base->size());
    {
        QPainter painter(&device);
        CCTImageCreator().drawIsoLineLabel(painter, base, row);
    }
    QCOMPARE(device.texts.size(), 1);
    const RecordingPaintDevice::Text& label = device.texts.first();
    QCOMPARE(label.text, text);
    QCOMPARE(label.color, QColor(Qt::black));
    QCOMPARE(label.font.pointSize(), 42);
    QCOMPARE(label.font.weight(), QFont::Light);
    QVERIFY(!label.font.italic());

    // Widths and heights come from the font the system gives for the family.
    const QFontMetrics metrics(label.font, &device);
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const CCTImageCreator creator;
    // A label that hangs below belongs to the end at the smallest tint, one that stands above to
    // the end at the largest valid tint, both scaled by the row's fraction.
    const int endTint = below ? int(ColorScreenRepresentation::getMinTint() * row.tintFraction)
                              : int(screen()->getMaxValidTintForCCT(cct) * row.tintFraction);
    const QPoint end = creator.getPointFromCCTAndTint(cct, endTint, base);
    // The baseline is a full text height under the line's end or half a height over it. For 2700 K
    // that gives y = end.y() - h / 2 + 35, which may fall under the end depending on the font, so
    // the last check skips shifted labels.
    const int standardY = below ? end.y() + h : end.y() - h / 2;
    QCOMPARE(label.baseline, QPointF(end.x() - w / 2 + shiftX, standardY + shiftY));
    // Below means the whole text lies under the line's end, above means over it.
    if (below)
        QVERIFY(label.baseline.y() - metrics.ascent() > end.y());
    else if (shiftY == 0)
        QVERIFY(label.baseline.y() < end.y());
}

void TestCCTImageCreator::blackBodyCurvePassesEveryTemperature()
{
    const CCTImageCreator creator;
    QImage image(screen()->getImage()->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    creator.drawBlackBodyCurve(&image);
    // Steps of 730 K stop at 9300 K, since the next would be 10030 K; the upper end is therefore
    // checked separately.
    for (int cct = 2000; cct <= 10000; cct += 730)
        LP_COMPARE_COLOUR(image.pixelColor(creator.getPointFromCCT(cct, &image)), QColor(Qt::black), 30);
    LP_COMPARE_COLOUR(image.pixelColor(creator.getPointFromCCT(10000, &image)), QColor(Qt::black), 30);
    // Not beyond its ends.
    QVERIFY(isWhite(image.pixelColor(creator.getPointFromCCT(11000, &image))));
}

LP_TEST_MAIN(TestCCTImageCreator)
#include "tst_cctimagecreator.moc"
