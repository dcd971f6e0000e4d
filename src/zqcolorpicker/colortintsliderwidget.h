#pragma once

#include <QColor>
#include <QGradient>
#include <QWidget>

#include <memory>

class Ui_ColorTintSliderWidget;

namespace ZqColorPickerLib {

class TintPickerWidget;

// The white page's tint control: the vertical tint strip, painted for the
// current temperature from the largest valid tint at the top through white
// to the smallest tint at the bottom, dimmed to the intensity, with a spin box
// (hidden). The strip works on a small scale (-10..10 unless set otherwise,
// -50..50 on the white page); the widget takes and reports tints on the full
// scale of -32767..32767.
class ColorTintSliderWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ColorTintSliderWidget(QWidget* parent = nullptr);
    ~ColorTintSliderWidget() override;

    void setTintRange(int min, int max);
    // A full-scale tint, shown at the nearest strip value; without a signal.
    void setColorTint(int tint);
    int getColorTint() const { return m_tint; }
    void setColorTemp(int cct);
    int getColorTemp() const { return m_colorTemp; }
    // Repaints for the temperature at that intensity; the intensity is not kept.
    void setColorTempAndIntensity(int cct, double intensity);
    void setIntensity(double intensity);
    double getIntensity() const { return m_intensity; }

    void setGradientBackground(TintPickerWidget* picker, const QColor& top, const QColor& middle,
                               const QColor& bottom, double intensity);
    static QGradientStops getGradientStops(const QColor& top, const QColor& middle, const QColor& bottom,
                                           double intensity);
    static QGradientStop getGradientStop(double position, const QColor& color, double intensity);
    void blockInternalSignals(bool block);

    // Strip value to full-scale tint, as reported.
    int fullScaleTint(int stripValue) const;
    int stripValue(int tint) const;

signals:
    void colorTintChanged(int tint);

public slots:
    void onTintPickerWidgetTintChanged(int value);
    void on_colorTintSpinBox_valueChanged(int value);

private:
    void eventColorTintChanged(int value);

    std::unique_ptr<Ui_ColorTintSliderWidget> m_ui;
    int m_tint = 0;
    int m_colorTemp = 0;
    int m_minTint = -10;
    int m_maxTint = 10;
    double m_intensity = 1.0;
};

} // namespace ZqColorPickerLib
