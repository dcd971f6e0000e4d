/*
 * Drives a BlackBodyCurveWidget in a real window with simulated mouse and keys, and checks the
 * point it ends on, the signals it emits and the pixels it paints. Each test gets a new window and
 * surface from init. Three coordinate systems meet here: widget pixels, pixels of the scaled
 * picture (widget minus offset) and pixels of the full-size artwork, with CCTImageCreator
 * converting to and from chromaticity by the image it is given. Expected landing places are worked
 * out through screen(), in artwork pixels. Picks by mouse and key are expected to emit
 * colorChanged, the setters tested here are not.
 */
#include "support/colourpicking.h"
#include "support/surfacetesting.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/blackbodycurvewidget.h"
#include "zqcolorpicker/colorscreenrepresentation.h"

#include <QSignalSpy>

#include <cmath>
#include <memory>

using namespace ZqColorPickerLib;

namespace {
// 320 x 260 shows the 1600 x 1206 artwork at 320 x 241, 9 pixels down.
const QRect kGeometry(20, 20, 320, 260);

// Takes x and y first and passes Y on ahead of them, the order setYxyF wants; alpha is full.
ZqColor xyColour(double x, double y, double Y = 1.0)
{
    ZqColor c;
    c.setYxyF(Y, x, y, 1.0, ColorUtils::GENERIC_RGB);
    return c;
}

// Fractions are cut off, not rounded, so a channel can come out nearly one step low; the
// comparisons that use this allow for a small difference.
QColor scaledBy(const QColor& c, double factor)
{
    return QColor(int(c.red() * factor), int(c.green() * factor), int(c.blue() * factor));
}

// Pixels of the shown surface that differ from the artwork where the warning
// text stands (placed by the metrics of the font the system gives).
int warningPixels(BlackBodyCurveWidget* surface)
{
    const QImage shown = surface->grab().toImage();
    const QImage& artwork = surface->getScaledImage();
    // Family, size and weight have to match the font the widget paints its warning in, or the
    // rectangle below misses the text.
    const QFontMetrics metrics(QFont(BlackBodyCurveWidget::LABEL_FONT_FAMILY, 12, QFont::Light), surface);
    const int w = metrics.horizontalAdvance(BlackBodyCurveWidget::WARNING_LABEL_STRING);
    const QPoint offset = surface->imageOffset();
    // The text is expected to begin 1.15 text widths left of the picture's right edge, so 200
    // pixels of text start 230 from it. Its baseline lies one line height above the bottom edge.
    const int x = offset.x() + artwork.width() - int(w * 1.15);
    const int baseline = offset.y() + artwork.height() - metrics.height();
    const QRect text(x, baseline - metrics.ascent(), w, metrics.height());
    // Green alone is compared, and a difference of up to 60 is ignored, so slight painting
    // differences do not count as text. The rectangle is in widget pixels, hence the offset taken
    // off for the artwork.
    int n = 0;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            n += std::abs(shown.pixelColor(x, y).green() - artwork.pixelColor(QPoint(x, y) - offset).green()) > 60;
    return n;
}

// There is no tolerance around zero: an expected 0 means that the coordinate has not moved at all.
int sign(double d)
{
    return d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
}
} // namespace

class TestBlackBodyCurveWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshSurfaceShows4000KInRange();
    void clickOnTheImagePicks_data();
    void clickOnTheImagePicks();
    void pressBesideTheImageAndItsDragChangeNothing();
    void commandClickOnlyGivesFocus();
    void dragLeavingTheImageSnapsToTheArea();
    void setColorSnapsSilentlyAndWarnsUntilTheNextChange();
    void setCCTAndTintCapsOnlyTheLargestTint_data();
    void setCCTAndTintCapsOnlyTheLargestTint();
    void arrowMoves_data();
    void arrowMoves();
    void primaryNudges_data();
    void primaryNudges();
    void pictures();
    void resizeRescalesAndKeepsThePoint();

private:
    QPoint offset() const { return surface->imageOffset(); }
    // The chromaticity of a pixel of the scaled image, and the widget pixel of one.
    QPointF xyOfImagePixel(QPoint p) const;
    QPoint basePointOf(double x, double y) const;
    // Puts the surface exactly on the scaled image's pixel nearest to a white.
    void startOnPixelOf(int cct, int tint);

    std::unique_ptr<SurfaceWindow> window;
    // Owned by the window as its child, so it is usable from init until cleanup resets the window.
    BlackBodyCurveWidget* surface = nullptr;
    CCTImageCreator creator;
};

void TestBlackBodyCurveWidget::init()
{
    window = std::make_unique<SurfaceWindow>();
    window->resize(360, 300);
    surface = new BlackBodyCurveWidget(window.get());
    surface->setGeometry(kGeometry);
    // Strong focus covers clicks as well as Tab; the mouse tests expect a press to give focus.
    surface->setFocusPolicy(Qt::StrongFocus);
    // The window must be active before a test starts, because a widget has keyboard focus only in
    // the active window.
    QVERIFY(window->showActive());
}

void TestBlackBodyCurveWidget::cleanup()
{
    window.reset();
}

// The point counts from the picture's corner, so callers take the offset off widget points first.
QPointF TestBlackBodyCurveWidget::xyOfImagePixel(QPoint p) const
{
    double x = 0, y = 0;
    creator.getxyFromPoint(p, x, y, &surface->getScaledImage());
    return QPointF(x, y);
}

// Measured on the full-size artwork, the same coordinates in which screen() gives its valid area,
// so the two can be subtracted.
QPoint TestBlackBodyCurveWidget::basePointOf(double x, double y) const
{
    return creator.getPointFromxy(x, y, surface->getImage());
}

// Goes from the white to a pixel and back to chromaticity, because a white need not fall exactly
// on a pixel. Starting on the grid, a later comparison shows a real step and not a rounding shift.
// A failed QCOMPARE returns from this helper only; the calling test is marked failed but runs on.
void TestBlackBodyCurveWidget::startOnPixelOf(int cct, int tint)
{
    const QPointF xy = xyOfImagePixel(creator.getPointFromCCTAndTint(cct, tint, &surface->getScaledImage()));
    surface->setColor(xyColour(xy.x(), xy.y()), true);
    QCOMPARE(surface->getx(), xy.x());
    QCOMPARE(surface->gety(), xy.y());
}

void TestBlackBodyCurveWidget::freshSurfaceShows4000KInRange()
{
    QCOMPARE(surface->getScaledImage().size(), QSize(320, 241));
    QCOMPARE(offset(), QPoint(0, 9));
    const ZqColor white = yxyWhite(4000, 0, 1.0);
    QCOMPARE(surface->getx(), white.getx());
    QCOMPARE(surface->gety(), white.gety());
    QVERIFY(surface->isInRange());
    QCOMPARE(surface->getIntensity(), 1.0);
    QCOMPARE(warningPixels(surface), 0);
}

void TestBlackBodyCurveWidget::clickOnTheImagePicks_data()
{
    QTest::addColumn<QPoint>("imagePoint");
    QTest::addColumn<bool>("valid");
    QTest::newRow("green corner") << QPoint(4, 4) << false;
    QTest::newRow("purple corner") << QPoint(315, 236) << false;
    QTest::newRow("far left, halfway down") << QPoint(2, 120) << false;
    QTest::newRow("cut-off corner") << QPoint(316, 3) << false;
    // (-1, -1) stands for a point the test looks up itself: data functions run before init, when
    // there is no surface and no scaled picture to ask.
    QTest::newRow("on the curve at 4000 K") << QPoint(-1, -1) << true;
}

void TestBlackBodyCurveWidget::clickOnTheImagePicks()
{
    QFETCH(QPoint, imagePoint);
    QFETCH(bool, valid);
    // Two pixels right and three up from the curve, so the click shows that points beside it can
    // be picked too.
    if (imagePoint == QPoint(-1, -1))
        imagePoint = creator.getPointFromCCT(4000, &surface->getScaledImage()) + QPoint(2, -3);
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    // The spy is already listening, so the single emission counted after the click also shows that
    // this call emitted nothing.
    surface->setColor(xyColour(0.3, 0.3), false);

    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, imagePoint + offset());
    QCOMPARE(changes.size(), 1);
    QVERIFY(surface->isInRange());
    QCOMPARE(emitted(changes).spec(), ZqColor::Yxy);
    QCOMPARE(emitted(changes).getx(), surface->getx());
    QCOMPARE(emitted(changes).gety(), surface->gety());
    QCOMPARE(surface->isPointWithinValidxyBorder(imagePoint + offset()), valid);

    const QPointF clicked = xyOfImagePixel(imagePoint);
    // A click in the valid area keeps the pixel's own chromaticity, without pulling it onto the
    // curve.
    if (valid) {
        QCOMPARE(QPointF(surface->getx(), surface->gety()), clicked);
        return;
    }
    // The corner of the valid area nearest to the click, brought onto the
    // scaled image's pixel grid (5 artwork pixels a step).
    const QPoint vertex = screen()->getClosestBasePointInValidxyScreenArea(basePointOf(clicked.x(), clicked.y()));
    QVERIFY(screen()->validator().validScreenxyBorder().contains(vertex));
    // One scaled pixel spans 1600 / 320 = 5 artwork pixels, so the nearest grid point lies at most
    // 2.5 away per axis; 3 leaves room for rounding.
    const QPoint landed = basePointOf(surface->getx(), surface->gety());
    QVERIFY2(std::abs(landed.x() - vertex.x()) <= 3 && std::abs(landed.y() - vertex.y()) <= 3,
             qPrintable(QStringLiteral("landed at (%1, %2), vertex (%3, %4)")
                            .arg(landed.x()).arg(landed.y()).arg(vertex.x()).arg(vertex.y())));
    // On the scaled image's pixel grid.
    const QPoint pixel = creator.getPointFromxy(surface->getx(), surface->gety(), &surface->getScaledImage());
    // A point on the grid survives the way to its pixel and back; one between pixels would come
    // back changed.
    QCOMPARE(xyOfImagePixel(pixel), QPointF(surface->getx(), surface->gety()));
}

void TestBlackBodyCurveWidget::pressBesideTheImageAndItsDragChangeNothing()
{
    const double x = surface->getx(), y = surface->gety();
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    const QPoint beside(100, 3); // above the image, inside the widget
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, beside);
    QVERIFY(surface->hasFocus());
    QVERIFY(!surface->pressedInImage());
    // Both moves run over the picture, yet the press began outside it, and that decides for the
    // whole drag.
    QTest::mouseMove(surface, QPoint(160, 120));
    QTest::mouseMove(surface, QPoint(60, 200));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(60, 200));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(surface->getx(), x);
    QCOMPARE(surface->gety(), y);
}

void TestBlackBodyCurveWidget::commandClickOnlyGivesFocus()
{
    const double x = surface->getx();
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    const QPoint at = creator.getPointFromCCT(3000, &surface->getScaledImage()) + offset();
    // Qt reports the Command key of macOS as ControlModifier; on other platforms this is Ctrl.
    QTest::mousePress(surface, Qt::LeftButton, Qt::ControlModifier, at);
    QVERIFY(surface->hasFocus());
    QVERIFY(!surface->getEditingEnabled());
    // Unlike the strips, the surface does not pick on a drag while editing is off.
    QTest::mouseMove(surface, at + QPoint(10, 0));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(surface->getx(), x);
    // The release inside the image makes it editable: the next click picks.
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::ControlModifier, at + QPoint(10, 0));
    QVERIFY(surface->getEditingEnabled());
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(QPointF(surface->getx(), surface->gety()), xyOfImagePixel(at - offset()));
}

void TestBlackBodyCurveWidget::dragLeavingTheImageSnapsToTheArea()
{
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    const QPoint start = creator.getPointFromCCT(5000, &surface->getScaledImage()) + offset();
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, start);
    QCOMPARE(changes.size(), 1);
    // Far beyond the left and bottom edges. getxyFromPoint is asked for this same point below, so
    // the expected vertex follows from where the mouse really was.
    const QPoint outside(-300, 500);
    QTest::mouseMove(surface, outside);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, outside);
    // One emission for the press and one for the move; the release at the same place adds none.
    QCOMPARE(changes.size(), 2);
    double x0 = 0, y0 = 0;
    creator.getxyFromPoint(outside - offset(), x0, y0, &surface->getScaledImage());
    const QPoint vertex = screen()->getClosestBasePointInValidxyScreenArea(basePointOf(x0, y0));
    const QPoint landed = basePointOf(surface->getx(), surface->gety());
    // 6 is the click test's tolerance of 3 per axis, added up over both axes.
    QVERIFY((landed - vertex).manhattanLength() <= 6);
}

void TestBlackBodyCurveWidget::setColorSnapsSilentlyAndWarnsUntilTheNextChange()
{
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    // The point is moved to the valid area as for a click, but isInRange answers for the colour
    // that was asked for, not for the one shown.
    surface->setColor(xyColour(0.30, 0.45), false);
    QCOMPARE(changes.size(), 0);
    QVERIFY(!surface->isInRange());
    const QPoint landed = basePointOf(surface->getx(), surface->gety());
    const QPoint vertex = screen()->getClosestBasePointInValidxyScreenArea(basePointOf(0.30, 0.45));
    QVERIFY((landed - vertex).manhattanLength() <= 6);
    QVERIFY(warningPixels(surface) > 20);

    // A user change clears the warning...
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                      creator.getPointFromCCT(3000, &surface->getScaledImage()) + offset());
    QCOMPARE(changes.size(), 1);
    QVERIFY(surface->isInRange());
    QCOMPARE(warningPixels(surface), 0);

    // ... and so does a temperature set from the page; an in-range colour warns of nothing.
    surface->setColor(xyColour(0.30, 0.45), false);
    surface->setCCTAndTint(6500, 0);
    QVERIFY(surface->isInRange());
    surface->setColor(yxyWhite(3000, 0, 1.0), true);
    QVERIFY(surface->isInRange());
    // Still the one emission of the click: neither setColor nor setCCTAndTint adds to it.
    QCOMPARE(changes.size(), 1);
}

void TestBlackBodyCurveWidget::setCCTAndTintCapsOnlyTheLargestTint_data()
{
    QTest::addColumn<int>("cct");
    QTest::addColumn<int>("tint");
    QTest::addColumn<int>("shownTint");
    // Asked from screen() at run time rather than written as a number, so the rows follow its
    // valid area.
    const int cap2500 = screen()->getMaxValidTintForCCT(2500);
    QTest::newRow("above the largest valid tint") << 2500 << 32767 << cap2500;
    QTest::newRow("at the largest valid tint") << 2500 << cap2500 << cap2500;
    // The cap works on one side: -30000 goes through unchanged.
    QTest::newRow("strongly negative, kept") << 2500 << -30000 << -30000;
    QTest::newRow("full range at 6500 K") << 6500 << 32767 << 32767;
}

void TestBlackBodyCurveWidget::setCCTAndTintCapsOnlyTheLargestTint()
{
    QFETCH(int, cct);
    QFETCH(int, tint);
    QFETCH(int, shownTint);
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    surface->setCCTAndTint(cct, tint);
    // The exact white is expected, not its nearest pixel: unlike a click, this setter does not
    // round to the grid.
    const ZqColor expected = yxyWhite(cct, shownTint, 1.0);
    QCOMPARE(surface->getx(), expected.getx());
    QCOMPARE(surface->gety(), expected.gety());
    QCOMPARE(changes.size(), 0);
}

void TestBlackBodyCurveWidget::arrowMoves_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("offThePicture");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<QPoint>("direction"); // sign of the change of x and y

    const QSize large = kGeometry.size();
    const QSize small(60, 50); // 0.002 is less than half a pixel here
    QTest::newRow("left") << large << false << int(Qt::Key_Left) << 1 << QPoint(-1, 0);
    QTest::newRow("right") << large << false << int(Qt::Key_Right) << 1 << QPoint(1, 0);
    QTest::newRow("up") << large << false << int(Qt::Key_Up) << 1 << QPoint(0, 1);
    QTest::newRow("down") << large << false << int(Qt::Key_Down) << 1 << QPoint(0, -1);
    // The first step rounds back to the pixel it started from but still emits; the longer second
    // one reaches another pixel, hence two emissions.
    QTest::newRow("left, second longer attempt") << small << false << int(Qt::Key_Left) << 2 << QPoint(-1, 0);
    QTest::newRow("up, second longer attempt") << small << false << int(Qt::Key_Up) << 2 << QPoint(0, 1);
    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        QTest::addRow("key %x beyond every edge", key) << large << true << key << 0 << QPoint(0, 0);
}

void TestBlackBodyCurveWidget::arrowMoves()
{
    QFETCH(QSize, size);
    QFETCH(bool, offThePicture);
    QFETCH(int, key);
    QFETCH(int, emissions);
    QFETCH(QPoint, direction);

    // Resizing comes first because it changes the scaled picture, and with it the pixel grid that
    // startOnPixelOf uses.
    surface->resize(size);
    if (offThePicture)
        surface->setCCTAndTint(1000, 0); // no chromaticity: (0, 0)
    else
        startOnPixelOf(4000, 0);
    const double x = surface->getx(), y = surface->gety();
    surface->setFocus(Qt::TabFocusReason);
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    QTest::keyClick(surface, Qt::Key(key));
    QCOMPARE(changes.size(), emissions);
    // An arrow key is consumed even where it moves nothing, so the window must not see it.
    QVERIFY(window->keysReceived.isEmpty());
    QCOMPARE(QPoint(sign(surface->getx() - x), sign(surface->gety() - y)), direction);
    if (emissions > 0) {
        QCOMPARE(emitted(changes).getx(), surface->getx());
        // The direction alone would also accept a jump across the picture; this bounds the length
        // of the step.
        QVERIFY(std::hypot(surface->getx() - x, surface->gety() - y) < 0.01);
    }

    // Other keys are the parent's.
    QTest::keyClick(surface, Qt::Key_A);
    QCOMPARE(window->keysReceived, QList<int>{Qt::Key_A});
}

void TestBlackBodyCurveWidget::primaryNudges_data()
{
    QTest::addColumn<QString>("nudge");
    QTest::addColumn<QPoint>("direction"); // in whole pixels of the surface
    // The line to red is nearly level: its y change is less than half a pixel.
    QTest::newRow("toward red") << "increaseRed" << QPoint(1, 0);
    // The rows come in pairs: decreasing a primary must reverse the signs of increasing it.
    QTest::newRow("away from red") << "decreaseRed" << QPoint(-1, 0);
    QTest::newRow("toward green") << "increaseGreen" << QPoint(-1, 1);
    QTest::newRow("away from green") << "decreaseGreen" << QPoint(1, -1);
    QTest::newRow("toward blue") << "increaseBlue" << QPoint(-1, -1);
    QTest::newRow("away from blue") << "decreaseBlue" << QPoint(1, 1);
}

void TestBlackBodyCurveWidget::primaryNudges()
{
    QFETCH(QString, nudge);
    QFETCH(QPoint, direction);
    startOnPixelOf(4000, 0);
    const double x = surface->getx(), y = surface->gety();
    QSignalSpy changes(surface, &BlackBodyCurveWidget::colorChanged);
    // The slot is called by name, and invokeMethod returns false for a name it cannot find, so a
    // misspelt row fails here.
    QVERIFY(QMetaObject::invokeMethod(surface, nudge.toLatin1().constData()));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(QPoint(sign(surface->getx() - x), sign(surface->gety() - y)), direction);
    QCOMPARE(emitted(changes).gety(), surface->gety());
}

void TestBlackBodyCurveWidget::pictures()
{
    const QImage& artwork = surface->getScaledImage();
    // Clear of the marker at 4000 K and of the frame.
    const QList<QPoint> points{QPoint(40, 200), QPoint(250, 60), QPoint(160, 30), QPoint(100, 120)};

    QImage shown = surface->grab().toImage();
    // The cut-off corner must come out exactly white, hence the tolerance of 0.
    QVERIFY(colourNear(shown.pixelColor(QPoint(316, 3) + offset()), Qt::white, 0));
    for (const QPoint& p : points)
        LP_COMPARE_COLOUR(shown.pixelColor(p + offset()), artwork.pixelColor(p), 2);
    // The outline without focus, the raised frame with it.
    QCOMPARE(shown.pixelColor(offset()), QColor(Qt::darkGray));
    // The checks after this read the frame diagonally inwards from the corner, one pixel per ring.
    surface->setFocus(Qt::TabFocusReason);
    shown = surface->grab().toImage();
    QCOMPARE(shown.pixelColor(offset()), QColor(Qt::black));
    QCOMPARE(shown.pixelColor(offset() + QPoint(1, 1)), QColor(Qt::darkGray));
    QCOMPARE(shown.pixelColor(offset() + QPoint(2, 2)), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(offset() + QPoint(3, 3)), QColor(Qt::darkGray));

    // Of the brightness, 0.3 is fixed and 0.7 follows the intensity: 0.5 gives 0.65, so a channel
    // of 200 is shown as about 130.
    surface->setIntensity(0.5);
    shown = surface->grab().toImage();
    for (const QPoint& p : points)
        LP_COMPARE_COLOUR(shown.pixelColor(p + offset()), scaledBy(artwork.pixelColor(p), 0.3 + 0.7 * 0.5), 3);

    surface->setEnabled(false);
    shown = surface->grab().toImage();
    // Comes to about 0.575, so a channel of 200 is shown as about 114. The intensity is still 0.5
    // here yet does not enter: the disabled look replaces it instead of multiplying with it.
    const double disabled = 0.3 + 0.7 * 100.0 / 255.0;
    for (const QPoint& p : points)
        LP_COMPARE_COLOUR(shown.pixelColor(p + offset()), scaledBy(artwork.pixelColor(p), disabled), 3);
    // The marker is darkened too.
    const QPoint marker = creator.getPointFromxy(surface->getx(), surface->gety(), &artwork) + offset();
    // White scaled this way is 146; the allowance of 25 is wider than for the picture, but an
    // undimmed 255 would still fail.
    LP_COMPARE_COLOUR(shown.pixelColor(marker), scaledBy(QColor(255, 255, 255), disabled), 25);
}

void TestBlackBodyCurveWidget::resizeRescalesAndKeepsThePoint()
{
    surface->setCCTAndTint(3000, 5000);
    const double x = surface->getx(), y = surface->gety();
    // Now the height is the limit: 1600 * 300 / 1206 is about 398, which leaves (640 - 398) / 2 =
    // 121 pixels on either side.
    surface->resize(640, 300);
    QCOMPARE(surface->getScaledImage().size(), QSize(398, 300));
    QCOMPARE(offset(), QPoint(121, 0));
    // The chromaticity stays as set and is not rounded to the new pixel grid.
    QCOMPARE(surface->getx(), x);
    QCOMPARE(surface->gety(), y);
    QCOMPARE(surface->getImage()->size(), QSize(1600, 1206));
}

LP_TEST_MAIN(TestBlackBodyCurveWidget)
#include "tst_blackbodycurvewidget.moc"
