/*
 * Translates between full-scale tints and the small range shared by a vertical strip and a spin
 * box. A tint set from code goes through stripValue to both controls silently; a value picked in
 * either control goes through fullScaleTint, is stored and leaves as colorTintChanged. The strip's
 * gradient depends on temperature and intensity, so changing either repaints it. setTintRange does
 * not reposition a tint already shown, so the range should be set before the tint.
 */
#include "zqcolorpicker/colortintsliderwidget.h"

#include "ui_colortintsliderwidget.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QLinearGradient>

#include <climits>
#include <cmath>

namespace ZqColorPickerLib {

namespace {
constexpr int kDefaultStripRange = 10;

int flooredTint(double value)
{
    return int(std::floor(qBound(double(INT_MIN), value + 0.5, double(INT_MAX))));
}
} // namespace

ColorTintSliderWidget::ColorTintSliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ColorTintSliderWidget>())
{
    m_ui->setupUi(this);
    m_ui->colorTintSpinBox->hide();
    const QColor grey(Qt::darkGray);
    m_ui->tintPickerWidget->setStyleSheet(
        QStringLiteral("color: rgb(%1, %2, %3)").arg(grey.red()).arg(grey.green()).arg(grey.blue()));
    setTintRange(-kDefaultStripRange, kDefaultStripRange);
    setGradientBackground(m_ui->tintPickerWidget, Qt::white, Qt::white, Qt::white, 1.0);
    m_ui->colorTintSpinBox->setSingleStep(1);
    connect(m_ui->tintPickerWidget, &TintPickerWidget::tintChanged, this,
            &ColorTintSliderWidget::onTintPickerWidgetTintChanged);
}

ColorTintSliderWidget::~ColorTintSliderWidget() = default;

void ColorTintSliderWidget::setTintRange(int min, int max)
{
    m_minTint = min;
    m_maxTint = max;
    m_ui->colorTintSpinBox->setRange(min, max);
    m_ui->tintPickerWidget->setRange(min, max);
}

// The upper end scales both signs, so this mirrors fullScaleTint for ranges symmetric about zero.
// With a range of -50 to 50, a tint of 16384 gives about 25.0 and shows at 25.
int ColorTintSliderWidget::stripValue(int tint) const
{
    return flooredTint(double(m_maxTint) * tint / ColorScreenRepresentation::getMaxTint());
}

int ColorTintSliderWidget::fullScaleTint(int value) const
{
    if (value == 0)
        return 0;
    // Dividing by the end of the same sign gives a positive fraction, and the full-scale end
    // restores the sign. In a range of -50 to 50, -25 gives -16383.5 and rounds to -16383, while
    // 25 gives 16384. An end of zero yields 0 instead of a division by zero.
    if (value < 0)
        return m_minTint == 0 ? 0
                              : flooredTint(ColorScreenRepresentation::getMinTint() * (double(value) / m_minTint));
    return m_maxTint == 0 ? 0 : flooredTint(ColorScreenRepresentation::getMaxTint() * (double(value) / m_maxTint));
}

void ColorTintSliderWidget::setColorTint(int tint)
{
    blockInternalSignals(true);
    // The exact tint is kept, not the rounded strip value. In a range of -50 to 50, a tint of 1000
    // shows at 2, which would convert back to 1311 if the controls were allowed to report it.
    m_tint = tint;
    const int s = stripValue(tint);
    m_ui->colorTintSpinBox->setValue(s);
    m_ui->tintPickerWidget->setTint(s);
    blockInternalSignals(false);
}

void ColorTintSliderWidget::setColorTemp(int cct)
{
    setColorTempAndIntensity(cct, m_intensity);
}

void ColorTintSliderWidget::setColorTempAndIntensity(int cct, double intensity)
{
    m_colorTemp = cct;
    ColorScreenRepresentation* screen = ColorScreenRepresentation::instance();
    // The top end is looked up for this temperature, while the bottom uses one fixed minimum tint.
    // m_intensity stays untouched, so a later setColorTemp paints at the stored intensity again.
    const QColor top = screen->getColorForCCTTint(cct, screen->getMaxValidTintForCCT(cct));
    const QColor bottom = screen->getColorForCCTTint(cct, ColorScreenRepresentation::getMinTint());
    setGradientBackground(m_ui->tintPickerWidget, top, Qt::white, bottom, intensity);
}

void ColorTintSliderWidget::setIntensity(double intensity)
{
    m_intensity = intensity;
    setColorTempAndIntensity(m_colorTemp, intensity);
}

QGradientStop ColorTintSliderWidget::getGradientStop(double position, const QColor& color, double intensity)
{
    return QGradientStop(position, ZqColorPickerUtils::dimmedColor(color, intensity));
}

QGradientStops ColorTintSliderWidget::getGradientStops(const QColor& top, const QColor& middle,
                                                       const QColor& bottom, double intensity)
{
    return {getGradientStop(0.0, top, intensity), getGradientStop(0.5, middle, intensity),
            getGradientStop(1.0, bottom, intensity)};
}

void ColorTintSliderWidget::setGradientBackground(TintPickerWidget* picker, const QColor& top,
                                                  const QColor& middle, const QColor& bottom, double intensity)
{
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setStops(getGradientStops(top, middle, bottom, intensity));
    picker->setGradient(gradient);
}

void ColorTintSliderWidget::blockInternalSignals(bool block)
{
    m_ui->colorTintSpinBox->blockSignals(block);
    m_ui->tintPickerWidget->blockSignals(block);
}

void ColorTintSliderWidget::onTintPickerWidgetTintChanged(int value)
{
    // Unblocked, the spin box would run its own slot and colorTintChanged would go out twice for
    // one move.
    blockInternalSignals(true);
    m_ui->tintPickerWidget->setTint(value);
    m_ui->colorTintSpinBox->setValue(value);
    blockInternalSignals(false);
    eventColorTintChanged(value);
}

// Connected by its name in setupUi. The spin box already holds the value, so just the strip has to
// follow.
void ColorTintSliderWidget::on_colorTintSpinBox_valueChanged(int value)
{
    blockInternalSignals(true);
    m_ui->tintPickerWidget->setTint(value);
    blockInternalSignals(false);
    eventColorTintChanged(value);
}

void ColorTintSliderWidget::eventColorTintChanged(int value)
{
    // Stored before the signal, so a receiver that calls getColorTint reads the new tint.
    m_tint = fullScaleTint(value);
    emit colorTintChanged(m_tint);
}

} // namespace ZqColorPickerLib
