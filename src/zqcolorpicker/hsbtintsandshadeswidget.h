#pragma once

#include "zqcolorpicker/gradientcolorselectorwidget.h"

namespace ZqColorPickerLib {

// Tints and shades of the current hue: brightness from black at the left to
// full at the right, saturation from full at the top to none at the bottom.
class HsbTintsAndShadesWidget : public GradientColorSelectorWidget
{
    Q_OBJECT
public:
    explicit HsbTintsAndShadesWidget(QWidget* parent = nullptr);

    // A grey's hue of -1 is stored as 0.
    void setColor(const ZqColor& color) override;

    QPoint getPointFromSaturationAndBrightness(double saturation, double brightness) const;
    // A point right of the image gives 0.9999; the keys and setColor reach 1.
    void getSaturationAndBrightnessFromPoint(const QPoint& point, double& saturation, double& brightness) const;
    void updateHsbFromPoint(const QPoint& point) override;
    void drawGradients(QPainter& painter, const QRect& rect);

public slots:
    void moveLeft() override;
    void moveRight() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawSaturationGradient(QPainter& painter, const QRect& rect);
    void drawBrightnessGradient(QPainter& painter, const QRect& rect);
};

} // namespace ZqColorPickerLib
