#pragma once

#include "zqcolorpicker/colorsliderswidget.h"

#include <memory>

class Ui_HsbSlidersWidget;

namespace ZqColorPickerLib {

// Hue (whole degrees, -1 for a grey), saturation and brightness (0..255);
// starts on pure red. A grey's hue of -1 is kept, and shown as 0, until the
// hue control is moved.
class HsbSlidersWidget : public ColorSlidersWidget
{
    Q_OBJECT
public:
    explicit HsbSlidersWidget(QWidget* parent = nullptr);
    ~HsbSlidersWidget() override;

    // Shows the colour's HSV conversion; alpha and profile are not kept.
    void setColor(const ZqColor& color) override;
    ZqColor getColor() const;

public slots:
    void onHueSliderChanged(int value);
    void onSaturationSliderChanged(int value);
    void onBrightnessSliderChanged(int value);
    void onHueSpinBoxChanged(int value);
    void onSaturationSpinBoxChanged(int value);
    void onBrightnessSpinBoxChanged(int value);

private:
    enum Component { Hue, Saturation, Brightness };
    void userChanged(Component component, int value, bool fromSlider);

    std::unique_ptr<Ui_HsbSlidersWidget> m_ui;
    int m_hue = 0;
    int m_saturation = 255;
    int m_brightness = 255;
};

} // namespace ZqColorPickerLib
