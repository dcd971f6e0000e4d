/*
 * Keeps a slider, a spin box and a percent label on one intensity value. A change in either
 * control reaches userChanged, which mirrors it to the other, stores it and emits
 * intensityChanged.
 */
#include "zqcolorpicker/intensitysliderwidget.h"

#include "ui_intensitysliderwidget.h"

namespace ZqColorPickerLib {

IntensitySliderWidget::IntensitySliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_IntensitySliderWidget>())
{
    m_ui->setupUi(this);
    m_controls = {m_ui->intensitySlider, m_ui->intensitySpinBox, m_ui->intensityPercentLabel};
    // Set before the connections exist, so a value that the range adjusts does not reach the
    // slots.
    setIntensityRange(m_min, m_max);
    connect(m_ui->intensitySlider, &QSlider::valueChanged, this, &IntensitySliderWidget::onIntensitySliderChanged);
    connect(m_ui->intensitySpinBox, &QSpinBox::valueChanged, this,
            &IntensitySliderWidget::onIntensitySpinBoxChanged);
    setIntensity(255);
}

IntensitySliderWidget::~IntensitySliderWidget() = default;

void IntensitySliderWidget::setIntensityRange(int min, int max)
{
    // Both limits are stored before the controls change, because a control pushed into the new
    // range can signal at once, and the percent text then needs the new maximum.
    m_min = min;
    m_max = max;
    m_ui->intensitySpinBox->setRange(min, max);
    m_ui->intensitySlider->setRange(min, max);
}

void IntensitySliderWidget::setIntensity(int intensity)
{
    m_intensity = intensity;
    m_controls.show(intensity, getPercentString(intensity));
}

void IntensitySliderWidget::blockInternalSignals(bool block)
{
    m_ui->intensitySpinBox->blockSignals(block);
    m_ui->intensitySlider->blockSignals(block);
}

void IntensitySliderWidget::onIntensitySliderChanged(int value)
{
    userChanged(value, true);
}

void IntensitySliderWidget::onIntensitySpinBoxChanged(int value)
{
    userChanged(value, false);
}

void IntensitySliderWidget::userChanged(int value, bool fromSlider)
{
    m_controls.mirror(value, fromSlider, getPercentString(value));
    m_intensity = value;
    emit intensityChanged(m_intensity);
}

QString IntensitySliderWidget::getPercentString(int value) const
{
    // A maximum of 0 gives 0.0 instead of a division by zero. The minimum plays no part: 50 in a
    // range of 50 to 100 reads 50.0%.
    const double percent = m_max == 0 ? 0.0 : double(value) / m_max * 100.0;
    return QStringLiteral("%1%").arg(percent, 0, 'f', 1);
}

} // namespace ZqColorPickerLib
