#pragma once

#include "zqcolorpicker/colorsliderswidget.h"

#include <memory>

class Ui_RgbSlidersWidget;

namespace ZqColorPickerLib {

// Red, green and blue, 0..255 each; starts on white.
class RgbSlidersWidget : public ColorSlidersWidget
{
    Q_OBJECT
public:
    explicit RgbSlidersWidget(QWidget* parent = nullptr);
    ~RgbSlidersWidget() override;

    // Shows the colour's RGB conversion; alpha and profile are not kept.
    void setColor(const ZqColor& color) override;

public slots:
    void onRedSliderChanged(int value);
    void onGreenSliderChanged(int value);
    void onBlueSliderChanged(int value);
    void onRedSpinBoxChanged(int value);
    void onGreenSpinBoxChanged(int value);
    void onBlueSpinBoxChanged(int value);

private:
    enum Component { Red, Green, Blue };
    void userChanged(Component component, int value, bool fromSlider);

    std::unique_ptr<Ui_RgbSlidersWidget> m_ui;
    int m_red = 255;
    int m_green = 255;
    int m_blue = 255;
};

} // namespace ZqColorPickerLib
