/*
 * Edits a colour through three rows of slider and spin box, for hue, saturation and brightness. A
 * change in either control of a row reaches userChanged, which passes the value to the row's other
 * control, stores it and emits the resulting colour. setColor runs the opposite way, from a colour
 * to the three fields and then to the controls.
 */
#include "zqcolorpicker/hsbsliderswidget.h"

#include "ui_hsbsliderswidget.h"

namespace ZqColorPickerLib {

HsbSlidersWidget::HsbSlidersWidget(QWidget* parent)
    : ColorSlidersWidget(parent)
    , m_ui(std::make_unique<Ui_HsbSlidersWidget>())
{
    m_ui->setupUi(this);
    // The rows stand in the order of Component, because connectRow and mirrorUserChange pick a row
    // by that enum. Hue is in degrees, so it has no percent label.
    setRows({Row{m_ui->hueSlider, m_ui->hueSpinBox, nullptr},
             Row{m_ui->saturationSlider, m_ui->saturationSpinBox, m_ui->saturationPercentLabel},
             Row{m_ui->brightnessSlider, m_ui->brightnessSpinBox, m_ui->brightnessPercentLabel}});
    connectRow(Hue, this, &HsbSlidersWidget::onHueSliderChanged, &HsbSlidersWidget::onHueSpinBoxChanged);
    connectRow(Saturation, this, &HsbSlidersWidget::onSaturationSliderChanged,
               &HsbSlidersWidget::onSaturationSpinBoxChanged);
    connectRow(Brightness, this, &HsbSlidersWidget::onBrightnessSliderChanged,
               &HsbSlidersWidget::onBrightnessSpinBoxChanged);
    setColor(ZqColor::fromHsv8(0, 255, 255, 255, ColorUtils::GENERIC_RGB));
}

HsbSlidersWidget::~HsbSlidersWidget() = default;

void HsbSlidersWidget::setColor(const ZqColor& color)
{
    const ZqColor hsv = color.toHsv16();
    m_hue = hsv.hue8();
    m_saturation = to8Bit(hsv.saturationF());
    m_brightness = to8Bit(hsv.valueF());
    // The hue controls cannot show -1: they show their minimum, 0.
    showValues({m_hue, m_saturation, m_brightness});
}

ZqColor HsbSlidersWidget::getColor() const
{
    // m_hue goes in as it is, -1 included.
    return ZqColor::fromHsv8(m_hue, m_saturation, m_brightness, 255, ColorUtils::GENERIC_RGB);
}

void HsbSlidersWidget::userChanged(Component component, int value, bool fromSlider)
{
    mirrorUserChange(component, value, fromSlider);
    (component == Hue ? m_hue : component == Saturation ? m_saturation : m_brightness) = value;
    // The field is stored before the signal goes out, so a slot that calls getColor already gets
    // the new value.
    emit colorChanged(getColor());
}

void HsbSlidersWidget::onHueSliderChanged(int value)
{
    userChanged(Hue, value, true);
}

void HsbSlidersWidget::onSaturationSliderChanged(int value)
{
    userChanged(Saturation, value, true);
}

void HsbSlidersWidget::onBrightnessSliderChanged(int value)
{
    userChanged(Brightness, value, true);
}

void HsbSlidersWidget::onHueSpinBoxChanged(int value)
{
    userChanged(Hue, value, false);
}

void HsbSlidersWidget::onSaturationSpinBoxChanged(int value)
{
    userChanged(Saturation, value, false);
}

void HsbSlidersWidget::onBrightnessSpinBoxChanged(int value)
{
    userChanged(Brightness, value, false);
}

} // namespace ZqColorPickerLib
