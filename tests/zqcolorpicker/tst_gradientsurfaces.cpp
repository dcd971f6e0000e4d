/*
 * Checks two colour surfaces, one picking hue and saturation, the other brightness and saturation,
 * through their setters, keys, mouse drags and painted pixels. init() builds a fresh window
 * holding both before each test or data row, and cleanup() destroys it, so no colour or focus
 * carries over. Most tests set a start colour, attach a spy, send input and compare the stored
 * values with the emitted colour. The picture tests grab the widget and sample pixels at points
 * worked out from getImageBorder(), so they follow the image when its margins change. A click at
 * (1, 1) falls in the margin and is used to give focus without picking.
 */
#include "support/surfacetesting.h"
#include "support/testmain.h"

#include "zqcolorpicker/hsbspectrumwidget.h"
#include "zqcolorpicker/hsbtintsandshadeswidget.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

using ZqColorPickerLib::GradientColorSelectorWidget;
using ZqColorPickerLib::HsbSpectrumWidget;
using ZqColorPickerLib::HsbTintsAndShadesWidget;

namespace {
// Both surfaces are 200 x 150, so their images have the same borders and one table of drag points
// serves both. At 430 x 190 the window holds them side by side.
const QRect kSpectrumGeometry(10, 20, 200, 150);
const QRect kTintsGeometry(220, 20, 200, 150);

// Takes fractions from 0 to 1. Start colours and expected colours both come from here, so they
// share alpha and colour space.
ZqColor hsb(double h, double s, double b)
{
    return ZqColor::fromHsvF(h, s, b, 1.0, ColorUtils::GENERIC_RGB);
}

// A negative index means the latest signal. At least one must have been recorded: with none, the
// index would be -1, which at() does not accept.
ZqColor emitted(const QSignalSpy& spy, int index = -1)
{
    return spy.at(index < 0 ? spy.size() - 1 : index).at(0).value<ZqColor>();
}

// QRect::center() works in whole pixels: for (6, 6) to (193, 143) it gives (99, 74).
QPoint mid(const QRect& r)
{
    return r.center();
}
} // namespace

class TestGradientSurfaces : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void imageBorder_data();
    void imageBorder();
    void tooSmallSurfaceShowsAndPicksNothing();
    void setHsbClampsStoresAndEmits_data();
    void setHsbClampsStoresAndEmits();
    void plainSettersStoreAsGiven();
    void arrowKeysStepAndOtherKeysReachTheParent_data();
    void arrowKeysStepAndOtherKeysReachTheParent();
    void focusRuleOfTheFirstClick_data();
    void focusRuleOfTheFirstClick();
    void dragsPastTheEdgesHoldTheValues_data();
    void dragsPastTheEdgesHoldTheValues();
    void moveWithTwoButtonsDoesNothing();
    void greysAndMarkerPositions();
    void spectrumPicture();
    void disabledSpectrumVeilsFrameAndMarker();
    void tintsPicture();
    void focusFrame();
    void zoomArea();

private:
    // Owns the window, which as Qt parent owns both surfaces. The raw pointers below are valid
    // from init() until cleanup() resets it.
    std::unique_ptr<SurfaceWindow> window;
    HsbSpectrumWidget* spectrum = nullptr;
    HsbTintsAndShadesWidget* tints = nullptr;
};

// Qt Test calls this before each test function and again before each data row.
void TestGradientSurfaces::init()
{
    window = std::make_unique<SurfaceWindow>();
    window->resize(430, 190);
    spectrum = new HsbSpectrumWidget(window.get());
    spectrum->setGeometry(kSpectrumGeometry);
    tints = new HsbTintsAndShadesWidget(window.get());
    tints->setGeometry(kTintsGeometry);
    // StrongFocus accepts both click and Tab; the first-click rule needs the one and the return
    // from the anchor the other.
    for (QWidget* w : {static_cast<QWidget*>(spectrum), static_cast<QWidget*>(tints)})
        w->setFocusPolicy(Qt::StrongFocus);
    // A failure here makes Qt Test skip the test function, so no key or focus check runs in an
    // inactive window.
    QVERIFY(window->showActive());
}

void TestGradientSurfaces::cleanup()
{
    // Destroyed here because the assignment in init() would build the next window while the old
    // one still existed.
    window.reset();
}

void TestGradientSurfaces::imageBorder_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<QRect>("border");

    // Six pixels a side leave 200 - 12 = 188 across, 6 to 193, and 150 - 12 = 138 down, 6 to 143.
    QTest::newRow("200 x 150, step 1") << QSize(200, 150) << 1 << true << QRect(QPoint(6, 6), QPoint(193, 143));
    // Highlighting off keeps 2 pixels a side.
    QTest::newRow("highlighting off") << QSize(200, 150) << 1 << false << QRect(QPoint(2, 2), QPoint(197, 147));
    // 138 / 14 = 9 rows: 126 pixels and the line below them, centred as the grid is.
    QTest::newRow("step of the grid") << QSize(200, 150) << 14 << true << QRect(QPoint(6, 12), QPoint(193, 138));
    // 10 rows become 9: the count is odd so there is a centre row.
    QTest::newRow("even row count made odd") << QSize(100, 152) << 14 << true << QRect(QPoint(6, 13), QPoint(93, 139));
    // The height left is 51 - 12 = 39. That count is odd and stays, and the line below the rows
    // makes 40 pixels, 5 to 44.
    QTest::newRow("odd sizes") << QSize(101, 51) << 1 << true << QRect(QPoint(6, 5), QPoint(94, 44));
    // 26 - 12 = 14 leaves room for one row, and with its closing line it covers 15 pixels, 6 to
    // 20.
    QTest::newRow("exactly one step") << QSize(40, 26) << 14 << true << QRect(QPoint(6, 6), QPoint(33, 20));
}

void TestGradientSurfaces::imageBorder()
{
    QFETCH(QSize, size);
    QFETCH(int, step);
    QFETCH(bool, highlight);
    QFETCH(QRect, border);

    // The switch sets the margins and the step sets the rows, so both are in place before the
    // images are rebuilt for the new size.
    spectrum->setHighlightEnabled(highlight);
    spectrum->setStepSize(step);
    spectrum->resize(size);
    spectrum->reloadImages(); // the highlight switch alone does not
    QCOMPARE(spectrum->getImageBorder(), border);
    QCOMPARE(spectrum->getHighlightBorderSize(), highlight ? 6 : 2);
    // The whole widget maps onto the image, edge to edge.
    const QRectF mapped = spectrum->getImageTransform().mapRect(QRectF(spectrum->rect()));
    // Building a QRectF from a QRect keeps its width and height, so in the first row 200 x 150
    // maps to 188 x 138 at (6, 6).
    QCOMPARE(mapped, QRectF(border));
}

void TestGradientSurfaces::tooSmallSurfaceShowsAndPicksNothing()
{
    // 25 pixels: 13 after the margins, less than one step of 14.
    spectrum->setStepSize(14);
    spectrum->resize(200, 25);
    // With no valid border there is no image to map a point onto, which is why the mouse events
    // below pick nothing.
    QVERIFY(!spectrum->getImageBorder().isValid());
    QSignalSpy changes(spectrum, &HsbSpectrumWidget::colorChanged);
    // A whole click and then a press, move and release, so that both ways of picking are tried.
    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 12));
    QTest::mousePress(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(100, 12));
    QTest::mouseMove(spectrum, QPoint(120, 12));
    QTest::mouseRelease(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(120, 12));
    QCOMPARE(changes.size(), 0);
    // Nothing painted: the picture is the window's background throughout.
    const QImage picture = spectrum->grab().toImage();
    // The corner lies in the margin, which makes it the reference for an unpainted pixel. The loop
    // samples the row that was clicked, every 7 pixels.
    const QColor background = picture.pixelColor(0, 0);
    for (int x = 0; x < picture.width(); x += 7)
        QCOMPARE(picture.pixelColor(x, 12), background);
}

void TestGradientSurfaces::setHsbClampsStoresAndEmits_data()
{
    QTest::addColumn<double>("h");
    QTest::addColumn<double>("s");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("storedH");
    QTest::addColumn<double>("storedS");
    QTest::addColumn<double>("storedB");

    // Each ordered comparison with NaN is false, so a clamp made of comparisons alone could let it
    // through. The row expects 0 in its place.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("above and below the range") << 1.5 << -0.2 << 0.5 << 1.0 << 0.0 << 0.5;
    QTest::newRow("not a number") << nan << 0.25 << nan << 0.0 << 0.25 << 0.0;
    // -1 stands for the missing hue of a grey. setHsb stores it as 0, unlike setHue, which keeps
    // it.
    QTest::newRow("grey hue") << -1.0 << 0.0 << 1.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("inside") << 0.3 << 0.6 << 0.9 << 0.3 << 0.6 << 0.9;
}

void TestGradientSurfaces::setHsbClampsStoresAndEmits()
{
    QFETCH(double, h);
    QFETCH(double, s);
    QFETCH(double, b);
    QFETCH(double, storedH);
    QFETCH(double, storedS);
    QFETCH(double, storedB);

    // Both surfaces are called through their common base, so one body checks that they clamp
    // alike.
    for (GradientColorSelectorWidget* surface : {static_cast<GradientColorSelectorWidget*>(spectrum),
                                                 static_cast<GradientColorSelectorWidget*>(tints)}) {
        QSignalSpy changes(surface, &GradientColorSelectorWidget::colorChanged);
        surface->setHsb(h, s, b);
        // QCOMPARE on doubles allows a tiny relative difference, so these need not match to the
        // last bit.
        QCOMPARE(surface->getHue(), storedH);
        QCOMPARE(surface->getSaturation(), storedS);
        QCOMPARE(surface->getBrightness(), storedB);
        // One signal for the whole call, even when two of the three values were clamped.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(emitted(changes), hsb(storedH, storedS, storedB));
    }
}

void TestGradientSurfaces::plainSettersStoreAsGiven()
{
    QSignalSpy changes(spectrum, &HsbSpectrumWidget::colorChanged);
    // Values outside 0 to 1 on purpose: these setters neither clamp nor signal, so the caller gets
    // back what it stored.
    spectrum->setHue(-1);
    spectrum->setSaturation(1.7);
    spectrum->setBrightness(0.4);
    QCOMPARE(spectrum->getHue(), -1.0);
    QCOMPARE(spectrum->getSaturation(), 1.7);
    QCOMPARE(changes.size(), 0);
    // The next change clamps what was stored.
    spectrum->moveDown();
    QCOMPARE(spectrum->getHue(), 0.0);
    // The step comes before the clamp: 1.7 - 0.01 = 1.69 is held to 1.0. Clamping first would have
    // given 0.99.
    QCOMPARE(spectrum->getSaturation(), 1.0);
    QCOMPARE(emitted(changes), hsb(0.0, 1.0, 0.4));
}

void TestGradientSurfaces::arrowKeysStepAndOtherKeysReachTheParent_data()
{
    QTest::addColumn<bool>("onTints");
    QTest::addColumn<ZqColor>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<ZqColor>("after");

    // All three values start at 0.5, with room both ways, so a key acting on the wrong value shows
    // up as a mismatch.
    const ZqColor start = hsb(0.5, 0.5, 0.5);
    QTest::newRow("spectrum left: hue down") << false << start << int(Qt::Key_Left) << hsb(0.49, 0.5, 0.5);
    QTest::newRow("spectrum right: hue up") << false << start << int(Qt::Key_Right) << hsb(0.51, 0.5, 0.5);
    QTest::newRow("spectrum up: saturation up") << false << start << int(Qt::Key_Up) << hsb(0.5, 0.51, 0.5);
    QTest::newRow("spectrum down: saturation down") << false << start << int(Qt::Key_Down) << hsb(0.5, 0.49, 0.5);
    // On the square, left and right change brightness instead of hue; up and down change
    // saturation on both surfaces.
    QTest::newRow("tints left: brightness down") << true << start << int(Qt::Key_Left) << hsb(0.5, 0.5, 0.49);
    QTest::newRow("tints right: brightness up") << true << start << int(Qt::Key_Right) << hsb(0.5, 0.5, 0.51);
    QTest::newRow("tints up: saturation up") << true << start << int(Qt::Key_Up) << hsb(0.5, 0.51, 0.5);
    // At an end the same colour is emitted again.
    QTest::newRow("up at full saturation") << false << hsb(0.5, 1.0, 0.5) << int(Qt::Key_Up) << hsb(0.5, 1.0, 0.5);
    QTest::newRow("down at no saturation") << true << hsb(0.5, 0.0, 0.5) << int(Qt::Key_Down) << hsb(0.5, 0.0, 0.5);
    // 0.995 + 0.01 goes past the end and is held to exactly 1.0. A drag past the right edge stops
    // at 0.9999 instead.
    QTest::newRow("keys reach full brightness") << true << hsb(0.5, 0.5, 0.995) << int(Qt::Key_Right)
                                                << hsb(0.5, 0.5, 1.0);
    // Hue does not wrap round: 0 - 0.01 stays at 0 and does not come back near 1.
    QTest::newRow("spectrum left at hue 0") << false << hsb(0.0, 0.5, 0.5) << int(Qt::Key_Left)
                                            << hsb(0.0, 0.5, 0.5);
}

void TestGradientSurfaces::arrowKeysStepAndOtherKeysReachTheParent()
{
    QFETCH(bool, onTints);
    QFETCH(ZqColor, start);
    QFETCH(int, key);
    QFETCH(ZqColor, after);

    GradientColorSelectorWidget* surface = onTints ? static_cast<GradientColorSelectorWidget*>(tints)
                                                   : static_cast<GradientColorSelectorWidget*>(spectrum);
    // The start colour and the focusing click come before the spy, so the count below is the key's
    // alone.
    surface->setColor(start);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1)); // focus, outside the image
    QVERIFY(surface->hasFocus());
    QSignalSpy changes(surface, &GradientColorSelectorWidget::colorChanged);
    QTest::keyClick(surface, Qt::Key(key));
    QCOMPARE(changes.size(), 1);
    // Steps of 0.01 need not land on the same 32-bit words as the literal values.
    const ZqColor c = emitted(changes);
    // HSV keeps the hue of a grey: one row has saturation 0 and expects hue 0.5, which a trip
    // through RGB would lose.
    QCOMPARE(c.spec(), ZqColor::Hsv);
    QVERIFY(std::abs(c.hueF() - after.hueF()) < 1e-6);
    QVERIFY(std::abs(c.saturationF() - after.saturationF()) < 1e-6);
    QVERIFY(std::abs(c.valueF() - after.valueF()) < 1e-6);
    // An arrow key is used up by the surface even at an end of the range, so the window must not
    // see it.
    QVERIFY(window->keysReceived.isEmpty());

    // Keys the surface has no use for are passed up to the window in the order typed, and change
    // no colour.
    QTest::keyClick(surface, Qt::Key_A);
    QTest::keyClick(surface, Qt::Key_PageUp);
    QCOMPARE(window->keysReceived, (QList<int>{Qt::Key_A, Qt::Key_PageUp}));
    QCOMPARE(changes.size(), 1);
}

void TestGradientSurfaces::focusRuleOfTheFirstClick_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<bool>("firstClickPicks");

    QTest::newRow("plain left click picks at once") << Qt::LeftButton << Qt::KeyboardModifiers() << true << true;
    // Qt reports the Command key as ControlModifier on macOS, hence the row's name.
    QTest::newRow("Command click only gives focus")
        << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << true << false;
    QTest::newRow("right click only gives focus") << Qt::RightButton << Qt::KeyboardModifiers() << true << false;
    QTest::newRow("Shift click picks") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << true << true;
    // Without highlighting there is no click that only gives focus, so even this one picks.
    QTest::newRow("Command click without highlighting picks")
        << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << false << true;
}

void TestGradientSurfaces::focusRuleOfTheFirstClick()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, highlight);
    QFETCH(bool, firstClickPicks);

    spectrum->setHighlightEnabled(highlight);
    // Rebuilds the image before its border is read below; the margin goes from 6 to 2 when
    // highlighting is off.
    spectrum->reloadImages();
    // A hue of 0.9 differs from both 0.25 and 0.5, so a stored value tells which click, if any,
    // picked.
    spectrum->setColor(hsb(0.9, 0.9, 1.0));
    QSignalSpy changes(spectrum, &HsbSpectrumWidget::colorChanged);
    const QRect image = spectrum->getImageBorder();
    // The widths divide by 4 exactly, 188 / 4 = 47 and 196 / 4 = 49, so the hue comes out as 0.25
    // with either margin.
    const QPoint quarter(image.left() + image.width() / 4, image.top() + image.height() / 4);

    QTest::mouseClick(spectrum, button, modifiers, quarter);
    QVERIFY(spectrum->hasFocus());
    QCOMPARE(changes.size(), firstClickPicks ? 1 : 0);
    QCOMPARE(spectrum->getHue(), firstClickPicks ? 0.25 : 0.9);

    // The release inside the image made it editable: the next click picks.
    const QPoint half(image.left() + image.width() / 2, image.top() + image.height() / 2);
    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, half);
    // The second click adds one pick in every row, whatever the first one did.
    QCOMPARE(changes.size(), firstClickPicks ? 2 : 1);
    QCOMPARE(spectrum->getHue(), 0.5);

    // Focus that leaves and comes back by the keyboard makes it editable at once.
    window->anchor->setFocus(Qt::OtherFocusReason);
    // With highlighting on, losing focus must end editing. With it off, either state is accepted.
    QVERIFY(!spectrum->getEditingEnabled() || !highlight);
    QTest::keyClick(window->anchor, Qt::Key_Tab);
    QVERIFY(spectrum->hasFocus());
    QVERIFY(spectrum->getEditingEnabled());
}

void TestGradientSurfaces::dragsPastTheEdgesHoldTheValues_data()
{
    QTest::addColumn<bool>("onTints");
    QTest::addColumn<QPoint>("to");
    // The horizontal value is (x - 6) / 188 and saturation is 1 - (y - 6) / 138: x = 100 gives 94
    // / 188 and y = 75 gives 1 - 69 / 138, both one half.
    QTest::addColumn<double>("across"); // hue on the spectrum, brightness on the square
    QTest::addColumn<double>("saturation");

    // Images of both: (6, 6) to (193, 143), 188 x 138.
    QTest::newRow("spectrum, past the right edge") << false << QPoint(400, 75) << 0.9999 << 1 - 69 / 138.0;
    QTest::newRow("spectrum, right edge itself") << false << QPoint(193, 6) << 187 / 188.0 << 1.0;
    // One pixel on, the fraction is 188 / 188 = 1 and is held to 0.9999, the same as far outside.
    // Saturation has no such stop and reaches 1.0 at the top row.
    QTest::newRow("spectrum, one past the right edge") << false << QPoint(194, 6) << 0.9999 << 1.0;
    QTest::newRow("spectrum, past the left edge") << false << QPoint(-50, 75) << 0.0 << 1 - 69 / 138.0;
    QTest::newRow("spectrum, below") << false << QPoint(100, 400) << 94 / 188.0 << 0.0;
    QTest::newRow("spectrum, above") << false << QPoint(100, -30) << 94 / 188.0 << 1.0;
    QTest::newRow("square, past the right edge") << true << QPoint(1000, 6) << 0.9999 << 1.0;
    // Both values are held at once: x = -1 gives brightness 0 and y = 200 gives saturation 0.
    QTest::newRow("square, past the left edge and below") << true << QPoint(-1, 200) << 0.0 << 0.0;
}

void TestGradientSurfaces::dragsPastTheEdgesHoldTheValues()
{
    QFETCH(bool, onTints);
    QFETCH(QPoint, to);
    QFETCH(double, across);
    QFETCH(double, saturation);

    GradientColorSelectorWidget* surface = onTints ? static_cast<GradientColorSelectorWidget*>(tints)
                                                   : static_cast<GradientColorSelectorWidget*>(spectrum);
    surface->setColor(hsb(0.2, 0.2, 0.6));
    QSignalSpy changes(surface, &GradientColorSelectorWidget::colorChanged);
    // The surface has no focus yet, but a plain left press inside the image picks at once, so the
    // count is already 1.
    QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QCOMPARE(changes.size(), 1);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, to);
    // One signal from the press and one from the move; the release at the same point adds none.
    QCOMPARE(changes.size(), 2);
    QCOMPARE(onTints ? surface->getBrightness() : surface->getHue(), across);
    QCOMPARE(surface->getSaturation(), saturation);
    // The other value is kept.
    QCOMPARE(onTints ? surface->getHue() : surface->getBrightness(), onTints ? 0.2 : 0.6);
}

void TestGradientSurfaces::moveWithTwoButtonsDoesNothing()
{
    QSignalSpy changes(spectrum, &HsbSpectrumWidget::colorChanged);
    QTest::mousePress(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QTest::mousePress(spectrum, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
    // Counted after both presses, so the test does not depend on whether the second press signals.
    const int afterPresses = changes.size();
    QTest::mouseMove(spectrum, QPoint(120, 90));
    QCOMPARE(changes.size(), afterPresses);
    // Releasing the right button leaves the left one held, which is the state in which moves pick.
    QTest::mouseRelease(spectrum, Qt::RightButton, Qt::NoModifier, QPoint(120, 90));
    // Left alone again, the move picks.
    QTest::mouseMove(spectrum, QPoint(121, 90));
    // The target is one pixel from the last position, so the event is a real move.
    QCOMPARE(changes.size(), afterPresses + 1);
    QTest::mouseRelease(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(121, 90));
}

void TestGradientSurfaces::greysAndMarkerPositions()
{
    const QRect image = spectrum->getImageBorder();
    QCOMPARE(image.width(), 188);
    const ZqColor grey = ZqColor::fromRgb8(90, 90, 90);
    spectrum->setColor(grey);
    tints->setColor(grey);
    // A grey has no hue: the spectrum keeps that as -1, while the square stores 0.
    QCOMPARE(spectrum->getHue(), -1.0);
    QCOMPARE(tints->getHue(), 0.0);
    // Saturation 0 maps to top + height, one row below bottom(), because QRect::bottom() is top +
    // height - 1.
    QCOMPARE(spectrum->getPointFromHueAndSaturation(-1.0, 0.0), QPoint(image.left(), image.top() + image.height()));

    // The marker is painted at the left edge, below the last row (clipped to the image).
    const QImage picture = spectrum->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(image.left(), image.bottom()), QColor(255, 255, 255), 12);

    // Truncated on the square, rounded on the spectrum.
    const double product = 93.6;
    const double fraction = product / image.width();
    QCOMPARE(tints->getPointFromSaturationAndBrightness(1.0, fraction).x(), image.left() + 93);
    QCOMPARE(spectrum->getPointFromHueAndSaturation(fraction, 1.0).x(), image.left() + 94);
    QCOMPARE(tints->getPointFromSaturationAndBrightness(1.0, 0.5).x(), image.left() + 94);
    QCOMPARE(spectrum->getPointFromHueAndSaturation(0.5, 1.0).x(), image.left() + 94);

    // The next key gives the spectrum a real hue again.
    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::keyClick(spectrum, Qt::Key_Up);
    // The step changes saturation, but the clamp that comes with it covers hue too and turns -1
    // into 0.
    QCOMPARE(spectrum->getHue(), 0.0);
}

void TestGradientSurfaces::spectrumPicture()
{
    const QRect image = spectrum->getImageBorder();
    // A third of the way across is hue 1/3, green, and near the top saturation is almost full. 188
    // / 3 is cut to 62, so the tolerance takes up the small error.
    const QPoint green(image.left() + image.width() / 3, image.top() + 1);
    // Near the bottom saturation is close to 0, so each hue fades to white there.
    const QPoint white(mid(image).x(), image.bottom() - 1);
    // The marker lies away from both points.
    spectrum->setColor(hsb(0.8, 0.5, 1.0));
    QImage picture = spectrum->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(green), QColor(0, 255, 0), 8);
    LP_COMPARE_COLOUR(picture.pixelColor(white), QColor(255, 255, 255), 8);

    // Half brightness darkens the picture with an overlay of 127, which leaves 255 - 127 = 128 of
    // the full channel.
    spectrum->setColor(hsb(0.8, 0.5, 0.5));
    picture = spectrum->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(green), QColor(0, 128, 0), 8);
    LP_COMPARE_COLOUR(picture.pixelColor(white), QColor(128, 128, 128), 8);
    QCOMPARE(spectrum->getOverlayBrightness(), 127);
}

void TestGradientSurfaces::disabledSpectrumVeilsFrameAndMarker()
{
    const QRect image = spectrum->getImageBorder();
    const QPoint green(image.left() + image.width() / 3, image.top() + 1);
    // Full brightness, so that the darkening measured below comes from the disabled state.
    spectrum->setColor(hsb(0.5, 0.5, 1.0));
    const QPoint marker = spectrum->getPointFromHueAndSaturation(0.5, 0.5);
    spectrum->setEnabled(false);
    QCOMPARE(spectrum->getOverlayBrightness(), 100);
    const QImage picture = spectrum->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(green), QColor(0, 155, 0), 8);
    // The marker's white also drops to 255 - 100 = 155, so the veil is drawn over the marker and
    // not just under it.
    LP_COMPARE_COLOUR(picture.pixelColor(marker), QColor(155, 155, 155), 8);
}

void TestGradientSurfaces::tintsPicture()
{
    const QRect image = tints->getImageBorder();
    tints->setColor(hsb(2 / 3.0, 0.1, 0.2)); // blue; the marker sits low on the left
    QImage picture = tints->grab().toImage();
    // The left edge has brightness 0, so it must be black at each saturation sampled down the
    // column.
    for (int y = image.top() + 2; y < image.bottom() - 2; y += 11)
        LP_COMPARE_COLOUR(picture.pixelColor(image.left() + 1, y), QColor(0, 0, 0), 8);
    // The top right corner has full saturation and brightness, so it shows the pure hue.
    LP_COMPARE_COLOUR(picture.pixelColor(image.right() - 1, image.top() + 1), QColor(0, 0, 255), 8);
    const QPoint marker = tints->getPointFromSaturationAndBrightness(0.1, 0.2);
    LP_COMPARE_COLOUR(picture.pixelColor(marker), QColor(255, 255, 255), 8);

    // Disabled: a veil of alpha 100, and no focus frame although it has focus.
    QTest::mouseClick(tints, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QVERIFY(tints->hasFocus());
    // Read from the picture taken before the click, when the margin held no frame.
    const QColor background = picture.pixelColor(0, 0);
    tints->setEnabled(false);
    picture = tints->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(image.right() - 1, image.top() + 1), QColor(0, 0, 155), 8);
    // Three pixels left of the image is where the frame's black ring would be.
    QCOMPARE(picture.pixelColor(image.left() - 3, mid(image).y()), background);
}

void TestGradientSurfaces::focusFrame()
{
    const QRect image = spectrum->getImageBorder();
    // With the image starting at x = 6, the rings are at x = 3 and x = 4, inside the 6-pixel
    // margin.
    const QPoint outerRing(image.left() - 3, mid(image).y());
    const QPoint greyRing(image.left() - 2, mid(image).y());
    const QColor background = spectrum->grab().toImage().pixelColor(0, 0);
    // The unfocused state is checked first, so the black pixels below are known to come from the
    // focus.
    QCOMPARE(spectrum->grab().toImage().pixelColor(outerRing), background);

    QTest::mouseClick(spectrum, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QImage picture = spectrum->grab().toImage();
    QCOMPARE(picture.pixelColor(outerRing), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(greyRing), QColor(Qt::darkGray));
    // The right and bottom sides are sampled too, so a frame shifted or cut off on one side would
    // fail.
    QCOMPARE(picture.pixelColor(image.right() + 3, mid(image).y()), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(mid(image).x(), image.bottom() + 3), QColor(Qt::black));

    // Without highlighting no frame, whatever has focus.
    spectrum->setHighlightEnabled(false);
    spectrum->reloadImages();
    picture = spectrum->grab().toImage();
    // Read again after the rebuild: the image has grown into the old margin, and the earlier
    // rectangle no longer fits it.
    const QRect wider = spectrum->getImageBorder();
    QCOMPARE(wider.left(), 2);
    // The two columns left of the image are all that remains of the margin, and both must be plain
    // background.
    for (int x = 0; x < wider.left(); ++x)
        QCOMPARE(picture.pixelColor(x, mid(wider).y()), background);
}

void TestGradientSurfaces::zoomArea()
{
    const QRect image = spectrum->getImageBorder();
    // Puts the marker near the right end of the top edge, away from the sampled points.
    spectrum->setColor(hsb(0.9, 1.0, 1.0));
    // Fractions of the image, not pixels: 0.25 * 188 = 47 from the left edge and half the width
    // across, so it ends at 141.
    const QRectF area(0.25, 0.25, 0.5, 0.5);
    spectrum->setZoomArea(area);
    QCOMPARE(spectrum->getZoomArea(), area);
    // Its left edge: image left + 47 - 1, an antialiased light grey line.
    const QPoint edge(image.left() + 46, mid(image).y());
    const QPoint inside(image.left() + 60, mid(image).y());
    const QPoint outside(image.left() + 20, mid(image).y());
    // The same picture without the frame is the baseline, so the checks need no knowledge of the
    // colours underneath.
    spectrum->setZoomAreaIndicationEnabled(false);
    const QImage plain = spectrum->grab().toImage();
    spectrum->setZoomAreaIndicationEnabled(true);
    const QImage framed = spectrum->grab().toImage();
    QCOMPARE(framed.pixelColor(outside), plain.pixelColor(outside));
    QVERIFY(!colourNear(framed.pixelColor(edge), plain.pixelColor(edge), 10));
    // An antialiased line is blended with the picture below it, hence the wide tolerance of 60.
    QVERIFY(colourNear(framed.pixelColor(edge), QColor(Qt::lightGray), 60));
    // A faint white veil inside.
    const int under = plain.pixelColor(inside).lightness();
    // Lightness must rise, but by less than 40, so the colours under the veil can still be seen.
    const int veiled = framed.pixelColor(inside).lightness();
    QVERIFY2(veiled > under && veiled < under + 40, qPrintable(QStringLiteral("%1 %2").arg(under).arg(veiled)));
}

LP_TEST_MAIN(TestGradientSurfaces)
#include "tst_gradientsurfaces.moc"
