#pragma once

#include "zqcolorpicker/gradientcolorselectorwidget.h"

#include <QRectF>

namespace ZqColorPickerLib {

// Hue from left to right, saturation from full at the top to none at the
// bottom, with the current brightness laid over the whole image as a black
// veil. It can frame the part of the spectrum the zoomed grid shows.
class HsbSpectrumWidget : public GradientColorSelectorWidget
{
    Q_OBJECT
public:
    explicit HsbSpectrumWidget(QWidget* parent = nullptr);

    // A grey keeps its hue of -1 (the marker sits at the left edge).
    void setColor(const ZqColor& color) override;
    void setZoomAreaIndicationEnabled(bool enabled);
    bool getZoomAreaIndicationEnabled() const;
    QRectF getZoomArea() const;

    QPoint getPointFromHueAndSaturation(double hue, double saturation) const;
    // A point right of the image gives 0.9999, not 1, so it does not wrap back to red.
    void getHueAndSaturationFromPoint(const QPoint& point, double& hue, double& saturation) const;
    void updateHsbFromPoint(const QPoint& point) override;
    // Alpha of the brightness veil: 100 while disabled.
    int getOverlayBrightness() const;
    static int roundCoordinate(double x);
    void drawGradients(QPainter& painter, const QRect& rect);

    static const QColor ZOOM_AREA_OUTLINE_COLOR;
    static const QColor ZOOM_AREA_FILL_COLOR;

public slots:
    // The zoomed grid's extent in fractions of the image: x along the hue,
    // y along 1 - saturation.
    void setZoomArea(const QRectF& area);
    void moveLeft() override;
    void moveRight() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawHueGradient(QPainter& painter, const QRect& rect);
    void drawSaturationGradient(QPainter& painter, const QRect& rect);
    void drawBrightnessOverlay(QPainter& painter);
    void drawZoomArea(QPainter& painter);

    QRectF m_zoomArea = QRectF(0, 0, 0, 0);
    bool m_zoomAreaIndicationEnabled = true;
};

} // namespace ZqColorPickerLib
