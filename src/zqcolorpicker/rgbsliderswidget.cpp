/*
 * Keeps three slider and spin box rows in step with one 8-bit RGB triple. A move in either control
 * of a row goes through its slot to userChanged, which updates the partner control, stores the
 * component and emits a colour built from the whole triple. setColor runs the other way, from a
 * colour to the controls, and emits nothing itself.
 */
#include "zqcolorpicker/rgbsliderswidget.h"

#include "ui_rgbsliderswidget.h"

namespace ZqColorPickerLib {

RgbSlidersWidget::RgbSlidersWidget(QWidget* parent)
    : ColorSlidersWidget(parent)
    , m_ui(std::make_unique<Ui_RgbSlidersWidget>())
{
    m_ui->setupUi(this);
    // The rows stand in the order of the Component values used to connect them. setupUi has to run
    // first, because it creates the controls the rows point to.
    setRows({Row{m_ui->redSlider, m_ui->redSpinBox, m_ui->redPercentLabel},
             Row{m_ui->greenSlider, m_ui->greenSpinBox, m_ui->greenPercentLabel},
             Row{m_ui->blueSlider, m_ui->blueSpinBox, m_ui->bluePercentLabel}});
    connectRow(Red, this, &RgbSlidersWidget::onRedSliderChanged, &RgbSlidersWidget::onRedSpinBoxChanged);
    connectRow(Green, this, &RgbSlidersWidget::onGreenSliderChanged, &RgbSlidersWidget::onGreenSpinBoxChanged);
    connectRow(Blue, this, &RgbSlidersWidget::onBlueSliderChanged, &RgbSlidersWidget::onBlueSpinBoxChanged);
    setColor(ZqColor::fromRgb8(255, 255, 255, 255, ColorUtils::GENERIC_RGB));
}

RgbSlidersWidget::~RgbSlidersWidget() = default;

void RgbSlidersWidget::setColor(const ZqColor& color)
{
    m_red = to8Bit(color.redF());
    m_green = to8Bit(color.greenF());
    m_blue = to8Bit(color.blueF());
    showValues({m_red, m_green, m_blue});
}

void RgbSlidersWidget::userChanged(Component component, int value, bool fromSlider)
{
    mirrorUserChange(component, value, fromSlider);
    (component == Red ? m_red : component == Green ? m_green : m_blue) = value;
    // The two components not moved keep their stored values: from white, moving red to 10 reports
    // 10, 255, 255 with alpha 255.
    emit colorChanged(ZqColor::fromRgb8(m_red, m_green, m_blue, 255, ColorUtils::GENERIC_RGB));
}

void RgbSlidersWidget::onRedSliderChanged(int value)
{
    userChanged(Red, value, true);
}

void RgbSlidersWidget::onGreenSliderChanged(int value)
{
    userChanged(Green, value, true);
}

void RgbSlidersWidget::onBlueSliderChanged(int value)
{
    userChanged(Blue, value, true);
}

void RgbSlidersWidget::onRedSpinBoxChanged(int value)
{
    userChanged(Red, value, false);
}

void RgbSlidersWidget::onGreenSpinBoxChanged(int value)
{
    userChanged(Green, value, false);
}

void RgbSlidersWidget::onBlueSpinBoxChanged(int value)
{
    userChanged(Blue, value, false);
}

} // namespace ZqColorPickerLib
