/*
 * Drives the white picker page with clicks, keys, shortcuts, drops and direct calls, and checks
 * that its strips, its surface and the colours it reports agree. A fresh page is built in a window
 * before a test, with a recorder attached to both page signals, and the window is destroyed
 * afterwards. Two paths are told apart: a colour set by the program moves the controls silently,
 * while user input and intensity changes are reported. Expected points are worked out separately
 * through CCTUtils and the screen representation. One library swatch, made once per run, serves
 * the drop by uid.
 */
#include "support/colourpicking.h"
#include "support/dropdata.h"
#include "support/surfacetesting.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/blackbodycurvewidget.h"
#include "zqcolorpicker/cctpickerwidget.h"
#include "zqcolorpicker/colordrag.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colortempsliderwidget.h"
#include "zqcolorpicker/colortintsliderwidget.h"
#include "zqcolorpicker/tintpickerwidget.h"
#include "zqcolorpicker/whitepickerwidget.h"

#include "zqcolor/cctutils.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using namespace ZqColorPickerLib;
using DropData::Formats;

namespace {
// Ties three places together: the swatch is created under this uid, a drop carries nothing but
// this uid, and the page must hand the same uid back with the colour.
const QString kWarmUid = QStringLiteral("{00000000-0000-0000-0000-0000000a3000}");

// Takes any x and y, including points no white can have, which is why the out-of-range rows use it
// instead of yxyWhite(), which starts from a temperature and tint.
ZqColor yxy(double Y, double x, double y)
{
    ZqColor c;
    c.setYxyF(Y, x, y, 1.0, ColorUtils::GENERIC_RGB);
    return c;
}

// What the page makes of a temperature and tint: only the positive side capped.
QPointF xyOfSliders(int cct, int tint)
{
    double x = 0, y = 0;
    // The cap depends on the temperature, so the same tint can be cut at one temperature and kept
    // at another. A tint of -32767 passes through qMin unchanged.
    CCTUtils::getxyFromCCTAndTint(cct, qMin(tint, screen()->getMaxValidTintForCCT(cct)), x, y);
    return QPointF(x, y);
}

QPointF xyOf(const ZqColor& c)
{
    return QPointF(c.getx(), c.gety());
}

// Compares each axis by itself, with the limit included. A NaN coordinate makes its comparison
// false, so a broken point is not taken for a near one.
bool near(QPointF a, QPointF b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance;
}

// The emissions of both page signals in order.
struct Recorder
{
    QStringList events;
    QList<ZqColor> colours;
    QStringList uids;
    QList<double> intensities;

    void clear()
    {
        events.clear();
        colours.clear();
        uids.clear();
        intensities.clear();
    }

    // The page is the context object, so the connections end with it. The lambdas hold a pointer
    // to this recorder, which therefore has to outlive the page. Watching one page twice would
    // record its emissions twice.
    void watch(WhitePickerWidget* page)
    {
        QObject::connect(page, &WhitePickerWidget::colorChanged, page, [this](const ZqColor& c, const QString& uid) {
            events << QStringLiteral("colour");
            colours << c;
            uids << uid;
        });
        QObject::connect(page, &WhitePickerWidget::intensityChanged, page, [this](qreal v) {
            events << QStringLiteral("intensity");
            intensities << v;
        });
    }
};
} // namespace

// Qt Test runs the private slots as tests, apart from the set-up and clean-up ones, and a slot
// ending in _data supplies the rows for its namesake. The helper is private but no slot, so it is
// not run by itself.
class TestWhitePickerWidget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnTheDefaultWhite();
    void setColorKeepsTheColourAndShowsTheNearestWhite();
    void intensityMakesTheColoursY();
    void surfacePickKeepsThePageIntensity();
    void temperatureStripCapsOnlyTheLargestTint_data();
    void temperatureStripCapsOnlyTheLargestTint();
    void tintStripKeys();
    void drops_data();
    void drops();
    void outsideInputLeavesTheControlsOnAValidWhite_data();
    void outsideInputLeavesTheControlsOnAValidWhite();
    void nudgeShortcuts_data();
    void nudgeShortcuts();

private:
    // The controls show a valid white: the surface on the valid area, the
    // temperature strip inside its range.
    void controlsShowAValidWhite();

    // Owns the page through Qt parenting, and the page's controls with it. The raw pointers below
    // are only usable between init() and cleanup().
    std::unique_ptr<SurfaceWindow> window;
    WhitePickerWidget* page = nullptr;
    ColorTempSliderWidget* temp = nullptr;
    ColorTintSliderWidget* tint = nullptr;
    BlackBodyCurveWidget* surface = nullptr;
    CCTPickerWidget* cctStrip = nullptr;
    TintPickerWidget* tintStrip = nullptr;
    Recorder recorder;
};

void TestWhitePickerWidget::initTestCase()
{
    ZqColorLibrary::Instance()->createColorWithName(yxyWhite(3000, 2000, 0.3), QStringLiteral("Warm"), kWarmUid,
                                                    ZqColorLibrary::kProjectSwatches, QString());
}

// The recorder outlives the pages, so it is emptied here before it watches the new one. It is
// attached after construction, which means signals sent while the page is built are not seen.
void TestWhitePickerWidget::init()
{
    window = std::make_unique<SurfaceWindow>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 12, 0, 0);
    page = new WhitePickerWidget(window.get());
    layout->addWidget(page);
    window->resize(460, 360);
    temp = page->findChild<ColorTempSliderWidget*>(QStringLiteral("cctSliderWidget"));
    tint = page->findChild<ColorTintSliderWidget*>(QStringLiteral("tintSliderWidget"));
    surface = page->findChild<BlackBodyCurveWidget*>(QStringLiteral("blackBodyCurveWidget"));
    cctStrip = page->findChild<CCTPickerWidget*>(QStringLiteral("cctPickerWidget"));
    tintStrip = page->findChild<TintPickerWidget*>(QStringLiteral("tintPickerWidget"));
    // The tests use these pointers without checking them. When this fails, Qt Test skips the test
    // function instead of running it on a null pointer.
    QVERIFY(temp && tint && surface && cctStrip && tintStrip);
    recorder.clear();
    recorder.watch(page);
    QVERIFY(window->showActive());
}

void TestWhitePickerWidget::cleanup()
{
    window.reset();
}

// A failed check returns from this helper only, so the calling test is marked as failed but
// carries on with its next line.
void TestWhitePickerWidget::controlsShowAValidWhite()
{
    QVERIFY2(temp->getColorTemp() >= 2000 && temp->getColorTemp() <= 10000,
             qPrintable(QString::number(temp->getColorTemp())));
    // Checked before the conversion to a pixel below, since a NaN or infinite coordinate has no
    // meaningful integer position.
    QVERIFY(std::isfinite(surface->getx()) && std::isfinite(surface->gety()));
    const QPoint base = CCTImageCreator().getPointFromxy(surface->getx(), surface->gety(), surface->getImage());
    const QPoint vertex = screen()->getClosestBasePointInValidxyScreenArea(base);
    // A point just outside the area still passes when its horizontal and vertical distances to the
    // closest valid point add up to 6 pixels or less, for example 3 across and 3 down.
    QVERIFY(screen()->pointIsWithinValidxyScreenArea(base) || (base - vertex).manhattanLength() <= 6);
}

void TestWhitePickerWidget::startsOnTheDefaultWhite()
{
    const ZqColor white = ColorScreenRepresentation::getDefaultxySwatchColor();
    QCOMPARE(page->getColor().aName(), white.aName());
    QCOMPARE(page->getIntensity(), 1.0);
    QVERIFY(std::abs(temp->getColorTemp() - 4000) <= 10);
    QVERIFY(std::abs(tint->getColorTint()) <= 10);
    // A tint slider on its own starts with a range of 10 either way, so 50 shows that the page has
    // set the range.
    QCOMPARE(tintStrip->getMaximum(), 50);
    QCOMPARE(tintStrip->getMinimum(), -50);
    QCOMPARE(surface->getx(), white.getx());
    QVERIFY(surface->isInRange());
    QVERIFY(page->acceptDrops());
    QVERIFY(recorder.events.isEmpty());
}

// Three colours are kept apart here: the one given, which getColor() returns unchanged; the valid
// one, which has the same Y of 0.8 but a moved x and y; and the one on the controls, which follows
// the valid one.
void TestWhitePickerWidget::setColorKeepsTheColourAndShowsTheNearestWhite()
{
    const ZqColor green = yxy(0.8, 0.30, 0.45);
    page->setColor(green, false);
    QCOMPARE(page->getColor().aName(), green.aName());
    QCOMPARE(page->getIntensity(), 0.8);
    const ZqColor valid = page->getValidColor();
    QCOMPARE(valid.getY(), 0.8);
    QCOMPARE(xyOf(valid), xyOf(screen()->getClosestValidxyColor(green)));
    QVERIFY(xyOf(valid) != xyOf(green));
    // The controls show the nearest valid white, and the surface warns.
    QVERIFY(near(QPointF(surface->getx(), surface->gety()), xyOf(valid), 0.004));
    QVERIFY(!surface->isInRange());
    QCOMPARE(surface->getIntensity(), 0.8);
    // The sliders must hold the temperature and tint of the valid colour, not those of the green
    // that was set.
    int cct = 0, t = 0;
    QVERIFY(CCTUtils::getCCTAndTintFromxy(valid.getx(), valid.gety(), cct, t));
    QCOMPARE(temp->getColorTemp(), cct);
    QCOMPARE(tint->getColorTint(), t);
    QCOMPARE(temp->getIntensity(), 0.8);
    QVERIFY(recorder.events.isEmpty());
}

void TestWhitePickerWidget::intensityMakesTheColoursY()
{
    page->setColor(yxyWhite(3200, 4000, 1.0), true);
    page->onIntensityChanged(0.5);
    // The recorder was not cleared after setColor(), so a single entry also shows that setColor()
    // sent nothing and that the page does not echo the intensity it was just given.
    QCOMPARE(recorder.events, QStringList{QStringLiteral("colour")});
    const ZqColor made = recorder.colours.last();
    QCOMPARE(made.spec(), ZqColor::Yxy);
    QCOMPARE(made.getY(), 0.5);
    // The new colour is rebuilt from the two slider values, so its x and y are compared with the
    // point those sliders stand for and not with the colour set before.
    QCOMPARE(xyOf(made), xyOfSliders(temp->getColorTemp(), tint->getColorTint()));
    QCOMPARE(recorder.uids.last(), QString());
    QCOMPARE(page->getColor().aName(), made.aName());
    // Everything dims.
    QCOMPARE(surface->getIntensity(), 0.5);
    QCOMPARE(temp->getIntensity(), 0.5);
    QCOMPARE(tint->getIntensity(), 0.5);
    // Stop 1 is the white middle of the tint strip. 255 times 0.5 is 127.5, which is cut to 127.
    QCOMPARE(tintStrip->getGradient().stops()[1].second, QColor(127, 127, 127));
}

void TestWhitePickerWidget::surfacePickKeepsThePageIntensity()
{
    page->onIntensityChanged(0.4);
    recorder.clear();
    // The point is found on the scaled image, so the image's offset inside the widget has to be
    // added to get a position that can be clicked.
    const QPoint at = CCTImageCreator().getPointFromCCTAndTint(3000, 3000, &surface->getScaledImage())
                      + surface->imageOffset();
    QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(recorder.events, QStringList{QStringLiteral("colour")});
    const ZqColor picked = recorder.colours.last();
    QCOMPARE(picked.getY(), 0.4);
    QCOMPARE(xyOf(picked), QPointF(surface->getx(), surface->gety()));
    QCOMPARE(recorder.uids.last(), QString());
    // The strips follow the pick.
    QVERIFY(std::abs(temp->getColorTemp() - 3000) < 60);
    QVERIFY(std::abs(tint->getColorTint() - 3000) < 1500);
}

void TestWhitePickerWidget::temperatureStripCapsOnlyTheLargestTint_data()
{
    QTest::addColumn<int>("tint");
    QTest::addColumn<bool>("capped");
    QTest::newRow("above the largest valid tint") << 32767 << true;
    QTest::newRow("strongly negative") << -32767 << false;
}

void TestWhitePickerWidget::temperatureStripCapsOnlyTheLargestTint()
{
    QFETCH(int, tint);
    QFETCH(bool, capped);
    page->setColor(yxyWhite(6000, 0, 0.7), true);
    // The fetched column hides the member of the same name, so the slider is reached through this.
    this->tint->setColorTint(tint);
    QTest::mouseClick(cctStrip, Qt::LeftButton, Qt::NoModifier, QPoint(cctStrip->positionOfValue(2500), 30));
    // The click picks to within a pixel's worth of temperature.
    const int cct = temp->getColorTemp();
    QVERIFY(std::abs(cct - 2500) <= 20);
    QCOMPARE(recorder.events, QStringList{QStringLiteral("colour")});
    const ZqColor made = recorder.colours.last();
    double x = 0, y = 0;
    const int largest = screen()->getMaxValidTintForCCT(cct);
    // Makes sure the capped row really tests the cap: the largest valid tint at the picked
    // temperature has to lie below 32767, or capping would change nothing.
    QVERIFY(largest < tint || !capped);
    CCTUtils::getxyFromCCTAndTint(cct, capped ? largest : tint, x, y);
    QCOMPARE(xyOf(made), QPointF(x, y));
    QCOMPARE(made.getY(), 0.7);
    // The surface shows the same point; the tint strip is painted for 2500 K.
    QCOMPARE(QPointF(surface->getx(), surface->gety()), QPointF(x, y));
    QCOMPARE(this->tint->getColorTemp(), cct);
}

void TestWhitePickerWidget::tintStripKeys()
{
    page->setColor(yxyWhite(5000, 0, 1.0), true);
    const int cct = temp->getColorTemp();
    // Focus is given without a click, because a click on the strip would pick a tint and spoil the
    // count of two key steps.
    tintStrip->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tintStrip, Qt::Key_Up);
    QTest::keyClick(tintStrip, Qt::Key_Up);
    QCOMPARE(recorder.events.size(), 2);
    // The strip's 50 steps cover 32767, so step 2 is 2 * 32767 / 50 = 1310.68, rounded to 1311.
    QCOMPARE(tint->getColorTint(), 1311); // strip 2 of 50
    QCOMPARE(xyOf(recorder.colours.last()), xyOfSliders(cct, 1311));
    QCOMPARE(QPointF(surface->getx(), surface->gety()), xyOfSliders(cct, 1311));
}

void TestWhitePickerWidget::drops_data()
{
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("uid");

    const ZqColor white = yxy(0.3, 0.40, 0.39);
    // The two n-channel colours have the same four levels and differ only in their render type, so
    // that type alone decides between the accepted and the refused row.
    ZqColor fromXyLevels = ZqColor::fromNChannelF({0.6, 0.5, 0.4, 0.3}, ColorUtils::RGB, ColorUtils::GENERIC_RGB,
                                                  false);
    fromXyLevels.setNChannelRenderType(ZqColor::FromXy);
    ZqColor fromRgbLevels = fromXyLevels;
    fromRgbLevels.setNChannelRenderType(ZqColor::FromRgb);

    QTest::newRow("Yxy white") << Formats{{ZQCOLOR_MIME_TYPE, white.aName().toLatin1()}} << true << QString();
    QTest::newRow("library white by uid") << Formats{{ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE, kWarmUid.toLatin1()}}
                                          << true << kWarmUid;
    QTest::newRow("n-channel made from xy") << Formats{{ZQCOLOR_MIME_TYPE, fromXyLevels.aName().toLatin1()}} << true
                                            << QString();
    QTest::newRow("RGB refused") << Formats{{ZQCOLOR_MIME_TYPE, ZqColor(Qt::red).aName().toLatin1()}} << false
                                 << QString();
    QTest::newRow("n-channel made from RGB refused")
        << Formats{{ZQCOLOR_MIME_TYPE, fromRgbLevels.aName().toLatin1()}} << false << QString();
    QTest::newRow("unknown uid refused") << Formats{{ColorDrag::LUMAPLOT3_COLOR_MIME_TYPE, "{nobody}"}} << false
                                         << QString();
    QTest::newRow("plain text refused") << Formats{{QStringLiteral("text/plain"), "white"}} << false << QString();
}

void TestWhitePickerWidget::drops()
{
    QFETCH(Formats, formats);
    QFETCH(bool, accepted);
    QFETCH(QString, uid);
    const std::unique_ptr<QMimeData> data = DropData::mimeData(formats);
    const ZqColor before = page->getColor();
    // Drag enter and drop are sent separately and must give the same answer, so a payload turned
    // down on entry is not taken by the drop either.
    QCOMPARE(DropData::sendDragEnter(page, data.get()), accepted);
    QCOMPARE(DropData::sendDrop(page, data.get()), accepted);
    if (!accepted) {
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(page->getColor().aName(), before.aName());
        return;
    }
    const ZqColor dropped = ColorDrag::getColorFromMimeData(data.get());
    // The intensity has to come first, so a listener already has the new intensity when the colour
    // arrives.
    QCOMPARE(recorder.events, (QStringList{QStringLiteral("intensity"), QStringLiteral("colour")}));
    QCOMPARE(recorder.intensities.last(), dropped.getY());
    // The signal carries the colour exactly as dropped, while the page itself stores the nearest
    // valid white. This differs from setColor() with false, which keeps an invalid colour and lets
    // the surface warn.
    QCOMPARE(recorder.colours.last().aName(), dropped.aName());
    QCOMPARE(recorder.uids.last(), uid);
    QCOMPARE(page->getIntensity(), dropped.getY());
    // The page shows the dropped white, moved into the valid area.
    QCOMPARE(xyOf(page->getColor()), xyOf(screen()->getClosestValidxyColor(dropped)));
    QVERIFY(surface->isInRange());
    controlsShowAValidWhite();
}

// The first four rows decode to a colour and are accepted although no white lies there; in the far
// corner x and y add up to 2, where real chromaticities stay within 1. The last three do not
// decode and are refused.
void TestWhitePickerWidget::outsideInputLeavesTheControlsOnAValidWhite_data()
{
    QTest::addColumn<Formats>("formats");
    QTest::addColumn<bool>("accepted");
    const auto text = [](const ZqColor& c) { return Formats{{ZQCOLOR_MIME_TYPE, c.aName().toLatin1()}}; };
    QTest::newRow("no chromaticity") << text(yxy(0.5, 0.0, 0.0)) << true;
    QTest::newRow("x beyond the conversion") << text(yxy(0.5, 0.85, 0.1)) << true;
    QTest::newRow("y beyond the conversion") << text(yxy(0.5, 0.1, 0.95)) << true;
    QTest::newRow("the far corner") << text(yxy(1.0, 1.0, 1.0)) << true;
    QTest::newRow("broken value string") << Formats{{ZQCOLOR_MIME_TYPE, "aYxy;;;,aNchannel;1;2;x;;"}} << false;
    // The length is given because the second byte is zero; without it QByteArray would stop after
    // the first byte.
    QTest::newRow("junk bytes") << Formats{{ZQCOLOR_MIME_TYPE, QByteArray("\xff\x00\x01{;aYxy;9;", 12)}} << false;
    QTest::newRow("empty list") << Formats{{ZQCOLOR_MIME_TYPE, ","}} << false;
}

void TestWhitePickerWidget::outsideInputLeavesTheControlsOnAValidWhite()
{
    QFETCH(Formats, formats);
    QFETCH(bool, accepted);
    const std::unique_ptr<QMimeData> data = DropData::mimeData(formats);
    QCOMPARE(DropData::sendDragEnter(page, data.get()), accepted);
    QCOMPARE(DropData::sendDrop(page, data.get()), accepted);
    controlsShowAValidWhite();
    // The same colours given by the program are kept but shown as valid whites.
    const ZqColor colour = ColorDrag::getColorFromMimeData(data.get());
    recorder.clear();
    page->setColor(colour, false);
    QCOMPARE(page->getColor().aName(), colour.aName());
    controlsShowAValidWhite();
    QVERIFY(recorder.events.isEmpty());
    // And the page still works from there.
    page->onIntensityChanged(0.25);
    QCOMPARE(recorder.colours.last().getY(), 0.25);
    QVERIFY(recorder.colours.last().isValid());
}

void TestWhitePickerWidget::nudgeShortcuts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("shift");
    // Holds the expected sign of the change in x and in y. The Shift rows are the plain rows
    // negated: G is (-1, 1) and Shift+G is (1, -1).
    QTest::addColumn<QPoint>("direction"); // 0: not checked
    QTest::newRow("Ctrl+R") << int(Qt::Key_R) << false << QPoint(1, 0);
    QTest::newRow("Ctrl+Shift+R") << int(Qt::Key_R) << true << QPoint(-1, 0);
    QTest::newRow("Ctrl+G") << int(Qt::Key_G) << false << QPoint(-1, 1);
    QTest::newRow("Ctrl+Shift+G") << int(Qt::Key_G) << true << QPoint(1, -1);
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << false << QPoint(-1, -1);
    QTest::newRow("Ctrl+Shift+B") << int(Qt::Key_B) << true << QPoint(1, 1);
}

void TestWhitePickerWidget::nudgeShortcuts()
{
    QFETCH(int, key);
    QFETCH(bool, shift);
    QFETCH(QPoint, direction);
    page->setColor(yxyWhite(4500, 0, 0.6), true);
    const double x = surface->getx(), y = surface->gety();
    // Attached after setColor(), so it counts only what the shortcut causes. The recorder needs no
    // clearing, as setColor() sends nothing, and the two counts can be compared directly.
    QSignalSpy reports(surface, &BlackBodyCurveWidget::colorChanged);
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
    // The key goes to the window's anchor and not to the page, so the shortcut has to work from
    // elsewhere in the window.
    QTest::keyClick(window->anchor, Qt::Key(key), modifiers);
    QVERIFY(reports.size() >= 1);
    // Each colour the surface reports is the page's, with an empty uid and the page's intensity.
    QCOMPARE(recorder.colours.size(), reports.size());
    for (const QString& uid : recorder.uids)
        QCOMPARE(uid, QString());
    QCOMPARE(xyOf(recorder.colours.last()), QPointF(surface->getx(), surface->gety()));
    QCOMPARE(recorder.colours.last().getY(), 0.6);
    if (direction.x() != 0)
        QCOMPARE(surface->getx() > x ? 1 : -1, direction.x());
    if (direction.y() != 0)
        QCOMPARE(surface->gety() > y ? 1 : -1, direction.y());
    QVERIFY(!window->keysReceived.contains(key));
}

LP_TEST_MAIN(TestWhitePickerWidget)
#include "tst_whitepickerwidget.moc"
