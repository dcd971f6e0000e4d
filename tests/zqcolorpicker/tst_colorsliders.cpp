/*
 * Drives the RGB and HSB slider panels with real key events and checks that slider, spin box and
 * percent label stay in step. A user change must emit one colour, while the partner control
 * follows without a signal of its own and setColor() emits nothing. Both panels live in a window
 * that is rebuilt for each test, so no slider state carries over. Signal spies record the emitted
 * colours, which are compared with values worked out separately.
 */
#include "support/colourpicking.h"
#include "support/surfacetesting.h"
#include "support/testmain.h"
#include "support/whites.h"

#include "zqcolorpicker/hsbsliderswidget.h"
#include "zqcolorpicker/rgbsliderswidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

using ZqColorPickerLib::ColorSlidersWidget;
using ZqColorPickerLib::HsbSlidersWidget;
using ZqColorPickerLib::RgbSlidersWidget;

namespace {
// Rounds halves up, so 0.5 becomes floor(128.0) = 128. The setColor() test uses it to predict what
// the controls show.
int rounded8(double fraction)
{
    return int(std::floor(fraction * 255 + 0.5));
}
} // namespace

class TestColorSliders : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void initialColours();
    void percentStrings_data();
    void percentStrings();
    void sliderKeysMirrorIntoTheSpinBox();
    void typedHueMovesTheSlider();
    void setColorShowsAndNeverEmits_data();
    void setColorShowsAndNeverEmits();
    void greyKeepsItsHueUntilTheHueMoves();

private:
    // Finds a control by its object name, so renaming one in a panel breaks these tests. A missing
    // name ends the run with a message instead of handing back a null pointer.
    template <class T>
    T* child(QWidget* panel, const char* name)
    {
        T* w = panel->findChild<T*>(QLatin1String(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }

    // Owns both panels as their parent widget. The raw pointers below are valid only between
    // init() and cleanup().
    std::unique_ptr<SurfaceWindow> window;
    RgbSlidersWidget* rgb = nullptr;
    HsbSlidersWidget* hsb = nullptr;
};

// Runs before each test function and each data row, so a test starts from the panels' initial
// colours.
void TestColorSliders::init()
{
    window = std::make_unique<SurfaceWindow>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 12, 0, 0);
    rgb = new RgbSlidersWidget(window.get());
    hsb = new HsbSlidersWidget(window.get());
    layout->addWidget(rgb);
    layout->addWidget(hsb);
    window->resize(320, 220);
    // The window must be active for focus and key events to reach the controls. If this fails, Qt
    // Test does not run the test function.
    QVERIFY(window->showActive());
}

void TestColorSliders::cleanup()
{
    window.reset();
}

// The panels start from different colours: RGB from white, HSB from fully saturated red at hue 0.
void TestColorSliders::initialColours()
{
    for (const char* name : {"redSpinBox", "greenSpinBox", "blueSpinBox"})
        QCOMPARE(child<QSpinBox>(rgb, name)->value(), 255);
    for (const char* name : {"redPercentLabel", "greenPercentLabel", "bluePercentLabel"})
        QCOMPARE(child<QLabel>(rgb, name)->text(), QStringLiteral("100.0%"));
    QCOMPARE(hsb->getColor(), ZqColor::fromHsv8(0, 255, 255, 255, ColorUtils::GENERIC_RGB));
    // Hue is an angle, and 360 would repeat 0.
    QCOMPARE(child<QSlider>(hsb, "hueSlider")->maximum(), 359);
    QCOMPARE(child<QSpinBox>(hsb, "hueSpinBox")->suffix(), QStringLiteral("\u00B0"));
    QCOMPARE(child<QLabel>(hsb, "hueLabel")->toolTip(), QStringLiteral("Hue"));
    QCOMPARE(child<QLabel>(hsb, "brightnessLabel")->toolTip(), QStringLiteral("Value/Brightness"));
    QCOMPARE(child<QLabel>(hsb, "hueSpacerLabel")->text(), QString());
}

// Percentages are taken of 255 and shown with one decimal: 128 / 255 = 0.50196 gives 50.2%, and 1
// / 255 = 0.0039 gives 0.4%.
void TestColorSliders::percentStrings_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("255") << 255 << "100.0%";
    QTest::newRow("128") << 128 << "50.2%";
    QTest::newRow("0") << 0 << "0.0%";
    QTest::newRow("1") << 1 << "0.4%";
    QTest::newRow("254") << 254 << "99.6%";
}

void TestColorSliders::percentStrings()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(ColorSlidersWidget::getPercentString(value), text);
}

void TestColorSliders::sliderKeysMirrorIntoTheSpinBox()
{
    // Red starts at 255 so that the Home key below really moves the slider. From 0 it would change
    // nothing and the count of signals would be one short.
    rgb->setColor(ZqColor::fromRgb8(255, 40, 70));
    auto* slider = child<QSlider>(rgb, "redSlider");
    QSignalSpy changes(rgb, &RgbSlidersWidget::colorChanged);
    QSignalSpy spinBoxChanges(child<QSpinBox>(rgb, "redSpinBox"), &QSpinBox::valueChanged);
    slider->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(slider, Qt::Key_Home); // 0
    // Twelve page steps of 10 reach 120 and eight single steps reach 128. With the Home key that
    // makes 1 + 12 + 8 = 21 changes.
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(slider, Qt::Key_PageUp); // 120
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(slider, Qt::Key_Right); // 128
    QCOMPARE(slider->value(), 128);
    QCOMPARE(child<QSpinBox>(rgb, "redSpinBox")->value(), 128);
    QCOMPARE(child<QLabel>(rgb, "redPercentLabel")->text(), QStringLiteral("50.2%"));
    // One colour per change; the spin box followed silently.
    QCOMPARE(changes.size(), 21);
    // If the mirrored spin box announced its new value, one key press could report a colour twice.
    QCOMPARE(spinBoxChanges.size(), 0);
    QCOMPARE(emitted(changes), ZqColor::fromRgb8(128, 40, 70, 255));
    // The other rows are untouched.
    QCOMPARE(child<QSpinBox>(rgb, "greenSpinBox")->value(), 40);
    QCOMPARE(child<QLabel>(rgb, "bluePercentLabel")->text(), ColorSlidersWidget::getPercentString(70));
}

void TestColorSliders::typedHueMovesTheSlider()
{
    auto* spinBox = child<QSpinBox>(hsb, "hueSpinBox");
    auto* slider = child<QSlider>(hsb, "hueSlider");
    QSignalSpy changes(hsb, &HsbSlidersWidget::colorChanged);
    QSignalSpy sliderChanges(slider, &QSlider::valueChanged);
    spinBox->setFocus(Qt::TabFocusReason);
    // Selects the old number so that the typed digits replace it.
    QTest::keyClick(spinBox, Qt::Key_A, Qt::ControlModifier);
    // The digits pass through 3 and 30, both valid hues, so the panel reports these on the way to
    // 300.
    QTest::keyClicks(spinBox, QStringLiteral("300"));
    // Once per keystroke: 3, 30, 300.
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.at(0).at(0).value<ZqColor>().hue8(), 3);
    QCOMPARE(changes.at(1).at(0).value<ZqColor>().hue8(), 30);
    QCOMPARE(emitted(changes), ZqColor::fromHsv8(300, 255, 255, 255));
    QCOMPARE(slider->value(), 300);
    // The slider has moved to 300 without a signal, the reverse of the previous test.
    QCOMPARE(sliderChanges.size(), 0);
    QTest::keyClick(spinBox, Qt::Key_Up);
    QCOMPARE(changes.size(), 4);
    QCOMPARE(slider->value(), 301);
    // One change to 300: one colour.
    spinBox->setValue(300);
    QCOMPARE(changes.size(), 5);
    QCOMPARE(slider->value(), 300);
    QCOMPARE(emitted(changes).hue8(), 300);
}

// Covers the different kinds of colour a panel can be handed, including transparent and invalid
// ones. The sliders have to show some value for each.
void TestColorSliders::setColorShowsAndNeverEmits_data()
{
    QTest::addColumn<ZqColor>("colour");

    QTest::newRow("half-transparent RGB") << ZqColor::fromRgb8(10, 20, 30, 128);
    QTest::newRow("HSV") << ZqColor::fromHsv8(200, 100, 50, 255);
    QTest::newRow("Yxy white") << yxyWhite(3200, 0, 0.6, 0.5);
    QTest::newRow("n-channel") << ZqColor::fromNChannelF({1.0, 0.2, 0.7, 0.1}, ColorUtils::RGB,
                                                         ColorUtils::GENERIC_RGB, false);
    QTest::newRow("invalid") << ZqColor();
}

void TestColorSliders::setColorShowsAndNeverEmits()
{
    QFETCH(ZqColor, colour);

    // The spies are attached before setColor(), otherwise an unwanted signal would go unnoticed.
    QSignalSpy rgbChanges(rgb, &RgbSlidersWidget::colorChanged);
    QSignalSpy hsbChanges(hsb, &HsbSlidersWidget::colorChanged);
    rgb->setColor(colour);
    hsb->setColor(colour);
    QCOMPARE(rgbChanges.size(), 0);
    QCOMPARE(hsbChanges.size(), 0);

    const int red = rounded8(colour.redF());
    QCOMPARE(child<QSpinBox>(rgb, "redSpinBox")->value(), red);
    QCOMPARE(child<QSlider>(rgb, "redSlider")->value(), red);
    QCOMPARE(child<QLabel>(rgb, "redPercentLabel")->text(), ColorSlidersWidget::getPercentString(red));
    QCOMPARE(child<QSpinBox>(rgb, "blueSpinBox")->value(), rounded8(colour.blueF()));
    const ZqColor hsv = colour.toHsv16();
    // A colour without a hue reports -1, which the spin box shows as 0.
    QCOMPARE(child<QSpinBox>(hsb, "hueSpinBox")->value(), qMax(0, hsv.hue8()));
    QCOMPARE(child<QSpinBox>(hsb, "saturationSpinBox")->value(), rounded8(hsv.saturationF()));
    QCOMPARE(child<QSlider>(hsb, "brightnessSlider")->value(), rounded8(hsv.valueF()));

    // The next user change is opaque and has the generic profile.
    auto* blueSlider = child<QSlider>(rgb, "blueSlider");
    blueSlider->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(blueSlider, Qt::Key_End);
    // End moves blue to 255. A colour whose blue is already there does not change, so no signal is
    // due.
    QCOMPARE(rgbChanges.size(), rounded8(colour.blueF()) == 255 ? 0 : 1);
    // Stepping down to 254 is a real change in every row, so there is a colour to examine even
    // when End had no effect.
    QTest::keyClick(blueSlider, Qt::Key_Left);
    const ZqColor changed = emitted(rgbChanges);
    QCOMPARE(changed.alpha8(), 255);
    // Red and green keep their rounded 8-bit values and alpha becomes 255. The half-transparent
    // row (10, 20, 30, 128) thus yields (10, 20, 254, 255).
    QCOMPARE(changed, ZqColor::fromRgb8(red, rounded8(colour.greenF()), 254, 255));
}

// A grey has hue -1 although the controls show 0. Moving another slider must keep the -1, so that
// the displayed 0 is not mistaken for a chosen red.
void TestColorSliders::greyKeepsItsHueUntilTheHueMoves()
{
    QSignalSpy changes(hsb, &HsbSlidersWidget::colorChanged);
    hsb->setColor(ZqColor::fromRgb8(128, 128, 128));
    QCOMPARE(hsb->getColor().hue8(), -1);
    QCOMPARE(child<QSpinBox>(hsb, "hueSpinBox")->value(), 0);
    QCOMPARE(child<QSlider>(hsb, "hueSlider")->value(), 0);
    auto* saturation = child<QSlider>(hsb, "saturationSlider");
    saturation->setFocus(Qt::MouseFocusReason);
    // One page step raises saturation from 0 to 10, while the hue in the emitted colour stays -1.
    QTest::keyClick(saturation, Qt::Key_PageUp);
    QCOMPARE(emitted(changes), ZqColor::fromHsv8(-1, 10, 128, 255));
    auto* hue = child<QSlider>(hsb, "hueSlider");
    hue->setFocus(Qt::MouseFocusReason);
    // Moving the hue slider from the displayed 0 to 1 replaces the missing hue with a real one.
    QTest::keyClick(hue, Qt::Key_Right);
    QCOMPARE(emitted(changes), ZqColor::fromHsv8(1, 10, 128, 255));
    // One signal per key press; the setColor() call at the start added none.
    QCOMPARE(changes.size(), 2);
}

LP_TEST_MAIN(TestColorSliders)
#include "tst_colorsliders.moc"
