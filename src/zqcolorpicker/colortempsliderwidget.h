#pragma once

#include <QGradient>
#include <QWidget>

#include <memory>

class Ui_ColorTempSliderWidget;

namespace ZqColorPickerLib {

class CCTPickerWidget;

// The white page's colour-temperature control: the temperature strip over
// the black-body gradient dimmed to the current intensity, with a spin box
// (hidden on the white page). Temperatures picked on the strip are whole
// steps of the screen representation's step (10 K); the value set from code
// is kept as given, also where the controls clamp it to their range.
class ColorTempSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorTempSliderWidget(QWidget* parent = nullptr);
    ~ColorTempSliderWidget() override;

    void setRange(int min, int max);
    // Without a signal.
    void setColorTemp(int cct);
    // Lets the spin box report the change.
    void setColorTempInternal(int cct);
    int getColorTemp() const { return m_colorTemp; }
    void setIntensity(double intensity);
    double getIntensity() const { return m_intensity; }

    void setGradientBackground(CCTPickerWidget* picker, double intensity);
    // The black-body gradient's stops at the intensity.
    static QGradientStops getGradientStops(double intensity);
    void blockInternalSignals(bool block);

signals:
    void colorTempChanged(int colorTemp);

public slots:
    void onCCTPickerWidgetTintChanged(int cct);
    void on_colorTempSpinBox_valueChanged(int value);

private:
    void eventColorTempChanged();
    void showColorTemp(int cct);

    std::unique_ptr<Ui_ColorTempSliderWidget> m_ui;
    int m_colorTemp = 4000;
    int m_minCCT = 0;
    int m_maxCCT = 0;
    double m_intensity = 1.0;
};

} // namespace ZqColorPickerLib
