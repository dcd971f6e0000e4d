/*
 * Checks how colours are turned into the colours shown on screen. Whites near the valid xy area
 * take hue and saturation from a prepared picture and brightness from their own luminance, while
 * other kinds get the plain conversion. The test slots share one process-wide instance and its
 * colour cache, so cache tests measure growth and not absolute size. Qt Test runs initTestCase()
 * first, and it has to, because it observes the moment before that instance exists. Expected
 * values come from the pictures, the gamut function or the plain conversion.
 */
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/gamutimage.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/cctutils.h"
#include "zqcolor/zqcolorlibrary.h"

#include <cmath>

using ZqColorPickerLib::ColorScreenRepresentation;
using ZqColorPickerLib::GamutImage;
using ZqColorPickerLib::ZqColorPickerUtils;


namespace {
// Builds an n-channel RGBW colour that still counts as a chromaticity. The FromXy render type is
// what separates it from the "n-channel from rgb" row in convertedKinds_data(), which is plainly
// converted.
ZqColor fromXy(const ZqColor& yxy)
{
    ZqColor c = yxy.convertTo(ZqColor::NChannel, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW, 0);
    c.setNChannelRenderType(ZqColor::FromXy);
    return c;
}

// Measures in Duv, not in xy, how far a point lies from its closest point in the valid area. The
// tests compare the result with 0.001, the margin within which a white is still looked up in the
// picture.
double uvDistanceToArea(const ColorScreenRepresentation* r, double x, double y)
{
    const QPointF c = r->validator().getClosestxyPointInValidxyArea(QPointF(x, y));
    return CCTUtils::getDuvFromxy(x, y, c.x(), c.y());
}
} // namespace

class TestColorScreenRepresentation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void picturesAndGradient();
    void curveColourColumns_data();
    void curveColourColumns();
    void convertedKinds_data();
    void convertedKinds();
    void whiteOnTheCurveKeepsItsBrightness();
    void whitesOutsideTheMarginAreConverted();
    void tintAboveTheLargestValidTintUsesThatTintsPixel();
    void blackNChannelWhiteIsBlack();
    void nChannelWhiteFollowsTheYxyRule();
    void kindGivenByTheCaller();
    void cacheKeysMatchValueStrings_data();
    void cacheKeysMatchValueStrings();
    void cacheIsBoundedAndResultsStay();
    void gamutResourceHoldsTheGamutColours();
    void swatchDefaultsAndClosestValidColour();
    void referencesResolveThroughTheLibrary();

private:
    // Borrowed from instance() in initTestCase() and not deleted here. The other slots use it
    // without a null check.
    ColorScreenRepresentation* r = nullptr;
};

// The order of these steps matters: the red colour is converted first, and exists() must still be
// false afterwards. Calling instance() any earlier would make that check fail.
void TestColorScreenRepresentation::initTestCase()
{
    // A frame of plain colours does not build the pictures.
    QCOMPARE(ZqColorPickerUtils::getScreenRepresentationColor(ZqColor(Qt::red)), QColor(Qt::red));
    QVERIFY(!ColorScreenRepresentation::exists());
    r = ColorScreenRepresentation::instance();
    QVERIFY(ColorScreenRepresentation::exists());
    QCOMPARE(ColorScreenRepresentation::instance(), r);
}

void TestColorScreenRepresentation::picturesAndGradient()
{
    // The elements of a braced list in a range-for must share one type, hence the cast on the
    // first picture.
    for (const QImage* image : {static_cast<const QImage*>(r->getImage()), r->getBackgroundImage()}) {
        QCOMPARE(image->size(), QSize(1600, 1206));
        QCOMPARE(image->format(), QImage::Format_ARGB32_Premultiplied);
    }
    QCOMPARE(r->getBBCGradientImage()->size(), QSize(1600, 10));
    const QGradientStops stops = r->getBBCGradient().stops();
    QCOMPARE(stops.size(), 4);
    // The stops lie on a linear scale from 10000 K at 0 to 2000 K at 1. So 0.75 is 4000 K, as
    // (10000 - 4000) / 8000, and 0.9125 is 2700 K, as 7300 / 8000.
    const QList<double> positions{0.0, 0.75, 0.9125, 1.0};
    const QList<QColor> colours{QColor(204, 229, 255), QColor(255, 255, 255), QColor(255, 229, 202),
                                QColor(255, 175, 102)};
    for (int i = 0; i < 4; ++i) {
        // qFuzzyCompare() is relative, so the first stop passes only if it is exactly 0.
        QVERIFY(qFuzzyCompare(stops.at(i).first, positions.at(i)));
        QCOMPARE(stops.at(i).second, colours.at(i));
    }
    QCOMPARE(r->getBBCGradient().coordinateMode(), QGradient::StretchToDeviceMode);

    // The gamut shows around the white region, the white region near the curve.
    const QColor corner = r->getImage()->pixelColor(5, 5);
    QVERIFY(corner.saturationF() > 0.5);
    const QColor onCurve = r->getColorForCCTTint(5000, 0);
    QVERIFY2(onCurve.saturationF() < 0.15, qPrintable(onCurve.name()));
}

// The gradient picture is 1600 pixels wide and runs from 10000 K down to 2000 K, so 4000 K falls
// on column 0.75 * 1600 = 1200. Columns are held between 2 and 1598, which also catches
// temperatures outside the range.
void TestColorScreenRepresentation::curveColourColumns_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<int>("column");
    QTest::newRow("10000 K") << 10000 << 2;
    QTest::newRow("above 10000 K") << 12000 << 2;
    QTest::newRow("2000 K") << 2000 << 1598;
    QTest::newRow("below 2000 K") << 1000 << 1598;
    QTest::newRow("4000 K") << 4000 << 1200;
    // Inside the range but still clamped: 5 / 8000 * 1600 gives column 1, which is raised to 2.
    QTest::newRow("9995 K") << 9995 << 2;
}

void TestColorScreenRepresentation::curveColourColumns()
{
    QFETCH(int, cct);
    QFETCH(int, column);
    QCOMPARE(r->getMinCCTGradientColor(cct), r->getBBCGradientImage()->pixelColor(column, 5));
}

// Colours whose kind sends them to the plain conversion. The white and grey rows show that the
// kind decides this, not how neutral the colour looks.
void TestColorScreenRepresentation::convertedKinds_data()
{
    QTest::addColumn<ZqColor>("colour");
    QTest::newRow("rgb") << ZqColor::fromRgb8(12, 200, 99, 128);
    QTest::newRow("rgb white") << ZqColor(Qt::white);
    QTest::newRow("hsv") << ZqColor::fromHsv8(30, 40, 250);
    QTest::newRow("hsv grey") << ZqColor::fromHsv8(-1, 0, 128);
    ZqColor nRgb = ZqColor::fromRgb8(255, 240, 200).convertTo(ZqColor::NChannel, ColorUtils::RGBW,
                                                               ColorUtils::GENERIC_RGBW, 0);
    nRgb.setNChannelRenderType(ZqColor::FromRgb);
    QTest::newRow("n-channel from rgb") << nRgb;
    QTest::newRow("invalid") << ZqColor();
}

// Asks the instance and the utility function in turn, as both entry points must agree with
// getQColor(true).
void TestColorScreenRepresentation::convertedKinds()
{
    QFETCH(ZqColor, colour);
    QCOMPARE(r->getScreenRepresentationColor(colour), colour.getQColor(true));
    QCOMPARE(ZqColorPickerUtils::getScreenRepresentationColor(colour), colour.getQColor(true));
}

// Luminance sets the HSV value alone: Y = 0.5 and Y = 1.0 must share hue and saturation with the
// same background pixel and differ in brightness.
void TestColorScreenRepresentation::whiteOnTheCurveKeepsItsBrightness()
{
    const QColor half = r->getScreenRepresentationColor(yxyWhite(2700, 0, 0.5));
    const QColor full = r->getScreenRepresentationColor(yxyWhite(2700, 0, 1.0));
    // The pixel is found independently of the code under test, by mapping 2700 K and tint 0 from
    // the xy rectangle to the picture's rectangle.
    const QColor picture = r->getBackgroundImage()->pixelColor(
        CCTImageUtils::getPointFromCCTAndTint(2700, 0, r->getxyRect(), r->getBackgroundImage()->rect()));
    // Values are kept in 16 bits.
    QVERIFY(std::fabs(half.valueF() - 0.5) < 1e-4);
    QCOMPARE(full.valueF(), 1.0f);
    QCOMPARE(half.hsvHueF(), full.hsvHueF());
    QCOMPARE(half.hsvSaturationF(), full.hsvSaturationF());
    QCOMPARE(half.hsvHueF(), picture.hsvHueF());
    QCOMPARE(half.hsvSaturationF(), picture.hsvSaturationF());
    // A warm white, not the dark orange the plain conversion gives.
    QVERIFY(half.hsvSaturationF() < 0.4f);
    QVERIFY(yxyWhite(2700, 0, 0.5).getQColor(true).hsvSaturationF() > 0.8f);
    // Alpha comes from the colour.
    QCOMPARE(r->getScreenRepresentationColor(yxyWhite(2700, 0, 1.0, 0.5)).alpha(), 128);
}

void TestColorScreenRepresentation::whitesOutsideTheMarginAreConverted()
{
    // A saturated green, and a purple just 0.001 below the smallest tint.
    ZqColor green(0.3, 0.6);
    QCOMPARE(r->getScreenRepresentationColor(green), green.getQColor(true));

    // Walks down in steps of 50 and stops at the first tint that is 0.001 or more away from the
    // valid area. The previous step, tint + 50, is therefore still within the margin and serves as
    // the inside case below.
    int tint = -32767;
    double x = 0, y = 0;
    do {
        tint -= 50;
        CCTUtils::getxyFromCCTAndTint(5000, tint, x, y);
    } while (uvDistanceToArea(r, x, y) < 0.001);
    const ZqColor outside = yxyWhite(5000, tint, 0.8);
    QCOMPARE(r->getScreenRepresentationColor(outside), outside.getQColor(true));
    const ZqColor inside = yxyWhite(5000, tint + 50, 0.8);
    // Differing from the plain conversion shows that the picture was used, without fixing the
    // exact pixel.
    QVERIFY(r->getScreenRepresentationColor(inside) != inside.getQColor(true));
}

// Between the largest valid tint and the edge of the margin the picture has no pixel of its own to
// offer. Such a white borrows the pixel of the largest valid tint at its colour temperature.
void TestColorScreenRepresentation::tintAboveTheLargestValidTintUsesThatTintsPixel()
{
    const int maxTint = r->getMaxValidTintForCCT(2500);
    // Leaves room above the limit for the search that follows.
    QVERIFY(maxTint < 30000);
    // The farthest tint still inside the margin.
    int tint = maxTint;
    double x = 0, y = 0;
    // Looks one step ahead, so on leaving the loop tint is the last value measured below 0.001.
    for (;;) {
        CCTUtils::getxyFromCCTAndTint(2500, tint + 50, x, y);
        if (uvDistanceToArea(r, x, y) >= 0.001)
            break;
        tint += 50;
    }
    // At least one step must have been taken, or the colour would not lie above the limit and the
    // test would prove nothing.
    QVERIFY(tint > maxTint);
    const ZqColor colour = yxyWhite(2500, tint, 1.0);
    int cct = 0, readTint = 0;
    // Temperature and tint are read back from the chromaticity because they need not return as
    // exactly 2500 K and the tint put in. The expected pixel is built from the values read back.
    QVERIFY(CCTUtils::getCCTAndTintFromxy(colour.getx(), colour.gety(), cct, readTint));
    QVERIFY(readTint > r->getMaxValidTintForCCT(cct));
    const QColor expected = r->getColorForCCTTint(cct, r->getMaxValidTintForCCT(cct));
    const QColor shown = r->getScreenRepresentationColor(colour);
    QCOMPARE(shown.hsvHueF(), expected.hsvHueF());
    QCOMPARE(shown.hsvSaturationF(), expected.hsvSaturationF());
    QCOMPARE(shown.valueF(), 1.0f);
}

// With every channel at zero there is no light to derive a chromaticity from. Such a colour must
// still count as inside the area and come out as opaque black.
void TestColorScreenRepresentation::blackNChannelWhiteIsBlack()
{
    ZqColor black = ZqColor::fromNChannelF({1.0, 0.0, 0.0, 0.0, 0.0}, ColorUtils::RGBW, ColorUtils::GENERIC_RGBW,
                                           true);
    black.setNChannelRenderType(ZqColor::FromXy);
    QVERIFY(r->isNChannelColorWithinValidxyArea(black));
    const QColor shown = r->getScreenRepresentationColor(black);
    QCOMPARE(shown.value(), 0);
    QCOMPARE(shown.alpha(), 255);
}

// Inside the valid area an n-channel white must show the same colour as its Yxy equivalent.
// Outside it, as with the green, it falls back to the plain conversion.
void TestColorScreenRepresentation::nChannelWhiteFollowsTheYxyRule()
{
    const ZqColor warm = fromXy(yxyWhite(3000, 0, 0.6));
    QVERIFY(r->isNChannelColorWithinValidxyArea(warm));
    const ZqColor asYxy = warm.toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1);
    const QColor shown = r->getScreenRepresentationColor(warm);
    QCOMPARE(shown, r->getScreenRepresentationColor(asYxy, ZqColor::Yxy));
    QVERIFY(shown != warm.getQColor(true));

    const ZqColor green = fromXy(ZqColor(0.3, 0.6));
    QVERIFY(!r->isNChannelColorWithinValidxyArea(green));
    QCOMPARE(r->getScreenRepresentationColor(green), green.getQColor(true));
}

// The second argument overrides the colour's own kind, in both directions.
void TestColorScreenRepresentation::kindGivenByTheCaller()
{
    // An RGB colour treated as a chromaticity may be looked up as a white.
    const ZqColor rgbWhite = ZqColor::fromRgb8(255, 250, 240);
    QCOMPARE(r->getScreenRepresentationColor(rgbWhite, ZqColor::Rgb), rgbWhite.getQColor(true));
    const QColor asWhite = r->getScreenRepresentationColor(rgbWhite, ZqColor::Yxy);
    QCOMPARE(asWhite, ZqColorPickerUtils::getScreenRepresentationColor(rgbWhite, ZqColor::Yxy));
    // Confirms that this RGB colour's chromaticity lies within the margin, which a lookup as a
    // white requires.
    QVERIFY(uvDistanceToArea(r, rgbWhite.getx(), rgbWhite.gety()) < 0.001);
    // A Yxy white treated as RGB is plainly converted.
    const ZqColor yxy = yxyWhite(2700, 0, 0.5);
    QCOMPARE(r->getScreenRepresentationColor(yxy, ZqColor::Rgb), yxy.getQColor(true));
}

// Pairs of luminances for the cache test. The rows do not say whether a pair shares an entry; the
// test works that out from the value strings, which carry six decimals.
void TestColorScreenRepresentation::cacheKeysMatchValueStrings_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    // Luminances whose value strings are equal or differ in the last digit.
    QTest::newRow("equal") << 0.41 << 0.41;
    QTest::newRow("below the sixth decimal") << 0.42 << 0.42 + 1e-9;
    QTest::newRow("sixth decimal differs") << 0.43 << 0.430001;
    // Exact halves of a millionth round away from zero.
    QTest::newRow("tie rounds up") << 0.0078125 << 0.007813;
    // 0.0234375 is 23437.5 millionths and rounds to 0.023438, so the pair needs two entries.
    QTest::newRow("tie does not round down") << 0.0234375 << 0.023437;
    QTest::newRow("just above a tie") << 0.0390625 << std::nextafter(0.0390625, 1.0);
    // The first value rounds up to 0.054688 while its lower neighbour rounds down to 0.054687, so
    // one step of a double separates the keys.
    QTest::newRow("just below a tie") << 0.0546875 << std::nextafter(0.0546875, 0.0);
    QTest::newRow("near a half millionth") << 0.4400005 << 0.440001;
    QTest::newRow("near a half millionth, below") << 0.4500005 << 0.45;
    // 4e-7 is less than half a millionth, so both values read as zero and share an entry.
    QTest::newRow("zero and a hair") << 0.0 << 4e-7;
    QTest::newRow("one and just below") << 1.0 << 0.9999996;
    // Halfway between two millionths, as near as doubles get, and their neighbours.
    for (int k : {123456, 333333, 612345, 987654}) {
        // For k = 123456 this is 0.1234565, which a double cannot hold exactly. The stored value
        // falls slightly to one side, and that side decides the rounding.
        const double half = (k + 0.5) / 1e6;
        QTest::addRow("half past %d, above", k) << half << std::nextafter(half, 1.0);
        QTest::addRow("half past %d, below", k) << std::nextafter(half, 0.0) << k / 1e6;
        QTest::addRow("half past %d, next", k) << std::nextafter(std::nextafter(half, 1.0), 1.0) << (k + 1) / 1e6;
    }
}

// Two colours must share a cache entry exactly when their names are equal. A key that is too
// coarse would add one entry where two are due, and one that is too fine would add two for equal
// names.
void TestColorScreenRepresentation::cacheKeysMatchValueStrings()
{
    QFETCH(double, a);
    QFETCH(double, b);
    // A chromaticity of its own per row keeps rows from meeting each other's entries.
    static int row = 0;
    // The static counter survives from row to row because Qt Test calls this slot once per row.
    // Tints run 1000, 1020, 1040 and so on.
    const int tint = 1000 + 20 * row++;
    const ZqColor ca = yxyWhite(4000, tint, a);
    const ZqColor cb = yxyWhite(4000, tint, b);
    const bool sameText = ca.aName() == cb.aName();
    // Earlier tests have already left entries behind, so just the growth from here is compared.
    const int before = r->colorCacheSize();
    const QColor first = r->getScreenRepresentationColor(ca);
    r->getScreenRepresentationColor(cb);
    QCOMPARE(r->colorCacheSize() - before, sameText ? 1 : 2);
    // Served from the cache, with the same answer.
    QCOMPARE(r->getScreenRepresentationColor(ca), first);
    QCOMPARE(r->colorCacheSize() - before, sameText ? 1 : 2);
}

// Overfills the cache by ten frames. It must reach its limit exactly, then shrink, and a colour
// looked up before the fade must give the same answer afterwards, even if its entry has gone.
void TestColorScreenRepresentation::cacheIsBoundedAndResultsStay()
{
    const ZqColor probe = yxyWhite(3300, 2000, 0.77);
    const QColor expected = r->getScreenRepresentationColor(probe);
    // A long fade: a new luminance every frame.
    const int frames = ColorScreenRepresentation::MAX_COLOR_CACHE_SIZE + 10;
    int largest = 0;
    for (int i = 0; i < frames; ++i) {
        r->getScreenRepresentationColor(yxyWhite(6000, 0, i / double(frames)));
        largest = qMax(largest, r->colorCacheSize());
    }
    QCOMPARE(largest, ColorScreenRepresentation::MAX_COLOR_CACHE_SIZE);
    // If a full cache is emptied at once, what remains is the number of earlier entries plus the
    // ten extra frames: 50 earlier entries would leave about 60.
    QVERIFY(r->colorCacheSize() < 100);
    QCOMPARE(r->getScreenRepresentationColor(probe), expected);
}

void TestColorScreenRepresentation::gamutResourceHoldsTheGamutColours()
{
    const QImage gamut(":/RGBGamut.png");
    QCOMPARE(gamut.size(), QSize(2400, 2600));
    int blackPlaces = 0;
    // Strides of 97 and 89 sample 27 rows by 27 columns, 729 pixels, instead of over six million.
    for (int row = 0; row < 2600; row += 97) {
        for (int column = 0; column < 2400; column += 89) {
            double x = 0, y = 0;
            CCTImageUtils::getxyFromPoint(x, y, GamutImage::gamutRect(), QPoint(column, row), gamut.rect());
            QColor expected = GamutImage::getGamutColor(x, y);
            // The resource stores white wherever the gamut function returns black, so the
            // expectation is swapped before comparing.
            if (expected == QColor(Qt::black)) {
                expected = Qt::white;
                ++blackPlaces;
            }
            QCOMPARE(gamut.pixelColor(column, row), expected);
        }
    }
    // Along the bottom row y is nearly zero.
    double x = 0, y = 0;
    // The sampling above ends at row 2522, so the last row needs a check of its own.
    CCTImageUtils::getxyFromPoint(x, y, GamutImage::gamutRect(), QPoint(1200, 2599), gamut.rect());
    QColor bottom = GamutImage::getGamutColor(x, y);
    QCOMPARE(gamut.pixelColor(1200, 2599), bottom == QColor(Qt::black) ? QColor(Qt::white) : bottom);
    Q_UNUSED(blackPlaces);
}

void TestColorScreenRepresentation::swatchDefaultsAndClosestValidColour()
{
    QCOMPARE(ColorScreenRepresentation::getDefaultRGBSwatchColor(), ZqColor(Qt::white));
    const ZqColor xy = ColorScreenRepresentation::getDefaultxySwatchColor();
    double x = 0, y = 0;
    CCTUtils::getxyFromCCT(4000, x, y);
    QCOMPARE(xy.spec(), ZqColor::Yxy);
    QCOMPARE(xy.getY(), 1.0);
    QCOMPARE(xy.getx(), x);
    QCOMPARE(xy.gety(), y);

    ZqColor green;
    // The arguments are Y, x, y and alpha. Y and alpha must survive the move into the valid area,
    // while the profile changes from GENERIC_RGBW to GENERIC_RGB.
    green.setYxyF(0.4, 0.3, 0.6, 0.5, ColorUtils::GENERIC_RGBW);
    const ZqColor closest = r->getClosestValidxyColor(green);
    QCOMPARE(closest.getY(), 0.4);
    QCOMPARE(closest.alphaF(), green.alphaF());
    QCOMPARE(closest.getHuelockProfileID(), ColorUtils::GENERIC_RGB);
    QVERIFY(r->validator().validxyArea().contains(QPointF(closest.getx(), closest.gety())));
    // Inside, a colour keeps its chromaticity.
    QCOMPARE(r->getClosestValidxyColor(xy).getx(), x);
}

// A string may be the uid of a library colour or the colour's own value name. Both must lead to
// the same screen colour as the colour object itself.
void TestColorScreenRepresentation::referencesResolveThroughTheLibrary()
{
    const ZqColor warm = yxyWhite(2700, 0, 0.5);
    const QString uid = ZqColorLibrary::Instance()->createColor(warm, QString(), ZqColorLibrary::kProjectSwatches,
                                                                QString(), QString());
    QCOMPARE(ZqColorPickerUtils::getScreenRepresentationColor(uid), r->getScreenRepresentationColor(warm));
    QCOMPARE(ZqColorPickerUtils::getScreenRepresentationColor(warm.aName()), r->getScreenRepresentationColor(warm));
}

LP_TEST_MAIN(TestColorScreenRepresentation)
#include "tst_colorscreenrepresentation.moc"
