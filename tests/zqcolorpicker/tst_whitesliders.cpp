/*
 * Tests the temperature, tint and intensity sliders on their own, stacked in one window without
 * the page that normally joins them. A test changes a slider through its strip, its spin box or a
 * setter, then checks that the stored value, the other control and the signal agree. Setters
 * called by the program are expected to stay silent, except the internal temperature setter. The
 * tests also pin down the number scales: temperatures in steps of 10, tints of up to 32767 shown
 * as 50 strip steps, and intensities from 0 to 255 shown as percentages.
 */
#include "support/surfacetesting.h"
#include "support/testmain.h"

#include "zqcolorpicker/cctpickerwidget.h"
#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/colortempsliderwidget.h"
#include "zqcolorpicker/colortintsliderwidget.h"
#include "zqcolorpicker/intensitysliderwidget.h"
#include "zqcolorpicker/tintpickerwidget.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QFrame>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace ZqColorPickerLib;

// init() and cleanup() run around each test function and each data row, so a value or range set in
// one row does not reach the next.
class TestWhiteSliders : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void temperatureFormAndRange();
    void temperatureFromTheStripIsQuantised();
    void temperatureFromTheSpinBoxIsNot();
    void setColorTempKeepsWhatItIsGiven();
    void temperatureGradientFollowsTheIntensity_data();
    void temperatureGradientFollowsTheIntensity();
    void tintScale_data();
    void tintScale();
    void tintShownOnTheStrip_data();
    void tintShownOnTheStrip();
    void tintGradient();
    void intensityControls_data();
    void intensityControls();
    void percentagesOfAnotherRange();

private:
    // Parent of the three sliders, so resetting it deletes them and their child controls. The
    // pointers below must not be used after that.
    std::unique_ptr<SurfaceWindow> window;
    ColorTempSliderWidget* temp = nullptr;
    ColorTintSliderWidget* tint = nullptr;
    IntensitySliderWidget* intensity = nullptr;
    CCTPickerWidget* cctStrip = nullptr;
    QSpinBox* cctSpin = nullptr;
    TintPickerWidget* tintStrip = nullptr;
    QSpinBox* tintSpin = nullptr;
};

void TestWhiteSliders::init()
{
    window = std::make_unique<SurfaceWindow>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 12, 0, 0);
    temp = new ColorTempSliderWidget(window.get());
    tint = new ColorTintSliderWidget(window.get());
    intensity = new IntensitySliderWidget(window.get());
    layout->addWidget(temp);
    layout->addWidget(tint);
    layout->addWidget(intensity);
    window->resize(300, 400);
    cctStrip = temp->findChild<CCTPickerWidget*>(QStringLiteral("cctPickerWidget"));
    cctSpin = temp->findChild<QSpinBox*>(QStringLiteral("colorTempSpinBox"));
    tintStrip = tint->findChild<TintPickerWidget*>(QStringLiteral("tintPickerWidget"));
    tintSpin = tint->findChild<QSpinBox*>(QStringLiteral("colorTintSpinBox"));
    QVERIFY(cctStrip && cctSpin && tintStrip && tintSpin);
    QVERIFY(window->showActive());
}

void TestWhiteSliders::cleanup()
{
    window.reset();
}

void TestWhiteSliders::temperatureFormAndRange()
{
    // Visibility is only worth testing because init() has already shown the window; before that
    // the frame would count as hidden in any case. The hidden spin boxes still hold values and are
    // used by later tests.
    QVERIFY(!temp->findChild<QFrame*>(QStringLiteral("cctSpinBoxFrame"))->isVisible());
    QCOMPARE(cctStrip->height(), 45);
    QCOMPARE(cctStrip->getMinimum(), 2000);
    QCOMPARE(cctStrip->getMaximum(), 10000);
    QCOMPARE(cctStrip->getStep(), 10);
    QCOMPARE(cctSpin->minimum(), 2000);
    QCOMPARE(cctSpin->maximum(), 10000);
    QCOMPARE(cctSpin->singleStep(), 10);
    QCOMPARE(cctSpin->suffix(), QStringLiteral(" K"));
    QCOMPARE(temp->getColorTemp(), 4000);
    QCOMPARE(cctStrip->getCCT(), 4000);
    QCOMPARE(cctStrip->getTextColor(), QColor(Qt::black));
    QVERIFY(!tintSpin->isVisible());
    QCOMPARE(tintStrip->width(), 35);
    // This is the range the tint slider starts with. Tests that need the scale of 50 steps have to
    // call setTintRange() first.
    QCOMPARE(tintStrip->getMaximum(), 10);
    QCOMPARE(tintSpin->minimum(), -10);
}

void TestWhiteSliders::temperatureFromTheStripIsQuantised()
{
    QSignalSpy changes(temp, &ColorTempSliderWidget::colorTempChanged);
    cctStrip->eventCCTChanged(4999);
    // The value is cut down to a multiple of 10, not rounded to the nearest: 4999 gives 4990, not
    // 5000. The list holds one entry, so bringing the spin box into line must not send a second
    // signal.
    QCOMPARE(intArguments(changes), QList<int>{4990});
    QCOMPARE(temp->getColorTemp(), 4990);
    QCOMPARE(cctStrip->getCCT(), 4990);
    QCOMPARE(cctSpin->value(), 4990);

    // Typed arrow keys on the strip, and the click that gives it focus.
    QTest::mouseClick(cctStrip, Qt::LeftButton, Qt::NoModifier, QPoint(cctStrip->positionOfValue(3457), 30));
    QVERIFY(cctStrip->hasFocus());
    QCOMPARE(changes.size(), 2);
    QCOMPARE(temp->getColorTemp() % 10, 0);
    const int picked = temp->getColorTemp();
    QTest::keyClick(cctStrip, Qt::Key_Left);
    // The strip has its high temperatures on the left, so the left key adds a step of 10.
    QCOMPARE(intArguments(changes).last(), picked + 10);
}

void TestWhiteSliders::temperatureFromTheSpinBoxIsNot()
{
    QSignalSpy changes(temp, &ColorTempSliderWidget::colorTempChanged);
    cctSpin->setValue(4995);
    // A value from the spin box is kept to the single kelvin, where the strip would have turned
    // 4995 into 4990.
    QCOMPARE(intArguments(changes), QList<int>{4995});
    QCOMPARE(temp->getColorTemp(), 4995);
    QCOMPARE(cctStrip->getCCT(), 4995);

    // The internal setter lets the spin box report; the plain one does not.
    temp->setColorTempInternal(5200);
    QCOMPARE(intArguments(changes).last(), 5200);
    temp->setColorTemp(6000);
    // The two entries are 4995 from the spin box and 5200 from the internal setter; the plain
    // setter has added none.
    QCOMPARE(changes.size(), 2);
}

// The stored 1500 lies outside the range while both controls stop at 2000. The spin box moving
// from 4000 to 2000 must not be taken as input, or it would overwrite the stored value and send a
// signal.
void TestWhiteSliders::setColorTempKeepsWhatItIsGiven()
{
    QSignalSpy changes(temp, &ColorTempSliderWidget::colorTempChanged);
    temp->setColorTemp(1500);
    QCOMPARE(temp->getColorTemp(), 1500);
    QCOMPARE(cctStrip->getCCT(), 2000);
    QCOMPARE(cctSpin->value(), 2000);
    QCOMPARE(changes.size(), 0);
}

void TestWhiteSliders::temperatureGradientFollowsTheIntensity_data()
{
    QTest::addColumn<double>("level");
    QTest::addColumn<QColor>("textColour");
    QTest::newRow("full") << 1.0 << QColor(Qt::black);
    QTest::newRow("half") << 0.5 << QColor(Qt::black);
    // The text turns white below one half, and one half itself still gives black text.
    QTest::newRow("just under half") << 0.49 << QColor(Qt::white);
    QTest::newRow("dark") << 0.0 << QColor(Qt::white);
}

void TestWhiteSliders::temperatureGradientFollowsTheIntensity()
{
    QFETCH(double, level);
    QFETCH(QColor, textColour);
    temp->setIntensity(level);
    QCOMPARE(temp->getIntensity(), level);
    QCOMPARE(cctStrip->getTextColor(), textColour);

    const QGradientStops black = ColorScreenRepresentation::instance()->getBBCGradient().stops();
    const QGradientStops shown = cctStrip->getGradient().stops();
    QCOMPARE(shown.size(), black.size());
    QCOMPARE(cctStrip->getGradient().coordinateMode(), QGradient::StretchToDeviceMode);
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown[i].first, black[i].first);
        // Dimming scales the HSV value and drops the fraction: 255 at 0.49 is 124.95, shown as
        // 124.
        QCOMPARE(shown[i].second.value(), int(black[i].second.value() * level));
        QCOMPARE(shown[i].second.alpha(), 255);
        // At level 0 the stops are black, and a colour without hue reports -1, so the original hue
        // cannot be recovered there.
        if (level > 0.0)
            QCOMPARE(shown[i].second.hsvHue(), black[i].second.hsvHue());
    }
    // The 4000 K stop is white: 255 at half intensity is 127.
    if (level == 0.5)
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QGradientStop& s) {
            return s.second == QColor(127, 127, 127);
        }));
    if (level == 0.0)
        for (const QGradientStop& s : shown)
            QCOMPARE(s.second, QColor(Qt::black));

    // The painted strip shows the dimmed gradient under its texts.
    const QImage picture = cctStrip->grab().toImage();
    const int x = cctStrip->width() / 3;
    // Turns a pixel column back into a temperature, taking the pixel's centre and counting down
    // from 10000 at the left. On a strip 300 wide, x is 100, and 8000 * 100.5 / 300 = 2680 gives
    // 7320 K.
    const QColor expected = ColorScreenRepresentation::instance()->getMinCCTGradientColor(
        10000 - int(8000.0 * (x + 0.5) / cctStrip->width()));
    LP_COMPARE_COLOUR(picture.pixelColor(x, 40), ZqColorPickerUtils::dimmedColor(expected, level), 6);
}

// The tint is the strip value times 32767 / 50, rounded with halves going up: 25 gives 16383.5 and
// so 16384, while -25 gives -16383.5 and so -16383. That is why the two rows are not mirror
// images.
void TestWhiteSliders::tintScale_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("tint");
    QTest::newRow("0") << 0 << 0;
    QTest::newRow("1") << 1 << 655;
    QTest::newRow("-1") << -1 << -655;
    QTest::newRow("25") << 25 << 16384;
    QTest::newRow("-25") << -25 << -16383;
    QTest::newRow("50") << 50 << 32767;
    QTest::newRow("-50") << -50 << -32767;
}

void TestWhiteSliders::tintScale()
{
    QFETCH(int, strip);
    QFETCH(int, tint);
    this->tint->setTintRange(-50, 50);
    QSignalSpy changes(this->tint, &ColorTintSliderWidget::colorTintChanged);
    tintStrip->eventTintChanged(strip);
    QCOMPARE(intArguments(changes), QList<int>{tint});
    QCOMPARE(this->tint->getColorTint(), tint);
    QCOMPARE(tintSpin->value(), strip);

    // The same from the spin box.
    this->tint->setColorTint(12345);
    tintSpin->setValue(strip);
    QCOMPARE(intArguments(changes).last(), tint);
    QCOMPARE(tintStrip->getTint(), strip);
}

void TestWhiteSliders::tintShownOnTheStrip_data()
{
    QTest::addColumn<int>("tint");
    QTest::addColumn<int>("strip");
    // The turning point is half a strip step: 327 * 50 / 32767 is 0.499 and shows as 0, while 328
    // gives 0.5005 and shows as 1.
    QTest::newRow("327 rounds to 0") << 327 << 0;
    QTest::newRow("328 rounds to 1") << 328 << 1;
    QTest::newRow("-328 rounds to -1") << -328 << -1;
    QTest::newRow("largest") << 32767 << 50;
    QTest::newRow("smallest") << -32767 << -50;
}

void TestWhiteSliders::tintShownOnTheStrip()
{
    QFETCH(int, tint);
    QFETCH(int, strip);
    this->tint->setTintRange(-50, 50);
    QSignalSpy changes(this->tint, &ColorTintSliderWidget::colorTintChanged);
    this->tint->setColorTint(tint);
    // The exact tint survives although the strip shows a rounded one. Reading it back from the
    // strip would turn 328 into 655.
    QCOMPARE(this->tint->getColorTint(), tint);
    QCOMPARE(tintStrip->getTint(), strip);
    QCOMPARE(tintSpin->value(), strip);
    QCOMPARE(changes.size(), 0);
}

void TestWhiteSliders::tintGradient()
{
    ColorScreenRepresentation* screen = ColorScreenRepresentation::instance();
    // Three white stops before a temperature is given.
    QGradientStops stops = tintStrip->getGradient().stops();
    QCOMPARE(stops.size(), 3);
    for (const QGradientStop& s : stops)
        QCOMPARE(s.second, QColor(Qt::white));

    tint->setColorTemp(2500);
    stops = tintStrip->getGradient().stops();
    QCOMPARE(tintStrip->getGradient().coordinateMode(), QGradient::StretchToDeviceMode);
    QCOMPARE(stops[0].first, 0.0);
    QCOMPARE(stops[1].first, 0.5);
    QCOMPARE(stops[2].first, 1.0);
    // The top stop uses the largest tint valid at this temperature, but the bottom one uses the
    // full -32767, the same one-sided cap the page applies to its colours.
    const QColor top = screen->getColorForCCTTint(2500, screen->getMaxValidTintForCCT(2500));
    const QColor bottom = screen->getColorForCCTTint(2500, -32767);
    // The expected colour goes through whole-number HSV and back, because that trip can shift an
    // RGB component slightly and the comparison is exact.
    QCOMPARE(stops[0].second, QColor::fromHsv(top.hsvHue(), top.hsvSaturation(), top.value()).toRgb());
    QCOMPARE(stops[1].second, QColor(Qt::white));
    QCOMPARE(stops[2].second, QColor::fromHsv(bottom.hsvHue(), bottom.hsvSaturation(), bottom.value()).toRgb());

    // Painted at an intensity that is not kept; the next repaint uses the stored one.
    tint->setColorTempAndIntensity(2500, 0.2);
    // 255 * 0.2 is 51. The next call names no intensity, so white at that point proves that 0.2
    // was used for one painting only.
    QCOMPARE(tintStrip->getGradient().stops()[1].second, QColor(51, 51, 51));
    tint->setColorTemp(2600);
    QCOMPARE(tintStrip->getGradient().stops()[1].second, QColor(Qt::white));
    tint->setIntensity(0.5);
    QCOMPARE(tintStrip->getGradient().stops()[1].second, QColor(127, 127, 127));
    tint->setIntensity(0.0);
    for (const QGradientStop& s : tintStrip->getGradient().stops())
        QCOMPARE(s.second, QColor(Qt::black));

    // White halfway down the painted strip at full intensity, beside the guide line.
    tint->setIntensity(1.0);
    tint->setTintRange(-50, 50);
    // Puts the strip at its end value of 50, away from 0, which belongs to the middle row sampled
    // below.
    tint->setColorTint(32767);
    const QImage picture = tintStrip->grab().toImage();
    LP_COMPARE_COLOUR(picture.pixelColor(11, tintStrip->height() / 2), QColor(Qt::white), 4);
}

void TestWhiteSliders::intensityControls_data()
{
    QTest::addColumn<bool>("bySlider");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("percent");
    // The percentage is taken of 255 and given to one decimal: 128 / 255 is 50.196 and shows as
    // 50.2%, 1 / 255 is 0.392 and shows as 0.4%.
    QTest::newRow("slider to 128") << true << 128 << "50.2%";
    QTest::newRow("slider to 0") << true << 0 << "0.0%";
    QTest::newRow("spin box to 128") << false << 128 << "50.2%";
    QTest::newRow("spin box to 1") << false << 1 << "0.4%";
}

void TestWhiteSliders::intensityControls()
{
    QFETCH(bool, bySlider);
    QFETCH(int, value);
    QFETCH(QString, percent);
    auto* slider = intensity->findChild<QSlider*>(QStringLiteral("intensitySlider"));
    auto* spin = intensity->findChild<QSpinBox*>(QStringLiteral("intensitySpinBox"));
    auto* label = intensity->findChild<QLabel*>(QStringLiteral("intensityPercentLabel"));
    QCOMPARE(intensity->getIntensity(), 255);
    QCOMPARE(slider->value(), 255);
    QCOMPARE(spin->value(), 255);
    QCOMPARE(label->text(), QStringLiteral("100.0%"));

    QSignalSpy changes(intensity, &IntensitySliderWidget::intensityChanged);
    if (bySlider) {
        slider->setFocus(Qt::TabFocusReason);
        // Stops one above the target so that the key press makes the final step. This sends a
        // signal of its own, which is why only the last one is compared.
        slider->setValue(value + 1);
        QTest::keyClick(slider, Qt::Key_Left); // one step down, as the user would
    } else {
        spin->setFocus(Qt::TabFocusReason);
        // The old 255 has to be selected so that the typed digits replace it. Typing 128 can
        // report 1 and 12 on the way, and again only the last value counts.
        spin->selectAll();
        QTest::keyClicks(spin, QString::number(value));
    }
    QCOMPARE(intArguments(changes).last(), value);
    QCOMPARE(intensity->getIntensity(), value);
    QCOMPARE(slider->value(), value);
    QCOMPARE(spin->value(), value);
    QCOMPARE(label->text(), percent);

    changes.clear();
    intensity->setIntensity(255);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(label->text(), QStringLiteral("100.0%"));
    QCOMPARE(slider->value(), 255);
}

void TestWhiteSliders::percentagesOfAnotherRange()
{
    QCOMPARE(intensity->getPercentString(255), QStringLiteral("100.0%"));
    QCOMPARE(intensity->getPercentString(128), QStringLiteral("50.2%"));
    QCOMPARE(intensity->getPercentString(0), QStringLiteral("0.0%"));
    intensity->setIntensityRange(0, 100);
    QCOMPARE(intensity->getPercentString(25), QStringLiteral("25.0%"));
    // A range of no width would mean dividing by zero, so this case has to give 0.0% instead.
    intensity->setIntensityRange(0, 0);
    QCOMPARE(intensity->getPercentString(0), QStringLiteral("0.0%"));
}

LP_TEST_MAIN(TestWhiteSliders)
#include "tst_whitesliders.moc"
