#pragma once

#include "zqcolorpicker/colorselectorwidget.h"

#include "zqcolor/zqcolor.h"

#include <QGradient>
#include <QTransform>

namespace ZqColorPickerLib {

// Base of the two HSB gradient surfaces: the current hue, saturation and
// brightness (each 0..1), the image rectangle inside the widget on which the
// gradients are drawn, the transform that maps the whole widget onto it, the
// marker of the current colour, arrow-key stepping and mouse picking.
//
// The image keeps room for the focus frame on every side and is a whole odd
// number of steps high, so that with the zoomed grid's step it lines up with
// the grid's rows. A widget too small for one step has no image: it shows no
// gradient and picks nothing.
class GradientColorSelectorWidget : public ColorSelectorWidget
{
    Q_OBJECT
public:
    explicit GradientColorSelectorWidget(QWidget* parent = nullptr);

    // Clamps each value to 0..1 (not-a-number becomes 0), stores, repaints and
    // emits the colour of the clamped values.
    void setHsb(double hue, double saturation, double brightness);
    // Plain stores: no clamping, no repaint, no signal.
    void setHue(double hue);
    void setSaturation(double saturation);
    void setBrightness(double brightness);
    double getHue() const;
    double getSaturation() const;
    double getBrightness() const;

    void setStepSize(int size);
    void resetStepSize();
    int getStepSize() const;
    void setHighlightBorderSize(int size);
    void resetHighlightBorderSize();
    // The room kept for the focus frame: 2 while highlighting is off.
    int getHighlightBorderSize() const;

    QRect calculateImageBorder();
    void reloadImages();
    void updateImageTransform();
    QTransform getImageTransform() const;
    QRect getImageBorder() const;
    // False everywhere while there is no image.
    bool isPointWithinImageBorder(const QPoint& point) const;

    // Shows a colour without emitting.
    virtual void setColor(const ZqColor& color) = 0;
    // Sets the colour of a widget point through setHsb.
    virtual void updateHsbFromPoint(const QPoint& point) = 0;
    // The frame line around the image.
    virtual void drawOutline(QPainter& painter);
    // A hook for surfaces whose outline lies off the image; nothing here.
    virtual void adjustBorderForOutline(QRect& rect) const;

    static const QColor OUTLINE_COLOR;
    static const QColor POSITION_INDICATOR_OUTLINE_COLOR;

signals:
    void colorChanged(const ZqColor& color);

public slots:
    // Up and down step the saturation by 0.01 through setHsb.
    virtual void moveUp();
    virtual void moveDown();
    virtual void moveLeft() = 0;
    virtual void moveRight() = 0;

protected:
    void drawPositionIndicator(QPainter& painter, const QPoint& point);
    // True when the image has at least one pixel; the surfaces paint and pick
    // only then.
    bool hasImage() const;
    // The painter set up for a paint of the gradients: image transform, and a
    // clip to the widget rectangle (so to the image).
    void beginImagePainting(QPainter& painter) const;
    // The focus frame around the image, drawn without the image transform.
    void drawFocusFrameIfFocused(QPainter& painter);
    // The values of a point, held to their ranges: the fraction of the image
    // width left of it (at most 0.9999, so the right edge does not wrap to the
    // left one) and the saturation of its row (full at the top). Zero without
    // an image.
    double horizontalFractionAt(const QPoint& point) const;
    double saturationAt(const QPoint& point) const;
    // The viewport rectangle under the image transform, as the outline and the
    // veils cover it.
    QRect veilRect() const;
    // A black veil of the given alpha over the image.
    void drawVeil(QPainter& painter, int alpha) const;
    // Fills rect with a gradient stretched over the widget (so, through the
    // image transform, over the image): left to right, or top to bottom.
    static void fillStretchedGradient(QPainter& painter, const QRect& rect, Qt::Orientation direction,
                                      const QGradientStops& stops);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_hue = 0.0;
    double m_saturation = 1.0;
    double m_brightness = 1.0;
    int m_stepSize = 1;
    int m_highlightBorderSize = 6;
    QTransform m_imageTransform;
    QRect m_imageBorder;
};

} // namespace ZqColorPickerLib
