/*
 * Checks, pixel by pixel, the small colour swatches that ColorThumbnail paints and the table cells
 * that ZqColorPickerTranslator builds from a library uid. The swatch tests render into an image
 * through one helper and compare rectangles or single probe pixels with the expected outline, fill
 * and marker colours. Slots with a _data partner run once per row of that table. The later tests
 * also go through the ZqColorLibrary singleton, so a colour or a generator set there outlives the
 * slot that set it unless it is taken back.
 */
#include "support/pickerwindow.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colorthumbnail.h"
#include "zqcolorpicker/zqcolorpickertranslator.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionViewItem>

using ZqColorPickerLib::ColorThumbnail;
using ZqColorPickerLib::ZqColorPickerTranslator;
using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
const QColor kOutline(Qt::darkGray);
const QColor kDarkBars(96, 96, 96);

// The pixmap starts out black, so a pixel the thumbnail leaves unpainted shows up as black instead
// of the outline or fill a test expects. The last argument selects the markers; 0 asks for none.
QImage swatch(const ZqColor& colour, int size, int indicators)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::black);
    ColorThumbnail::drawColorThumbnailOnPixmap(pixmap, colour, size, indicators);
    return pixmap.toImage();
}

ZqColor warmWhite()
{
    return yxyWhite(2700, 0, 0.6);
}

double luminance(const ZqColor& c)
{
    return c.toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1).getY();
}

// Every pixel of the image in the rectangle has the colour.
bool filled(const QImage& image, const QRect& rect, const QColor& colour)
{
    // Both loops include their upper bound because QRect::bottom() and right() name the last row
    // and column inside the rectangle: QRect(1, 1, 9, 9) covers 1 to 9. An empty rectangle passes
    // without a pixel being read.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.pixelColor(x, y) != colour)
                return false;
    return true;
}
} // namespace

// Qt Test pairs a slot with the one of the same name plus _data, so the two must be renamed
// together. The column names given to addColumn must also match the variable names in QFETCH.
class TestColorThumbnail : public QObject
{
    Q_OBJECT
private slots:
    void transparentSwatchShowsTheCheckerboard();
    void dragSizedSwatchIsABorderAroundTheColour();
    void whiteMarkerTriangle();
    void nChannelBars();
    void nChannelMarkerColour_data();
    void nChannelMarkerColour();
    void iconsCarryTheMarkersOfTheirKind_data();
    void iconsCarryTheMarkersOfTheirKind();
    void iconIsTheLibraryThumbnailGenerator();
    void translatorCellOfAnUnknownUid();
    void translatorPaintsTheScreenColourAndTheName();
    void translatorLeavesEditValuesAlone_data();
    void translatorLeavesEditValuesAlone();
};

void TestColorThumbnail::transparentSwatchShowsTheCheckerboard()
{
    // Alpha 0 keeps the red out of the result, so only the checkerboard is left. Inside the
    // one-pixel border of a 20-pixel swatch 18 pixels remain, which split into two quarters of 9:
    // columns 1 to 9 and 10 to 18.
    const QImage image = swatch(ZqColor::fromRgb8(200, 10, 10, 0), 20, 0);
    // The border on the outermost pixels.
    QVERIFY(filled(image, QRect(0, 0, 20, 1), kOutline));
    QVERIFY(filled(image, QRect(0, 19, 20, 1), kOutline));
    QVERIFY(filled(image, QRect(0, 0, 1, 20), kOutline));
    QVERIFY(filled(image, QRect(19, 0, 1, 20), kOutline));
    // White top-left and bottom-right quarters, grey top-right and bottom-left.
    QVERIFY(filled(image, QRect(1, 1, 9, 9), QColor(Qt::white)));
    QVERIFY(filled(image, QRect(10, 1, 9, 9), QColor(Qt::lightGray)));
    QVERIFY(filled(image, QRect(1, 10, 9, 9), QColor(Qt::lightGray)));
    QVERIFY(filled(image, QRect(10, 10, 9, 9), QColor(Qt::white)));

    // A translucent colour shows the checkerboard through.
    const QImage half = swatch(ZqColor::fromRgb8(0, 0, 255, 128), 20, 0);
    // Both probes have the same blue on top, but (5, 5) lies in a white quarter and (15, 5) in a
    // grey one, so they differ only if the background shows through. White and the colour both
    // have blue 255, so the first probe stays far above 200.
    QVERIFY(half.pixelColor(5, 5) != half.pixelColor(15, 5));
    QVERIFY(half.pixelColor(5, 5).blue() > 200);
}

void TestColorThumbnail::dragSizedSwatchIsABorderAroundTheColour()
{
    const QColor colour(30, 160, 90);
    const QImage image = swatch(ZqColor(colour), 22, 0);
    QCOMPARE(image.size(), QSize(22, 22));
    // A 22-pixel swatch minus one border pixel on each side leaves exactly 20 by 20 pixels of pure
    // colour, from 1 to 20.
    QVERIFY(filled(image, QRect(1, 1, 20, 20), colour));
    for (int i = 0; i < 22; ++i) {
        QCOMPARE(image.pixelColor(i, 0), kOutline);
        QCOMPARE(image.pixelColor(i, 21), kOutline);
        QCOMPARE(image.pixelColor(0, i), kOutline);
        QCOMPARE(image.pixelColor(21, i), kOutline);
    }
}

void TestColorThumbnail::whiteMarkerTriangle()
{
    QPixmap pixmap(30, 30);
    pixmap.fill(Qt::black);
    {
        // The inner block destroys the painter, which ends painting before the pixmap is converted
        // to an image.
        QPainter painter(&pixmap);
        ColorThumbnail::drawColorThumbnailWhiteIndicator(painter, 12, 30, 2);
    }
    const QImage image = pixmap.toImage();
    // The triangle (16, 2), (27, 2), (27, 13): outlined along its edges, white inside.
    QVERIFY(filled(image, QRect(16, 2, 12, 1), kOutline));
    QVERIFY(filled(image, QRect(27, 2, 1, 11), kOutline));
    // The diagonal runs one pixel right for each pixel down. The loop covers (17, 3) to (26, 12);
    // its start (16, 2) already belongs to the top edge checked above.
    for (int i = 1; i < 11; ++i)
        QCOMPARE(image.pixelColor(16 + i, 2 + i), kOutline);
    // In row 3 the diagonal takes x = 17 and the right edge x = 27, which leaves the nine white
    // pixels 18 to 26. In row 11 the diagonal has reached x = 25, so 26 is the only white pixel
    // left.
    QVERIFY(filled(image, QRect(18, 3, 9, 1), QColor(Qt::white)));
    QCOMPARE(image.pixelColor(26, 11), QColor(Qt::white));
    // Nothing drawn outside it (the raster leaves out the last row's corner pixel).
    QRect painted;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if (image.pixelColor(x, y) != QColor(Qt::black)) {
                painted |= QRect(x, y, 1, 1);
                // A pixel is on or right of the diagonal when its distance below row 2 is no more
                // than its distance right of column 16. For example (20, 6) gives 4 <= 4 and
                // passes, while (19, 6) gives 4 <= 3 and fails.
                QVERIFY2(y - 2 <= x - 16, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            }
    QCOMPARE(painted.topLeft(), QPoint(16, 2));
    QCOMPARE(painted.right(), 27);
    // Either last row is accepted, since it depends on the rasteriser whether the corner pixel at
    // (27, 13) is filled.
    QVERIFY(painted.bottom() == 12 || painted.bottom() == 13);
}

void TestColorThumbnail::nChannelBars()
{
    const ZqColor dark = ZqColor::fromRgb8(0, 0, 90);
    // States the premise first: the white bars expected below belong to a dark fill, so a change
    // in how luminance is computed fails here and not in a pixel check.
    QVERIFY(luminance(dark) < 0.7);
    const QImage image = swatch(dark, 13, ColorThumbnail::NChannelIndicator);
    // Two one-pixel bars, four pixels tall, two columns apart, near the bottom-right corner.
    QVERIFY(filled(image, QRect(10, 7, 1, 4), QColor(Qt::white)));
    QVERIFY(filled(image, QRect(8, 7, 1, 4), QColor(Qt::white)));
    // The column between the bars must keep the fill, otherwise the two bars would merge into one
    // block. Rows 6 and 11 prove that the bars cover just rows 7 to 10.
    QVERIFY(filled(image, QRect(9, 7, 1, 4), QColor(0, 0, 90)));
    QCOMPARE(image.pixelColor(10, 6), QColor(0, 0, 90));
    QCOMPARE(image.pixelColor(10, 11), QColor(0, 0, 90));
    // This pixel lies where the white marker triangle would be painted, so it shows that asking
    // for bars alone draws no triangle.
    QCOMPARE(image.pixelColor(11, 1), QColor(0, 0, 90));
}

// The three "light saturated" rows share saturation and value and differ only in hue, which shows
// that hue alone can switch the bars between white and dark. "dark, hue 60" lowers only the value,
// from 255 to 120, and turns the dark bars of that hue white.
void TestColorThumbnail::nChannelMarkerColour_data()
{
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<QColor>("bars");
    QTest::newRow("pure red") << ZqColor(Qt::red) << QColor(Qt::white);
    QTest::newRow("pale pink") << ZqColor::fromRgb8(255, 200, 210) << kDarkBars;
    QTest::newRow("light saturated, hue 20") << ZqColor::fromHsv8(20, 150, 255) << QColor(Qt::white);
    QTest::newRow("light saturated, hue 60") << ZqColor::fromHsv8(60, 150, 255) << kDarkBars;
    QTest::newRow("light saturated, hue 210") << ZqColor::fromHsv8(210, 150, 255) << QColor(Qt::white);
    QTest::newRow("dark, hue 60") << ZqColor::fromHsv8(60, 150, 120) << QColor(Qt::white);
    QTest::newRow("light grey") << ZqColor::fromRgb8(220, 220, 220) << kDarkBars;
}

void TestColorThumbnail::nChannelMarkerColour()
{
    QFETCH(ZqColor, colour);
    QFETCH(QColor, bars);
    QCOMPARE(ColorThumbnail::getNChannelIndicatorColor(colour), bars);
    const QImage image = swatch(colour, 13, ColorThumbnail::NChannelIndicator);
    // Pixel (10, 9) is inside the right-hand bar, so the painted marker is tied to the colour the
    // function returns.
    QCOMPARE(image.pixelColor(10, 9), bars);
}

void TestColorThumbnail::iconsCarryTheMarkersOfTheirKind_data()
{
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<bool>("whiteMarker");
    QTest::addColumn<bool>("bars");
    QTest::newRow("rgb") << ZqColor::fromRgb8(40, 90, 200) << false << false;
    QTest::newRow("hsv") << ZqColor::fromHsv8(200, 200, 100) << false << false;
    QTest::newRow("yxy") << warmWhite() << true << false;
    QTest::newRow("n-channel from rgb") << nChannelColour(ZqColor::FromRgb) << false << true;
    // An n-channel colour made from xy counts as a white kind as well, so it carries both markers;
    // one made from RGB has the bars only.
    QTest::newRow("n-channel from xy") << nChannelColour(ZqColor::FromXy) << true << true;
}

void TestColorThumbnail::iconsCarryTheMarkersOfTheirKind()
{
    QFETCH(ZqColor, colour);
    QFETCH(bool, whiteMarker);
    QFETCH(bool, bars);
    const QImage icon = ColorThumbnail::iconFromColor(colour).toImage();
    QCOMPARE(icon.size(), QSize(13, 13));
    // Compared as 8-bit pixels.
    const QColor screen = QColor::fromRgba(ZqColorPickerUtils::getScreenRepresentationColor(colour).rgba());
    // The swatch shows the screen colour, a looked-up white for the white kinds.
    QCOMPARE(icon.pixelColor(3, 8), screen);
    QCOMPARE(icon.pixelColor(0, 0), kOutline);
    QCOMPARE(icon.pixelColor(11, 1), whiteMarker ? QColor(Qt::white) : screen);
    // The bars are chosen by the colour shown on screen, not by the stored colour, so the
    // expectation is computed from the screen colour too.
    QCOMPARE(icon.pixelColor(10, 9), bars ? ColorThumbnail::getNChannelIndicatorColor(ZqColor(screen)) : screen);
    if (whiteMarker && !bars)
        QVERIFY(screen != colour.getQColor(true));
}

void TestColorThumbnail::iconIsTheLibraryThumbnailGenerator()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    library->setThumbnailGenerator(&ColorThumbnail::iconFromColor);
    const ZqColor colour = warmWhite();
    QCOMPARE(library->generatePixmap(colour).toImage(), ColorThumbnail::iconFromColor(colour).toImage());
    // The library is a singleton, so the generator is taken out again to leave later tests with a
    // library that has none.
    library->setThumbnailGenerator(nullptr);
}

void TestColorThumbnail::translatorCellOfAnUnknownUid()
{
    const QString uid = QStringLiteral("{00000000-0000-0000-0000-00000000dead}");
    QVERIFY(!ZqColorLibrary::Instance()->containsUid(uid));
    // Without a name only the swatch part of the cell remains, 49 by 19. The painted image is two
    // pixels larger each way, 51 by 21, which the test with a named colour finds as well.
    QCOMPARE(ZqColorPickerTranslator::Instance()->sizeHint(QStyleOptionViewItem(), uid), QSize(49, 19));
    const QVariant display = ZqColorPickerTranslator::Instance()->toDisplay(uid);
    QCOMPARE(display.userType(), QMetaType::QImage);
    QCOMPARE(display.value<QImage>().size(), QSize(51, 21));
    QCOMPARE(ZqColorPickerTranslator::Instance(), ZqColorPickerTranslator::Instance());
}

void TestColorThumbnail::translatorPaintsTheScreenColourAndTheName()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString uid = QStringLiteral("{00000000-0000-0000-0000-00000000beef}");
    library->createColorWithName(warmWhite(), QStringLiteral("Candle"), uid, ZqColorLibrary::kProjectSwatches,
                                 QString());
    QCOMPARE(library->getName(uid, ZqColorLibrary::NameOnly), QStringLiteral("Candle"));

    ZqColorPickerTranslator* translator = ZqColorPickerTranslator::Instance();
    const QStyleOptionViewItem option;
    // The name has to be measured with the font of the same option that is passed to sizeHint, or
    // the expected width would not match.
    const QRect name = QFontMetrics(option.font).boundingRect(QStringLiteral("Candle"));
    const QSize size = translator->sizeHint(option, uid);
    QCOMPARE(size, QSize(name.width() + 49, qMax(name.height(), 19)));

    const QImage image = translator->toDisplay(uid).value<QImage>();
    QCOMPARE(image.size(), size + QSize(2, 2));
    // The swatch frame starts 4 pixels in and sits on the bottom of the cell.
    const QPoint origin(1 + 4, 1 + size.height() - 19);
    QCOMPARE(image.pixelColor(origin), kOutline);
    QCOMPARE(image.pixelColor(origin + QPoint(40, 17)), kOutline);
    // One pixel inside the frame the swatch is still white; the colour itself is probed near the
    // middle.
    QCOMPARE(image.pixelColor(origin + QPoint(1, 1)), QColor(Qt::white));
    QCOMPARE(image.pixel(origin + QPoint(20, 8)), ZqColorPickerUtils::getScreenRepresentationColor(warmWhite()).rgba());
    // The name is drawn right of the swatch.
    bool text = false;
    // The scan starts at column 42 from the origin, past the frame's right edge at 40, so a pixel
    // that is not fully transparent there counts as part of the name.
    for (int y = 0; y < image.height(); ++y)
        for (int x = origin.x() + 42; x < image.width(); ++x)
            text = text || image.pixelColor(x, y).alpha() != 0;
    QVERIFY(text);
}

void TestColorThumbnail::translatorLeavesEditValuesAlone_data()
{
    QTest::addColumn<QVariant>("value");
    // The rows cover a uid, a colour's text form, an empty string and a number; each must come
    // back equal from both directions.
    QTest::newRow("uid") << QVariant(QStringLiteral("{00000000-0000-0000-0000-00000000beef}"));
    QTest::newRow("value string") << QVariant(ZqColor(Qt::red).aName());
    QTest::newRow("empty") << QVariant(QString());
    QTest::newRow("not text") << QVariant(42);
}

void TestColorThumbnail::translatorLeavesEditValuesAlone()
{
    QFETCH(QVariant, value);
    QCOMPARE(ZqColorPickerTranslator::Instance()->toEdit(value), value);
    QCOMPARE(ZqColorPickerTranslator::Instance()->fromEdit(value), value);
}

// The Q_OBJECT class is defined in a source file and not in a header, so its generated moc code
// has to be included after it.
LP_TEST_MAIN(TestColorThumbnail)
#include "tst_colorthumbnail.moc"
