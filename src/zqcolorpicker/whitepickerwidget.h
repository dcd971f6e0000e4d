#pragma once

#include "zqcolor/zqcolor.h"

#include <QWidget>

#include <memory>

class Ui_WhitePickerWidget;

namespace ZqColorPickerLib {

// The picker's page for white light: the colour-temperature strip along the
// top, the tint strip at the left and the black-body surface. Whichever the
// user moves, the other two follow, and the page reports a Yxy colour whose Y
// is the current intensity. A colour set from outside is kept as given (so
// getColor returns it) while the controls show the nearest valid white;
// setColor never reports. Ctrl+R, Ctrl+G and Ctrl+B nudge the white toward
// red, green and blue, with Shift away from them. Dropped whites set both the
// colour and the intensity.
class WhitePickerWidget : public QWidget
{
    Q_OBJECT
public:
    explicit WhitePickerWidget(QWidget* parent = nullptr);
    ~WhitePickerWidget() override;

    // 4000 K on the black-body curve at full intensity.
    void setDefaultColor();
    // inRange says whether the colour is a valid white; when false the
    // surface warns that it is not.
    void setColor(const ZqColor& color, bool inRange);
    ZqColor getColor() const { return m_color; }
    // The colour whose chromaticity the controls show.
    ZqColor getValidColor() const { return m_validColor; }
    double getIntensity() const { return m_intensity; }

    // The page keeps no settings.
    void reset() {}
    void loadSettings() {}
    void saveSettings() {}

signals:
    void colorChanged(const ZqColor& color, const QString& uid);
    void intensityChanged(qreal intensity);

public slots:
    void onIntensityChanged(qreal intensity);
    void onBlackBodyCurveColorChanged(const ZqColor& color);
    void onColorTempChanged(int cct);
    void onColorTintChanged(int colorTint);
    void onIncreaseRed();
    void onDecreaseRed();
    void onIncreaseGreen();
    void onDecreaseGreen();
    void onIncreaseBlue();
    void onDecreaseBlue();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void initializeConnections();
    void initializeShortcuts();
    void updateCCTAndTintSliders(const ZqColor& color);
    void setBlackBodyCurveWidgetColor(const ZqColor& color, bool inRange);
    void updateColor(int cct, int tint, double intensity);
    void eventColorChanged(const ZqColor& color, const QString& uid);
    void eventIntensityChanged(double intensity);

    std::unique_ptr<Ui_WhitePickerWidget> m_ui;
    ZqColor m_color;
    ZqColor m_validColor;
    double m_intensity = 1.0;
};

} // namespace ZqColorPickerLib
