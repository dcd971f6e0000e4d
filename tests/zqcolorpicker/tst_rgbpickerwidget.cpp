/*
 * Tests a colour page as a whole: three colour surfaces, a zoom control and two slider groups must
 * show one shared colour, and a change made in one of them must reach the others with a single
 * colorChanged. init clears the settings and builds a new window and page for a test row; the test
 * then acts by mouse, key, wheel, drop or code, and showsColour compares the views with the
 * expected colour. Stored zoom level and splitter state take effect in page->reset(), so tests
 * write the settings before calling it.
 */
#include "support/surfacetesting.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/hsbsliderswidget.h"
#include "zqcolorpicker/hsbspectrumwidget.h"
#include "zqcolorpicker/hsbspectrumzoomwidget.h"
#include "zqcolorpicker/hsbtintsandshadeswidget.h"
#include "zqcolorpicker/rgbpickerwidget.h"
#include "zqcolorpicker/rgbsliderswidget.h"
#include "zqcolorpicker/zoomcontrolwidget.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QDataStream>
#include <QDropEvent>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <memory>

using namespace ZqColorPickerLib;

namespace {
// Ties the library entry made in initTestCase to the rows of drops that refer to it by uid.
const QString kPickerRedUid = QStringLiteral("{00000000-0000-0000-0000-00000000c0de}");

ZqColor hsv8(int h, int s, int v)
{
    return ZqColor::fromHsv8(h, s, v, 255, ColorUtils::GENERIC_RGB);
}

// Rounds halves up: 0.5 gives 127.5 + 0.5 = 128, and 0.2 gives 51.5, cut to 51.
int rounded8(double fraction)
{
    return int(std::floor(fraction * 255 + 0.5));
}

using Formats = QMap<QString, QByteArray>;

// A splitter state laid out as QSplitter writes one.
QByteArray craftedSplitterState(qint32 marker, quint32 count, const QList<qint32>& sizes, qint32 handleWidth,
                         qint32 orientation)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // splitterState reads the marker of a genuine state with this same stream version.
    out.setVersion(QDataStream::Qt_5_0);
    // The count is written apart from the sizes, so a caller can announce more entries than really
    // follow.
    out << marker << qint32(1) << count;
    for (qint32 size : sizes)
        out << size;
    // These fields take 1 + 4 + 1 + 4 + 1 = 11 bytes after the sizes.
    out << false << handleWidth << true << orientation << true;
    return bytes;
}
} // namespace

class TestRgbPickerWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnRed();
    void setColorShowsTheConversionEverywhere();
    void aChangeInOneViewReachesTheOthersOnce_data();
    void aChangeInOneViewReachesTheOthersOnce();
    void spectrumDragMovesTheGrid();
    void drops_data();
    void drops();
    void zoomShortcutsAndWheel();
    void zoomLevelSetting_data();
    void zoomLevelSetting();
    void splitterState_data();
    void splitterState();
    void surfacesShownAndSizing();
    void singleSurfacePicksOnCommandClick();
    void tabWalksTheSurfaces();

private:
    // A failed check inside this helper returns from the helper only; the calling test is marked
    // as failed but runs on.
    void showsColour(const ZqColor& c, bool gridToo);

    // Owns the whole widget tree. The pointers below are looked up by object name in init and are
    // valid until cleanup resets the window.
    std::unique_ptr<SurfaceWindow> window;
    RgbPickerWidget* page = nullptr;
    HsbSpectrumWidget* spectrum = nullptr;
    HsbTintsAndShadesWidget* tints = nullptr;
    HsbSpectrumZoomWidget* grid = nullptr;
    ZoomControlWidget* control = nullptr;
    RgbSlidersWidget* rgbSliders = nullptr;
    HsbSlidersWidget* hsbSliders = nullptr;
    QSplitter* splitter = nullptr;
};

void TestRgbPickerWidget::initTestCase()
{
    // Done once for the whole run, because the library is a shared instance that init and cleanup
    // do not touch. It runs before the rows of drops are used.
    ZqColorLibrary::Instance()->createColorWithName(ZqColor::fromRgb8(200, 10, 10), QStringLiteral("Deep red"),
                                                    kPickerRedUid, ZqColorLibrary::kProjectSwatches, QString());
}

void TestRgbPickerWidget::init()
{
    // page->reset() reads the zoom level and splitter state from here and some tests store them,
    // so without clearing, one row would decide the start of the next.
    QSettings().clear();
    window = std::make_unique<SurfaceWindow>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 12, 0, 0);
    page = new RgbPickerWidget(window.get());
    layout->addWidget(page);
    // A fixed size gives the splitter panes and images the same room in each row; tests take their
    // click points from the resulting rectangles.
    window->resize(660, 300);
    spectrum = page->findChild<HsbSpectrumWidget*>(QStringLiteral("hsbSpectrumWidget"));
    tints = page->findChild<HsbTintsAndShadesWidget*>(QStringLiteral("hsbTintsAndShadesWidget"));
    grid = page->findChild<HsbSpectrumZoomWidget*>(QStringLiteral("hsbSpectrumZoomWidget"));
    control = page->findChild<ZoomControlWidget*>(QStringLiteral("zoomControlWidget"));
    rgbSliders = page->findChild<RgbSlidersWidget*>(QStringLiteral("rgbSlidersWidget"));
    hsbSliders = page->findChild<HsbSlidersWidget*>(QStringLiteral("hsbSlidersWidget"));
    splitter = page->findChild<QSplitter*>(QStringLiteral("splitter"));
    QVERIFY(spectrum && tints && grid && control && rgbSliders && hsbSliders && splitter);
    // Keys and focus need an active window, so a row stops here if the window does not get that
    // far.
    QVERIFY(window->showActive());
}

void TestRgbPickerWidget::cleanup()
{
    window.reset();
}

// Every view shows c (the grid only when asked: a pick in it keeps its centre).
void TestRgbPickerWidget::showsColour(const ZqColor& c, bool gridToo)
{
    // A surface that made the colour holds its values before the colour's 32-bit rounding.
    QVERIFY(std::abs(spectrum->getHue() - c.hueF()) < 1e-6);
    QVERIFY(std::abs(spectrum->getSaturation() - c.saturationF()) < 1e-6);
    QVERIFY(std::abs(tints->getBrightness() - c.valueF()) < 1e-6);
    if (gridToo) {
        QCOMPARE(grid->getCenterColor(), c);
        // The area marked in the spectrum must be exactly the one the grid magnifies.
        QCOMPARE(spectrum->getZoomArea(), grid->getZoomArea());
    }
    // The spin boxes show whole steps of 0 to 255, so the fractions are rounded the same way
    // before comparing.
    QCOMPARE(rgbSliders->findChild<QSpinBox*>(QStringLiteral("redSpinBox"))->value(), rounded8(c.redF()));
    QCOMPARE(rgbSliders->findChild<QSpinBox*>(QStringLiteral("greenSpinBox"))->value(), rounded8(c.greenF()));
    // A colour whose hue8 is negative is expected to show hue 0 in the spin box.
    QCOMPARE(hsbSliders->findChild<QSpinBox*>(QStringLiteral("hueSpinBox"))->value(), qMax(0, c.hue8()));
    QCOMPARE(hsbSliders->findChild<QSpinBox*>(QStringLiteral("saturationSpinBox"))->value(),
             rounded8(c.saturationF()));
}

void TestRgbPickerWidget::startsOnRed()
{
    QCOMPARE(page->getColor(), ZqColor(Qt::red));
    showsColour(ZqColor(Qt::red), true);
    // Lined up with the grid from the start; the control is tied to it on reset.
    QCOMPARE(spectrum->getStepSize(), 14);
    QCOMPARE(tints->getStepSize(), 14);
    QVERIFY(spectrum->getHighlightEnabled() && tints->getHighlightEnabled() && grid->getHighlightEnabled());
    QVERIFY(spectrum->getZoomAreaIndicationEnabled());
    // This maximum holds only until reset, which gives the control the grid's range of 1 to 9.
    QCOMPARE(control->getMaximum(), 4);
    page->reset();
    QCOMPARE(control->getMinimum(), 1);
    QCOMPARE(control->getMaximum(), 9);
    QCOMPARE(control->getZoomLevel(), 1);
    QCOMPARE(grid->getZoomLevel(), 1);
    // One row of squares is 14 high, the same as the step size of the surfaces, and 5 is added
    // once for the whole control.
    QCOMPARE(control->height(), 14 * grid->zoomHeightInSquares() + 5);
    // The three surfaces share their rows: same image top and height.
    QCOMPARE(spectrum->getImageBorder().height(), grid->getBackgroundGridRect().height());
    // Both tops are converted to page coordinates, because positions inside two different widgets
    // cannot be compared directly.
    QCOMPARE(spectrum->mapTo(page, spectrum->getImageBorder().topLeft()).y(),
             grid->mapTo(page, grid->getBackgroundGridRect().topLeft()).y());
}

void TestRgbPickerWidget::setColorShowsTheConversionEverywhere()
{
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    const ZqColor white = yxyWhite(2700, 0, 0.7, 0.4);
    page->setColor(white);
    QCOMPARE(changes.size(), 0);
    // The page keeps the colour it was given but makes it opaque, so the expected value differs
    // from white in alpha only.
    ZqColor opaqueWhite = white;
    opaqueWhite.setAlpha8(255);
    QCOMPARE(page->getColor(), opaqueWhite);
    // No conversion is stored: getColor still returns the Yxy form, while the views get the RGB
    // form worked out below.
    QCOMPARE(page->getColor().spec(), ZqColor::Yxy);
    ZqColor shown = opaqueWhite.toRgb16(true);
    shown.setAlpha8(255);
    showsColour(shown, true);
    // Setting a colour from code selects the grid's centre, unlike a pick in the grid, which
    // leaves the centre where it was.
    QCOMPARE(grid->getSelectedColor(), shown);
}

void TestRgbPickerWidget::aChangeInOneViewReachesTheOthersOnce_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("spectrum click") << "spectrum";
    QTest::newRow("tints square click") << "tints";
    QTest::newRow("grid click") << "grid";
    QTest::newRow("grid key") << "grid key";
    QTest::newRow("red slider key") << "rgb";
    QTest::newRow("hue spin box key") << "hsb";
}

void TestRgbPickerWidget::aChangeInOneViewReachesTheOthersOnce()
{
    QFETCH(QString, view);

    page->setColor(hsv8(200, 150, 180));
    // Read after setColor has centred the grid, so it is the centre that a pick in the grid has to
    // leave alone.
    const ZqColor centreBefore = grid->getCenterColor();
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    if (view == QLatin1String("spectrum") || view == QLatin1String("tints")) {
        GradientColorSelectorWidget* surface = view == QLatin1String("spectrum")
                                                   ? static_cast<GradientColorSelectorWidget*>(spectrum)
                                                   : static_cast<GradientColorSelectorWidget*>(tints);
        // The click point is taken inside the image and not the widget, a third across and a
        // quarter down, away from the edges.
        const QRect image = surface->getImageBorder();
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier,
                          image.topLeft() + QPoint(image.width() / 3, image.height() / 4));
    } else if (view.startsWith(QLatin1String("grid"))) {
        // Squares are 14 wide and high, so this is the neighbour one to the right and one up from
        // the centre.
        const QPoint cell = grid->zoomCenter() + QPoint(14, -14);
        // For the key row the click at (1, 1) is there to give the grid the focus; click and key
        // together may still produce only one report.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, view == QLatin1String("grid") ? cell : QPoint(1, 1));
        if (view == QLatin1String("grid key"))
            QTest::keyClick(grid, Qt::Key_Left);
    } else if (view == QLatin1String("rgb")) {
        auto* slider = rgbSliders->findChild<QSlider*>(QStringLiteral("redSlider"));
        slider->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(slider, Qt::Key_Left);
    } else {
        auto* spinBox = hsbSliders->findChild<QSpinBox*>(QStringLiteral("hueSpinBox"));
        spinBox->setFocus(Qt::TabFocusReason);
        QTest::keyClick(spinBox, Qt::Key_Up);
    }
    // More than one report would mean that updating the other views came back as further changes.
    QCOMPARE(changes.size(), 1);
    const ZqColor colour = changes.at(0).at(0).value<ZqColor>();
    // The second argument carries a library uid; a colour picked in a view has none.
    QCOMPARE(changes.at(0).at(1).toString(), QString());
    QCOMPARE(page->getColor(), colour);
    const bool fromGrid = view.startsWith(QLatin1String("grid"));
    // After a pick in the grid the centre differs from the colour, so the grid is left out here
    // and checked separately below.
    showsColour(colour, !fromGrid);
    if (fromGrid) {
        QCOMPARE(grid->getCenterColor(), centreBefore);
        QCOMPARE(grid->getSelectedColor(), colour);
        QCOMPARE(spectrum->getZoomArea(), grid->getZoomArea());
    }
}

void TestRgbPickerWidget::spectrumDragMovesTheGrid()
{
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    const QRect image = spectrum->getImageBorder();
    const QPoint start = image.topLeft() + QPoint(10, 10);
    QTest::mousePress(spectrum, Qt::LeftButton, Qt::NoModifier, start);
    // The press has already moved the area, so this is the place to measure the drag from.
    const QRectF firstArea = spectrum->getZoomArea();
    for (int step = 1; step <= 3; ++step) {
        QTest::mouseMove(spectrum, start + QPoint(30 * step, 5 * step));
        // The press reports once and each move once more, giving 2, 3 and 4.
        QCOMPARE(changes.size(), 1 + step);
        // The grid has to follow during the drag and not only on release.
        QCOMPARE(grid->getCenterColor(), changes.last().at(0).value<ZqColor>());
    }
    QTest::mouseRelease(spectrum, Qt::LeftButton, Qt::NoModifier, start + QPoint(90, 15));
    // The drag ends 90 pixels further right, so the marked area must have moved to the right as
    // well.
    QVERIFY(spectrum->getZoomArea().left() > firstArea.left());
    QCOMPARE(spectrum->getZoomArea(), grid->getZoomArea());
}

void TestRgbPickerWidget::drops_data()
{
    QTest::addColumn<Formats>("formats");
    // Adds Qt's own colour data to the drag, next to whatever formats lists.
    QTest::addColumn<bool>("qtColour");
    QTest::addColumn<bool>("accepted");
    // The colour as colorChanged reports it; for refused rows it is not looked at.
    QTest::addColumn<ZqColor>("colour");
    QTest::addColumn<QString>("uid");

    const ZqColor libraryRed = ZqColor::fromRgb8(200, 10, 10);
    const ZqColor white = yxyWhite(4000, 0, 1.0);
    ZqColor fromRgbLevels = ZqColor::fromNChannelF({1.0, 0.2, 0.3, 0.4}, ColorUtils::RGB, ColorUtils::GENERIC_RGB,
                                                   false);
    // A copy with the same levels, so that only the render type decides between the accepted row
    // and the refused one.
    ZqColor fromXyLevels = fromRgbLevels;
    fromXyLevels.setNChannelRenderType(ZqColor::FromXy);

    // The payload is the uid directly followed by the value text, and the report must contain
    // both.
    QTest::newRow("library colour, uid and value")
        << Formats{{ZQCOLOR_MIME_TYPE, (kPickerRedUid + libraryRed.aName()).toLatin1()}} << false << true << libraryRed
        << kPickerRedUid;
    // No value is sent here, so the colour can only come from the library entry with this uid.
    QTest::newRow("library colour by uid") << Formats{{ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE, kPickerRedUid.toLatin1()}}
                                           << false << true << libraryRed << kPickerRedUid;
    // Value strings carry 16-bit values: the colour arrives as its text form reads.
    const QString hsvText = hsv8(30, 40, 50).aName();
    QTest::newRow("bare HSV value") << Formats{{ZQCOLOR_MIME_TYPE, hsvText.toLatin1()}} << false << true
                                    << ZqColor(hsvText) << QString();
    QTest::newRow("n-channel made from RGB") << Formats{{ZQCOLOR_MIME_TYPE, fromRgbLevels.aName().toLatin1()}}
                                             << false << true << ZqColor(fromRgbLevels.aName()) << QString();
    // Whites belong to the white page.
    QTest::newRow("Yxy white") << Formats{{ZQCOLOR_MIME_TYPE, white.aName().toLatin1()}} << false << false
                               << ZqColor() << QString();
    QTest::newRow("n-channel made from xy") << Formats{{ZQCOLOR_MIME_TYPE, fromXyLevels.aName().toLatin1()}}
                                            << false << false << ZqColor() << QString();
    // Qt's own colour data is a colour drag that no decoder reads: magenta.
    QTest::newRow("Qt colour data only") << Formats{} << true << true << ZqColor(Qt::magenta) << QString();
    QTest::newRow("plain text") << Formats{{QStringLiteral("text/plain"), "red"}} << false << false << ZqColor()
                                << QString();
    QTest::newRow("junk bytes") << Formats{{ZQCOLOR_MIME_TYPE, QByteArray("\xff\x01{;;aRgb;9;", 11)}} << false
                                << false << ZqColor() << QString();
    QTest::newRow("broken value string") << Formats{{ZQCOLOR_MIME_TYPE, "aRgb;0;0;#ffff"}} << false << false
                                         << ZqColor() << QString();
    // A uid without an entry is still a colour drag: it is accepted as magenta and the uid is
    // passed on unchanged.
    QTest::newRow("unknown uid by uid") << Formats{{ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE, "{nobody}"}} << false
                                        << true << ZqColor(Qt::magenta) << QStringLiteral("{nobody}");
}

void TestRgbPickerWidget::drops()
{
    QFETCH(Formats, formats);
    QFETCH(bool, qtColour);
    QFETCH(bool, accepted);
    QFETCH(ZqColor, colour);
    QFETCH(QString, uid);

    // The events keep only a pointer to this data, so it has to live until both have been handled.
    QMimeData mime;
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        mime.setData(it.key(), it.value());
    if (qtColour)
        mime.setColorData(QColor(Qt::green));
    const ZqColor before = page->getColor();
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    const QPoint at = page->rect().center();

    // Events are sent straight to the page, so no real drag runs and the answer can be read as
    // soon as sendEvent returns.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &enter);
    QCOMPARE(enter.isAccepted(), accepted);
    // Both copy and move are offered. Choosing move would tell the source that it may remove its
    // own data.
    if (accepted)
        QCOMPARE(enter.dropAction(), Qt::CopyAction);

    // Sent even when the enter event was refused, so the drop handler must check the data by
    // itself.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page, &drop);
    QCOMPARE(drop.isAccepted(), accepted);
    if (!accepted) {
        QCOMPARE(changes.size(), 0);
        QCOMPARE(page->getColor(), before);
        return;
    }
    QCOMPARE(changes.size(), 1);
    // The colour as decoded, not its conversion.
    QCOMPARE(changes.at(0).at(0).value<ZqColor>(), colour);
    QCOMPARE(changes.at(0).at(1).toString(), uid);
    // The views show the opaque RGB form, the same conversion that
    // setColorShowsTheConversionEverywhere expects.
    ZqColor shown = colour.toRgb16(true);
    shown.setAlpha8(255);
    showsColour(shown, true);
}

void TestRgbPickerWidget::zoomShortcutsAndWheel()
{
    // Ties the control to the grid and starts from level 1, which the level counts below build on.
    page->reset();
    page->setColor(hsv8(120, 128, 200));
    // 28 pixels are two squares of 14, hence the offset of 2 across and 0 down checked at the end.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->zoomCenter() + QPoint(28, 0));
    const ZqColor picked = grid->getSelectedColor();
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    auto level = [this] { return grid->getZoomLevel(); };

    // Equal and Plus both zoom in, since on many keyboards the plus sign is the shifted equals
    // key.
    QTest::keyClick(grid, Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(level(), 2);
    QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(level(), 3);
    // Sent to the spectrum to show that the shortcut does not depend on the grid having the focus.
    QTest::keyClick(spectrum, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(level(), 2);
    QCOMPARE(control->getZoomLevel(), 2);

    auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(20, 20), page->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(page, &event);
    };
    // One level takes 120 units, so 119 in either direction changes nothing, while 240 afterwards
    // goes from 2 to 4.
    wheel(119);
    wheel(-119);
    QCOMPARE(level(), 2);
    wheel(240);
    QCOMPARE(level(), 4);
    // Ten levels up from 4 would be 14; the level stops at 9.
    wheel(1200);
    QCOMPARE(level(), 9);
    wheel(-240);
    QCOMPARE(level(), 7);
    // The lowest int has no positive counterpart and adding to the highest overflows, yet the
    // level must still stop at 1 and 9.
    wheel(std::numeric_limits<int>::min());
    QCOMPARE(level(), 1);
    wheel(std::numeric_limits<int>::max());
    QCOMPARE(level(), 9);

    // Zooming is no colour change: the picked cell keeps its place and colour.
    QCOMPARE(changes.size(), 0);
    // Tells that the selection stayed on its square after all the level changes, not just that no
    // signal came.
    QCOMPARE(grid->getSelectedSquareXOffset(), 2);
    QCOMPARE(grid->getColorInGrid(2, 0), picked);
    QCOMPARE(spectrum->getZoomArea(), grid->getZoomArea());
}

void TestRgbPickerWidget::zoomLevelSetting_data()
{
    // A QVariant lets a row store a number, a text or, when invalid, nothing.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("hueStep");

    QTest::newRow("none: level 1") << QVariant() << 1 << 13;
    QTest::newRow("5") << QVariant(5) << 5 << 7;
    // Levels outside 1 to 9 are kept as stored, but the hue step is that of the nearest end: 2
    // from 9 upwards, 13 from 1 downwards.
    QTest::newRow("12 is kept, with the steps of 9") << QVariant(12) << 12 << 2;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << 1 << 13;
    QTest::newRow("smallest int") << QVariant(std::numeric_limits<int>::min()) << std::numeric_limits<int>::min()
                                  << 13;
    QTest::newRow("largest int") << QVariant(std::numeric_limits<int>::max()) << std::numeric_limits<int>::max()
                                 << 2;
    // The text is a number but exceeds 2147483647, so reading it as an int fails and the level is
    // 1, as if nothing were stored.
    QTest::newRow("beyond an int") << QVariant(QStringLiteral("99999999999")) << 1 << 13;
}

void TestRgbPickerWidget::zoomLevelSetting()
{
    QFETCH(QVariant, stored);
    QFETCH(int, level);
    QFETCH(int, hueStep);

    // With an invalid variant the key is left out altogether, which tests the default.
    if (stored.isValid())
        QSettings().setValue(RgbPickerWidget::ZOOM_LEVEL_SETTING, stored);
    page->reset();
    QCOMPARE(grid->getZoomLevel(), level);
    QCOMPARE(control->getZoomLevel(), level);
    QCOMPARE(grid->getHueStep(), hueStep);
    // The keys still work from wherever the level is.
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    QTest::keyClick(grid, Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_Minus, Qt::ControlModifier);
    page->saveSettings();
    // Compared with the grid and not with the row's level, because plus and minus need not cancel
    // out at the ends: from 9, plus stays at 9 and minus then gives 8.
    QCOMPARE(QSettings().value(RgbPickerWidget::ZOOM_LEVEL_SETTING).toInt(), grid->getZoomLevel());
    QVERIFY(!QSettings().value(RgbPickerWidget::TOP_SPLITTER_STATE_SETTING).toByteArray().isEmpty());
}

void TestRgbPickerWidget::splitterState_data()
{
    QTest::addColumn<QString>("kind");
    // False means that reset must ignore the stored bytes and leave the splitter as it was.
    QTest::addColumn<bool>("restored");

    QTest::newRow("saved by the page") << "saved" << true;
    QTest::newRow("junk bytes") << "junk" << false;
    QTest::newRow("empty") << "empty" << false;
    // Only three sizes follow the announced 2^31; making room for that many 4-byte entries would
    // take 8 GiB.
    QTest::newRow("a size list of 2^31 entries") << "huge count" << false;
    QTest::newRow("negative size") << "negative size" << false;
    QTest::newRow("vertical") << "vertical" << false;
    QTest::newRow("negative handle width") << "negative handle" << false;
    QTest::newRow("cut short") << "cut" << false;
}

void TestRgbPickerWidget::splitterState()
{
    QFETCH(QString, kind);
    QFETCH(bool, restored);

    const QList<int> original = splitter->sizes();
    QList<int> moved = original;
    // What the first pane gains the third one loses, so the total stays the same and the splitter
    // has no reason to rescale the sizes.
    moved[0] += 30;
    moved[2] -= 30;
    splitter->setSizes(moved);
    const QByteArray saved = splitter->saveState();
    // Back to the start, so that only a successful restore can bring the moved sizes back.
    splitter->setSizes(original);
    QCOMPARE(splitter->sizes(), original);

    // The marker is taken from a genuine state, so a crafted state is wrong only in the field its
    // row is about.
    QDataStream in(saved);
    in.setVersion(QDataStream::Qt_5_0);
    qint32 marker = 0;
    in >> marker;
    const QList<qint32> sizes(moved.cbegin(), moved.cend());
    // Stays empty for the "empty" row, which no branch below handles. The "cut" row loses 12
    // bytes: the 11 that follow the sizes and the last byte of the final size.
    QByteArray state;
    if (kind == QLatin1String("saved"))
        state = saved;
    else if (kind == QLatin1String("junk"))
        state = QByteArray("\x00\x00\x00\xff\x7f\xff\xff\xff junk", 13);
    else if (kind == QLatin1String("huge count"))
        state = craftedSplitterState(marker, 0x80000000u, sizes, 5, Qt::Horizontal);
    else if (kind == QLatin1String("negative size"))
        state = craftedSplitterState(marker, 3, {-5, 100, 100}, 5, Qt::Horizontal);
    else if (kind == QLatin1String("vertical"))
        state = craftedSplitterState(marker, 3, sizes, 5, Qt::Vertical);
    else if (kind == QLatin1String("negative handle"))
        state = craftedSplitterState(marker, 3, sizes, -40, Qt::Horizontal);
    else if (kind == QLatin1String("cut"))
        state = saved.left(saved.size() - 12);
    // Has to be stored before reset, which is where the state is read.
    QSettings().setValue(RgbPickerWidget::TOP_SPLITTER_STATE_SETTING, state);

    page->reset();
    QCOMPARE(splitter->sizes(), restored ? moved : original);
    // Orientation and handle width are checked too, since a refused state must not have been
    // applied in part; the vertical and -40 rows would show up here.
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->handleWidth(), 5);
}

void TestRgbPickerWidget::surfacesShownAndSizing()
{
    page->reset();
    page->setSpectrumZoomEnabled(false);
    QVERIFY(grid->isHidden());
    QVERIFY(control->isHidden());
    QVERIFY(!spectrum->getZoomAreaIndicationEnabled());
    // Without the grid there are no squares to line up with, so the surfaces go back to single
    // steps.
    QCOMPARE(spectrum->getStepSize(), 1);
    QCOMPARE(tints->getStepSize(), 1);
    QVERIFY(spectrum->getHighlightEnabled());
    // reset lines them up with the grid again, shown or not.
    page->reset();
    QCOMPARE(spectrum->getStepSize(), 14);
    QCOMPARE(tints->getStepSize(), 14);
    // reset restores the step sizes but does not bring a disabled surface back.
    QVERIFY(grid->isHidden());

    page->setSpectrumEnabled(false);
    // The highlight marks one surface among several, so it goes off when a single one is left and
    // comes back once two are shown.
    QVERIFY(!tints->getHighlightEnabled());
    page->setTintsAndShadesEnabled(false);
    // With the last of the three surfaces gone the splitter hides as well; enabling any one of
    // them has to show it again.
    QVERIFY(splitter->isHidden());
    page->setSpectrumZoomEnabled(true);
    QVERIFY(!splitter->isHidden());
    QVERIFY(!grid->isHidden());
    QVERIFY(!grid->getHighlightEnabled());
    page->setSpectrumEnabled(true);
    QVERIFY(grid->getHighlightEnabled() && spectrum->getHighlightEnabled());

    page->setColorSelectorHighlightEnabled(false);
    // Two surfaces are shown at this point, so the highlight is off because of the switch and not
    // because of the count.
    QVERIFY(!grid->getHighlightEnabled() && !spectrum->getHighlightEnabled() && !tints->getHighlightEnabled());
    page->setRgbSlidersEnabled(false);
    QVERIFY(rgbSliders->isHidden());
    page->setRgbSlidersEnabled(true);
    QVERIFY(!rgbSliders->isHidden());
}

void TestRgbPickerWidget::singleSurfacePicksOnCommandClick()
{
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    QTest::mouseClick(tints, Qt::LeftButton, Qt::ControlModifier, tints->getImageBorder().center());
    // With several surfaces shown, a click with this modifier picks nothing.
    QCOMPARE(changes.size(), 0);

    // Takes the focus away from the page, so the check after the click proves that the click
    // itself focused the surface.
    window->anchor->setFocus();
    page->setSpectrumEnabled(false);
    page->setSpectrumZoomEnabled(false);
    // Hiding the other surfaces gives the remaining one a new size only when the layout runs, so
    // its image is awaited before clicking in it.
    QTRY_VERIFY(tints->getImageBorder().width() > 0);
    QTest::mouseClick(tints, Qt::LeftButton, Qt::ControlModifier, tints->getImageBorder().center());
    QVERIFY(tints->hasFocus());
    QCOMPARE(changes.size(), 1);
}

void TestRgbPickerWidget::tabWalksTheSurfaces()
{
    // The window starts with the focus on its anchor, which is where the walk by Tab begins.
    QVERIFY(window->anchor->hasFocus());
    // Past the zoom control's two buttons.
    for (int tabs = 0; tabs < 3 && !spectrum->hasFocus(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(spectrum->hasFocus());
    // From here the order is spectrum, grid, tints, one Tab each.
    QTest::keyClick(spectrum, Qt::Key_Tab);
    QVERIFY(grid->hasFocus());
    QTest::keyClick(grid, Qt::Key_Tab);
    QVERIFY(tints->hasFocus());
    // Focus by the keyboard makes a surface editable at once.
    QSignalSpy changes(page, &RgbPickerWidget::colorChanged);
    QTest::keyClick(tints, Qt::Key_Left);
    // The key is reported although the surface was reached by Tab and never clicked.
    QCOMPARE(changes.size(), 1);
    QTest::mouseClick(tints, Qt::LeftButton, Qt::NoModifier, tints->getImageBorder().center());
    QCOMPARE(changes.size(), 2);
}

LP_TEST_MAIN(TestRgbPickerWidget)
#include "tst_rgbpickerwidget.moc"
