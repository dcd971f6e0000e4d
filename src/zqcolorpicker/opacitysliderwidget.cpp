/*
 * Joins a slider, a spin box and a percentage label to one opacity value. A change in either
 * control goes through userChanged, which passes it to m_controls for mirroring, stores it and
 * emits opacityChanged; setOpacity stores and shows a value without emitting that signal itself.
 */
#include "zqcolorpicker/opacitysliderwidget.h"

#include "ui_opacitysliderwidget.h"

namespace ZqColorPickerLib {

OpacitySliderWidget::OpacitySliderWidget(QWidget* parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui_OpacitySliderWidget>())
{
    m_ui->setupUi(this);
    m_controls = {m_ui->opacitySlider, m_ui->opacitySpinBox, m_ui->opacityPercentLabel};
    connect(m_ui->opacitySlider, &QSlider::valueChanged, this, &OpacitySliderWidget::onOpacitySliderChanged);
    connect(m_ui->opacitySpinBox, &QSpinBox::valueChanged, this, &OpacitySliderWidget::onOpacitySpinBoxChanged);
    setOpacity(255);
}

OpacitySliderWidget::~OpacitySliderWidget() = default;

void OpacitySliderWidget::setOpacity(int opacity)
{
    m_opacity = opacity;
    m_controls.show(opacity, getPercentString(opacity));
}

void OpacitySliderWidget::onOpacitySliderChanged(int value)
{
    userChanged(value, true);
}

void OpacitySliderWidget::onOpacitySpinBoxChanged(int value)
{
    userChanged(value, false);
}

void OpacitySliderWidget::userChanged(int value, bool fromSlider)
{
    m_controls.mirror(value, fromSlider, getPercentString(value));
    // Stored before the signal goes out, so a slot calling getOpacity reads the new value.
    m_opacity = value;
    emit opacityChanged(value);
}

QString OpacitySliderWidget::getPercentString(int value)
{
    return QStringLiteral("%1%").arg(value / 255.0 * 100.0, 0, 'f', 1);
}

} // namespace ZqColorPickerLib
