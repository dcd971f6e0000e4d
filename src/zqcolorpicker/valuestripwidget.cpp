/*
 * Maps an integer range onto a pixel track, with the largest value at the start, and turns mouse,
 * key and wheel input into values. Input ends in changeValue, which clamps, stores and repaints
 * before it calls the subclass's reportValue; showValue does the same without the report. Painting
 * works in layers from the background up to the veil, with subclasses supplying the marks and the
 * indicator's place and colour.
 */
#include "zqcolorpicker/valuestripwidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <climits>
#include <cstdlib>

namespace ZqColorPickerLib {

const QColor ValueStripWidget::OUTLINE_COLOR = QColor(Qt::darkGray);
const QColor ValueStripWidget::POSITION_INDICATOR_OUTLINE_COLOR = QColor(48, 48, 48, 255);

namespace {
constexpr int kWheelNotch = 120;
constexpr int kIndicatorRadius = 5;
constexpr int kDisabledVeilAlpha = 100;

int saturated(qint64 value)
{
    // Steps are added in 64 bits and brought back to int here, so a value near the int limits
    // cannot wrap round before it is clamped.
    return int(qBound(qint64(INT_MIN), value, qint64(INT_MAX)));
}
} // namespace

ValueStripWidget::ValueStripWidget(Qt::Orientation orientation, QWidget* parent)
    : ColorSelectorWidget(parent)
    , m_orientation(orientation)
{
    // With tracking on, moves arrive without a button held too, so mouseMoveEvent has to check the
    // buttons itself.
    setAttribute(Qt::WA_MouseTracking);
}

void ValueStripWidget::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void ValueStripWidget::setGradient(const QLinearGradient& gradient)
{
    m_gradient = gradient;
    update();
}

int ValueStripWidget::length() const
{
    return m_orientation == Qt::Horizontal ? width() : height();
}

int ValueStripWidget::clamp(int value) const
{
    // If the minimum exceeds the maximum, the result is the minimum.
    return qMax(m_minimum, qMin(value, m_maximum));
}

int ValueStripWidget::positionOfValue(int value) const
{
    const double span = double(m_maximum) - double(m_minimum);
    // A range of one value would divide by zero, so it sits at the start of the track. For -10 to
    // 10 on a 222 pixel strip, value 5 gives 5 / 20 = 0.25 of a 200 pixel track, which is pixel
    // 61.
    const double f = span == 0.0 ? 0.0 : qBound(0.0, (double(m_maximum) - value) / span, 1.0);
    return int((length() - 2 * TRACK_INSET) * f + TRACK_INSET);
}

int ValueStripWidget::valueOfPosition(int position) const
{
    const int track = length() - 2 * TRACK_INSET;
    // A strip too short for a track picks its largest value.
    const double f = track <= 0 ? 0.0 : qBound(0.0, (position - TRACK_INSET) / double(track), 1.0);
    // The offset from the maximum is cut to a whole number, so a pixel between two values picks
    // the larger one. On a 222 pixel strip with range -10 to 10, pixel 61 gives 10 - 5 = 5 and
    // pixel 60 gives 10 - 4 = 6.
    return clamp(int(m_maximum - qint64((double(m_maximum) - double(m_minimum)) * f)));
}

void ValueStripWidget::showValue(int value)
{
    m_value = clamp(value);
    update();
}

void ValueStripWidget::changeValue(int value)
{
    showValue(value);
    // The report carries the clamped value and follows the store, so a receiver that calls
    // getValue reads the same number. It is sent even when the value did not change.
    reportValue(m_value);
}

// ---------------------------------------------------------------------------
// Input

int ValueStripWidget::positionOf(const QMouseEvent* event) const
{
    const QPoint p = event->position().toPoint();
    return m_orientation == Qt::Horizontal ? p.x() : p.y();
}

void ValueStripWidget::mousePressEvent(QMouseEvent* event)
{
    // A press picks only once editing is enabled, which mouseReleaseEvent does; until then a click
    // leaves the value alone.
    if (getEditingEnabled())
        changeValue(valueOfPosition(positionOf(event)));
    // The event stays ignored even after it was used, so Qt offers it to the parent as well.
    event->ignore();
}

void ValueStripWidget::mouseMoveEvent(QMouseEvent* event)
{
    // The editing flag is not asked: a drag after a press that only gave
    // focus still picks.
    if (event->buttons() == Qt::LeftButton)
        changeValue(valueOfPosition(positionOf(event)));
    event->ignore();
}

void ValueStripWidget::mouseReleaseEvent(QMouseEvent* event)
{
    setEditingEnabled(true);
    event->ignore();
}

void ValueStripWidget::keyPressEvent(QKeyEvent* event)
{
    const int delta = keyDelta(event->key());
    if (delta == 0) {
        event->ignore();
        return;
    }
    changeValue(saturated(qint64(m_value) + delta));
    event->accept();
}

void ValueStripWidget::wheelEvent(QWheelEvent* event)
{
    const qint64 delta = event->angleDelta().y();
    // Whole notches count: a delta of 240 makes two changes, each clamped and reported by itself,
    // and a delta below 120 makes none.
    const qint64 notches = std::llabs(delta) / kWheelNotch;
    const qint64 change = delta > 0 ? wheelDelta() : -qint64(wheelDelta());
    for (qint64 i = 0; i < notches; ++i)
        changeValue(saturated(m_value + change));
    event->accept();
}

// ---------------------------------------------------------------------------
// Painting

void ValueStripWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawBackground(painter);
    // The indicator has to follow the marks to lie over them, and the veil comes last to dim
    // everything. drawMarks may leave its pen set but not a brush, because drawFrame would fill
    // its rectangle with it.
    drawMarks(painter);
    drawPositionIndicator(painter);
    drawFrame(painter);
    if (!isEnabled())
        drawDisabledVeil(painter);
}

void ValueStripWidget::drawBackground(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(m_gradient);
    // A one pixel outline reaches one pixel beyond the given size, hence the minus one to keep it
    // inside the widget.
    painter.drawRect(0, 0, width() - 1, height() - 1);
    painter.restore();
}

void ValueStripWidget::drawPositionIndicator(QPainter& painter)
{
    const QPoint c = indicatorCentre();
    painter.save();
    painter.setPen(POSITION_INDICATOR_OUTLINE_COLOR);
    painter.setBrush(indicatorFillColor());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawEllipse(QRect(c.x() - kIndicatorRadius, c.y() - kIndicatorRadius, 2 * kIndicatorRadius,
                              2 * kIndicatorRadius));
    painter.restore();
}

void ValueStripWidget::drawFrame(QPainter& painter)
{
    const QRect r = painter.viewport().adjusted(0, 0, -1, -1);
    // With focus, the highlight border replaces the plain outline.
    if (hasFocus()) {
        drawSelectedHighlightBorder(painter, r);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(OUTLINE_COLOR);
    painter.drawRect(r);
    painter.restore();
}

void ValueStripWidget::drawSelectedHighlightBorder(QPainter& painter, const QRect& rect)
{
    if (!getHighlightEnabled())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    // Three nested one pixel rings, black, white and grey, each one pixel further in.
    painter.setPen(Qt::black);
    painter.drawRect(rect);
    painter.setPen(Qt::white);
    painter.drawRect(rect.adjusted(1, 1, -1, -1));
    painter.setPen(OUTLINE_COLOR);
    painter.drawRect(rect.adjusted(2, 2, -2, -2));
    painter.restore();
}

void ValueStripWidget::drawDisabledVeil(QPainter& painter)
{
    painter.save();
    painter.setBrush(QColor(0, 0, 0, kDisabledVeilAlpha));
    painter.drawRect(painter.viewport().adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace ZqColorPickerLib
