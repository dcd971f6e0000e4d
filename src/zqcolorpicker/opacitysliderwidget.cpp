#include "zqcolorpicker/opacitysliderwidget.h"

#include "ui_opacitysliderwidget.h"

namespace ZqColorPickerLib {

OpacitySliderWidget::OpacitySliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_OpacitySliderWidget>())
{
    m_ui->setupUi(this);
    connect(m_ui->opacitySlider, &QSlider::valueChanged, this, &OpacitySliderWidget::onOpacitySliderChanged);
    connect(m_ui->opacitySpinBox, &QSpinBox::valueChanged, this, &OpacitySliderWidget::onOpacitySpinBoxChanged);
    setOpacity(255);
}

OpacitySliderWidget::~OpacitySliderWidget() = default;

void OpacitySliderWidget::blockControls(bool block)
{
    m_ui->opacitySlider->blockSignals(block);
    m_ui->opacitySpinBox->blockSignals(block);
}

void OpacitySliderWidget::setOpacity(int opacity)
{
    blockControls(true);
    m_opacity = opacity;
    m_ui->opacitySpinBox->setValue(opacity);
    m_ui->opacitySlider->setValue(opacity);
    m_ui->opacityPercentLabel->setText(getPercentString(opacity));
    blockControls(false);
}

void OpacitySliderWidget::onOpacitySliderChanged(int value)
{
    blockControls(true);
    m_ui->opacitySpinBox->setValue(value);
    m_ui->opacityPercentLabel->setText(getPercentString(value));
    m_opacity = value;
    blockControls(false);
    emit opacityChanged(value);
}

void OpacitySliderWidget::onOpacitySpinBoxChanged(int value)
{
    blockControls(true);
    m_ui->opacitySlider->setValue(value);
    m_ui->opacityPercentLabel->setText(getPercentString(value));
    m_opacity = value;
    blockControls(false);
    emit opacityChanged(value);
}

QString OpacitySliderWidget::getPercentString(int value)
{
    return QStringLiteral("%1%").arg(value / 255.0 * 100.0, 0, 'f', 1);
}

} // namespace ZqColorPickerLib
