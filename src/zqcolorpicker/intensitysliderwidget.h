#pragma once

#include "zqcolorpicker/sliderpair.h"

#include <QString>
#include <QWidget>

#include <memory>

class Ui_IntensitySliderWidget;

namespace ZqColorPickerLib {

// The picker's intensity control: a slider and a spin box for 0..255 kept in
// step, with the value as a percentage of the maximum beside them. A user
// change in either control is reported once; setIntensity reports nothing.
class IntensitySliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit IntensitySliderWidget(QWidget* parent = nullptr);
    ~IntensitySliderWidget() override;

    void setIntensityRange(int min, int max);
    void setIntensity(int intensity);
    int getIntensity() const { return m_intensity; }
    void blockInternalSignals(bool block);
    // "50.2%" for 128 of 255.
    QString getPercentString(int value) const;

signals:
    void intensityChanged(int intensity);

public slots:
    void onIntensitySliderChanged(int value);
    void onIntensitySpinBoxChanged(int value);

private:
    void userChanged(int value, bool fromSlider);

    std::unique_ptr<Ui_IntensitySliderWidget> m_ui;
    SliderPair m_controls;
    int m_intensity = 255;
    int m_min = 0;
    int m_max = 255;
};

} // namespace ZqColorPickerLib
