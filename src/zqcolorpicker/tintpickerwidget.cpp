/*
 * Supplies the tint-specific parts of a vertical value strip: step sizes, guide marks and the look
 * and place of the indicator. The base class handles input, clamping and painting, and calls back
 * into these overrides. A change reported by the base leaves through reportValue as tintChanged,
 * whereas setTint only shows its value.
 */
#include "zqcolorpicker/tintpickerwidget.h"

#include <QPainter>

namespace ZqColorPickerLib {

const QColor TintPickerWidget::POSITION_INDICATOR_FILL_COLOR = QColor(255, 255, 255, 255);
const QColor TintPickerWidget::CENTER_LINE_COLOR = QColor(Qt::darkGray);
const QColor TintPickerWidget::BBC_BLACK_BODY_CURVE_TICK_COLOR = QColor(Qt::darkGray);

namespace {
constexpr int kWheelSteps = 5;
} // namespace

TintPickerWidget::TintPickerWidget(QWidget* parent)
    : ValueStripWidget(Qt::Vertical, parent)
{
}

void TintPickerWidget::setTint(int tint)
{
    showValue(tint);
}

void TintPickerWidget::eventTintChanged(int tint)
{
    changeValue(tint);
}

void TintPickerWidget::reportValue(int value)
{
    emit tintChanged(value);
}

int TintPickerWidget::keyDelta(int key) const
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        return 1;
    case Qt::Key_Left:
    case Qt::Key_Down:
        return -1;
    default:
        return 0;
    }
}

int TintPickerWidget::wheelDelta() const
{
    return kWheelSteps;
}

QPoint TintPickerWidget::indicatorCentre() const
{
    // The base gives the pixel along the height; across the strip the circle stays in the middle.
    return QPoint(width() / 2, positionOfValue(getValue()));
}

QColor TintPickerWidget::indicatorFillColor() const
{
    return POSITION_INDICATOR_FILL_COLOR;
}

void TintPickerWidget::drawMarks(QPainter& painter)
{
    const int w = width();
    const int h = height();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QBrush(CENTER_LINE_COLOR), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The line ends where the indicator's centre stops at the largest and smallest tint.
    painter.drawLine(w / 2, TRACK_INSET, w / 2, h - TRACK_INSET);
    // The tick pen stays set.
    painter.setPen(QPen(QBrush(BBC_BLACK_BODY_CURVE_TICK_COLOR), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // The ticks mirror each other, leaving four pixels free at both edges: at width 30 they cover
    // 4 to 7 and 22 to 25.
    painter.drawLine(4, h / 2, 7, h / 2);
    painter.drawLine(w - 8, h / 2, w - 5, h / 2);
}

} // namespace ZqColorPickerLib
