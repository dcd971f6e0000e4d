#pragma once

#include "zqcolorpicker/valuestripwidget.h"

namespace ZqColorPickerLib {

// The vertical tint strip of the white page: the largest tint at the top, a
// centre guide line and two ticks halfway down where the black-body curve's
// tint 0 lies on the white page's symmetric range. Up and Right step up by
// one, Down and Left down; a wheel notch moves five.
class TintPickerWidget : public ValueStripWidget
{
    Q_OBJECT
public:
    explicit TintPickerWidget(QWidget* parent = nullptr);

    // Clamped, shown, not reported.
    void setTint(int tint);
    int getTint() const { return getValue(); }
    // Clamped, shown and reported.
    void eventTintChanged(int tint);

    static const QColor POSITION_INDICATOR_FILL_COLOR;
    static const QColor CENTER_LINE_COLOR;
    static const QColor BBC_BLACK_BODY_CURVE_TICK_COLOR;

signals:
    void tintChanged(int tint);

protected:
    void reportValue(int value) override;
    int keyDelta(int key) const override;
    int wheelDelta() const override;
    void drawMarks(QPainter& painter) override;
    QPoint indicatorCentre() const override;
    QColor indicatorFillColor() const override;
};

} // namespace ZqColorPickerLib
