#pragma once

#include "zqcolorpicker/colorselectorwidget.h"

#include <QColor>
#include <QLinearGradient>

namespace ZqColorPickerLib {

// Base of the temperature and tint strips: an integer value held to a range,
// drawn as a circle on a track along the strip's length over a background
// gradient the owning slider supplies. The largest value sits at the start
// of the track (left or top), 11 pixels in from the end, the smallest 11
// pixels in from the far end. Clicks and drags pick the value under the
// mouse, keys and the wheel step it; every user change is clamped, repainted
// and reported. Setting the range alone does not re-clamp the value.
class ValueStripWidget : public ColorSelectorWidget
{
    Q_OBJECT
public:
    ValueStripWidget(Qt::Orientation orientation, QWidget* parent);

    void setRange(int minimum, int maximum);
    int getMinimum() const { return m_minimum; }
    int getMaximum() const { return m_maximum; }
    int getValue() const { return m_value; }
    void setGradient(const QLinearGradient& gradient);
    const QLinearGradient& getGradient() const { return m_gradient; }

    // Pixel along the strip's length where a value sits, and the value of a
    // pixel there, held to the range.
    int positionOfValue(int value) const;
    int valueOfPosition(int position) const;
    int clamp(int value) const;

    void drawSelectedHighlightBorder(QPainter& painter, const QRect& rect) override;

    static constexpr int TRACK_INSET = 11;
    static const QColor OUTLINE_COLOR;
    static const QColor POSITION_INDICATOR_OUTLINE_COLOR;

protected:
    // Clamps, stores and repaints; the report is left to the caller.
    void showValue(int value);
    // A user change: shown, then reported.
    void changeValue(int value);
    virtual void reportValue(int value) = 0;
    // The change a key makes, or 0 for a key the strip leaves to its parent.
    virtual int keyDelta(int key) const = 0;
    // The change of one wheel notch (120 units).
    virtual int wheelDelta() const = 0;
    // What the strip draws between the background and the indicator.
    virtual void drawMarks(QPainter& painter) = 0;
    virtual QPoint indicatorCentre() const = 0;
    virtual QColor indicatorFillColor() const = 0;
    int length() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int positionOf(const QMouseEvent* event) const;
    void drawBackground(QPainter& painter);
    void drawPositionIndicator(QPainter& painter);
    void drawFrame(QPainter& painter);
    void drawDisabledVeil(QPainter& painter);

    Qt::Orientation m_orientation;
    QLinearGradient m_gradient;
    int m_value = 0;
    int m_minimum = -10;
    int m_maximum = 10;
};

} // namespace ZqColorPickerLib
