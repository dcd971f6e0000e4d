#include "zqcolorpicker/intensitysliderwidget.h"

#include "ui_intensitysliderwidget.h"

namespace ZqColorPickerLib {

IntensitySliderWidget::IntensitySliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_IntensitySliderWidget>())
{
    m_ui->setupUi(this);
    setIntensityRange(m_min, m_max);
    connect(m_ui->intensitySlider, &QSlider::valueChanged, this, &IntensitySliderWidget::onIntensitySliderChanged);
    connect(m_ui->intensitySpinBox, &QSpinBox::valueChanged, this,
            &IntensitySliderWidget::onIntensitySpinBoxChanged);
    setIntensity(255);
}

IntensitySliderWidget::~IntensitySliderWidget() = default;

void IntensitySliderWidget::setIntensityRange(int min, int max)
{
    m_min = min;
    m_max = max;
    m_ui->intensitySpinBox->setRange(min, max);
    m_ui->intensitySlider->setRange(min, max);
}

void IntensitySliderWidget::setIntensity(int intensity)
{
    blockInternalSignals(true);
    m_intensity = intensity;
    m_ui->intensitySpinBox->setValue(intensity);
    m_ui->intensitySlider->setValue(intensity);
    m_ui->intensityPercentLabel->setText(getPercentString(intensity));
    blockInternalSignals(false);
}

void IntensitySliderWidget::blockInternalSignals(bool block)
{
    m_ui->intensitySpinBox->blockSignals(block);
    m_ui->intensitySlider->blockSignals(block);
}

void IntensitySliderWidget::onIntensitySliderChanged(int value)
{
    blockInternalSignals(true);
    m_ui->intensitySpinBox->setValue(value);
    m_ui->intensityPercentLabel->setText(getPercentString(value));
    m_intensity = value;
    blockInternalSignals(false);
    eventIntensityChanged();
}

void IntensitySliderWidget::onIntensitySpinBoxChanged(int value)
{
    blockInternalSignals(true);
    m_ui->intensitySlider->setValue(value);
    m_ui->intensityPercentLabel->setText(getPercentString(value));
    m_intensity = value;
    blockInternalSignals(false);
    eventIntensityChanged();
}

void IntensitySliderWidget::eventIntensityChanged()
{
    emit intensityChanged(m_intensity);
}

QString IntensitySliderWidget::getPercentString(int value) const
{
    const double percent = m_max == 0 ? 0.0 : double(value) / m_max * 100.0;
    return QStringLiteral("%1%").arg(percent, 0, 'f', 1);
}

} // namespace ZqColorPickerLib
