/*
 * Keeps one colour temperature in step between a strip and a spin box. A change made in either
 * control arrives at its slot, is stored and copied to both controls with their signals blocked,
 * and then leaves as a single colorTempChanged. The strip's background is the black-body gradient,
 * rebuilt when the intensity changes.
 */
#include "zqcolorpicker/colortempsliderwidget.h"

#include "ui_colortempsliderwidget.h"

#include "zqcolorpicker/colorscreenrepresentation.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QLinearGradient>
#include <QSignalBlocker>

namespace ZqColorPickerLib {

ColorTempSliderWidget::ColorTempSliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_ColorTempSliderWidget>())
{
    m_ui->setupUi(this);
    m_ui->cctSpinBoxFrame->hide();
    setRange(ColorScreenRepresentation::getMinCCT(), ColorScreenRepresentation::getMaxCCT());
    const int step = ColorScreenRepresentation::getCCTStepSize();
    m_ui->colorTempSpinBox->setSingleStep(step);
    m_ui->cctPickerWidget->setStep(step);
    m_ui->cctPickerWidget->setIntensity(1.0);
    setGradientBackground(m_ui->cctPickerWidget, 1.0);
    connect(m_ui->cctPickerWidget, &CCTPickerWidget::cctChanged, this,
            &ColorTempSliderWidget::onCCTPickerWidgetTintChanged);
    setColorTemp(m_colorTemp);
}

ColorTempSliderWidget::~ColorTempSliderWidget() = default;

void ColorTempSliderWidget::setRange(int min, int max)
{
    m_minCCT = min;
    m_maxCCT = max;
    m_ui->colorTempSpinBox->setRange(min, max);
    m_ui->cctPickerWidget->setRange(min, max);
}

void ColorTempSliderWidget::showColorTemp(int cct)
{
    m_colorTemp = cct;
    m_ui->colorTempSpinBox->setValue(cct);
    m_ui->cctPickerWidget->setCCT(cct);
}

void ColorTempSliderWidget::setColorTemp(int cct)
{
    blockInternalSignals(true);
    showColorTemp(cct);
    blockInternalSignals(false);
}

// With signals live, a value that differs from the spin box's current one runs
// on_colorTempSpinBox_valueChanged, which stores what the box then holds and emits
// colorTempChanged. An equal value makes the box report nothing.
void ColorTempSliderWidget::setColorTempInternal(int cct)
{
    showColorTemp(cct);
}

void ColorTempSliderWidget::setIntensity(double intensity)
{
    m_intensity = intensity;
    m_ui->cctPickerWidget->setIntensity(intensity);
    setGradientBackground(m_ui->cctPickerWidget, intensity);
}

void ColorTempSliderWidget::blockInternalSignals(bool block)
{
    m_ui->colorTempSpinBox->blockSignals(block);
    m_ui->cctPickerWidget->blockSignals(block);
}

void ColorTempSliderWidget::onCCTPickerWidgetTintChanged(int cct)
{
    const int step = ColorScreenRepresentation::getCCTStepSize();
    // Integer division cuts down to a whole step: with a step of 10, 4567 becomes 4560. A step of
    // zero or less leaves the value as it is, which also avoids dividing by zero.
    const int quantised = step > 0 ? cct / step * step : cct;
    setColorTemp(quantised);
    eventColorTempChanged();
}

// Bound by name through setupUi, so renaming this slot or the spin box breaks the link without a
// build error.
void ColorTempSliderWidget::on_colorTempSpinBox_valueChanged(int value)
{
    setColorTemp(value);
    eventColorTempChanged();
}

void ColorTempSliderWidget::eventColorTempChanged()
{
    emit colorTempChanged(m_colorTemp);
}

QGradientStops ColorTempSliderWidget::getGradientStops(double intensity)
{
    QGradientStops stops = ColorScreenRepresentation::instance()->getBBCGradient().stops();
    for (QGradientStop& stop : stops)
        stop.second = ZqColorPickerUtils::dimmedColor(stop.second, intensity);
    return stops;
}

void ColorTempSliderWidget::setGradientBackground(CCTPickerWidget* picker, double intensity)
{
    QLinearGradient gradient(0, 0, 1, 0);
    // The 0 to 1 coordinates stretch over whatever is painted, so the gradient spans the strip at
    // any width.
    gradient.setCoordinateMode(QGradient::StretchToDeviceMode);
    gradient.setStops(getGradientStops(intensity));
    picker->setGradient(gradient);
}

} // namespace ZqColorPickerLib
