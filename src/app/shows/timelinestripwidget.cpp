/*
 * Paints the time ruler and turns mouse drags on it into playhead or mark positions. A press
 * decides which of the three is dragged, moves convert the pointer's x to a frame and pass it to
 * the show, and the release ends the drag. Near an edge a timer takes over, scrolling the
 * horizontal bar from the last pointer position until the bar stops moving or the button is
 * released.
 */
#include "shows/timelinestripwidget.h"

#include "selection/effecttimeeditwidget.h"
#include "shows/playhead.h"
#include "shows/show.h"
#include "shows/timelinelocation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {
// The frame value that stands for a mark that has not been set.
const quint64 kUnset = quint64(-1);
const int kEdge = 16;
} // namespace

TimelineStripWidget::TimelineStripWidget(TimelineLocation* location, QWidget* parent)
    : QWidget(parent), m_location(location), m_playhead(new Playhead(location, this)),
      m_autoScrollTimer(new QTimer(this))
{
    if (location) {
        connect(location, &TimelineLocation::valuesUpdated, this, &TimelineStripWidget::handleLocationChanged);
        connect(location, &TimelineLocation::newShowSet, this, &TimelineStripWidget::handleSetShow);
    }
    connect(m_autoScrollTimer, &QTimer::timeout, this, &TimelineStripWidget::doAutoScroll);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Seconds, from one second up to a thousand days.
    m_labelIntervals = {1,       5,        15,       30,       60,       90,       120,      300,     600,
                        1800,    3600,     7200,     14400,    21600,    43200,    86400,    432000,  864000,
                        4320000, 8640000,  17280000, 25920000, 34560000, 43200000, 86400000};
}

QSize TimelineStripWidget::sizeHint() const { return m_show ? QSize(500, 15) : minimumSizeHint(); }
QSize TimelineStripWidget::minimumSizeHint() const { return QSize(300, 15); }

void TimelineStripWidget::handleSetShow(Show* show)
{
    // The previous show may be destroyed already (a load drops unused shows);
    // its connections then went with it.
    if (m_show)
        disconnect(m_show, &Show::playheadMoved, this, nullptr);
    m_show = show;
    if (m_show)
        connect(m_show, &Show::playheadMoved, this, [this] { update(); });
    m_playhead->setShow(show);
    update();
}

void TimelineStripWidget::handleLocationChanged() { update(); }

double TimelineStripWidget::labelInterval(int width, double pixelsPerSecond) const
{
    if (pixelsPerSecond <= 0.0)
        return 1.0;
    const double seconds = width / pixelsPerSecond;
    // Takes the first, and so the shortest, interval that gives 2 to 12 labels, which needs the
    // list in ascending order. A ruler of 600 pixels at 10 pixels per second spans 60 seconds: 1
    // would give 60 labels, 5 gives 12 and is chosen. Neighbours in the list are at most five
    // times apart, within the factor of six allowed, so no span between the extremes falls
    // through.
    for (double interval : m_labelIntervals) {
        const double labels = seconds / interval;
        if (labels >= 2.0 && labels <= 12.0)
            return interval;
    }
    return 1.0;
}

void TimelineStripWidget::paintEvent(QPaintEvent*)
{
    if (!m_location || !m_show)
        return;
    QPainter painter(this);
    paintRuler(painter);
    // Painted last, so that the playhead lies over the ruler.
    m_playhead->paintPlayhead(painter);
}

void TimelineStripWidget::paintRuler(QPainter& painter)
{
    QFont font = painter.font();
    font.setPointSize(std::max(1, font.pointSize() - 2));
    painter.setFont(font);
    const int w = width();
    const int h = height();
    const ActiveLocation location = m_location->activeLocation();
    painter.fillRect(QRect(0, 0, w, h), Qt::lightGray);
    const double pps = location.pixelsPerSecond;
    // At zero zoom the tick spacing would be 0 and the loops below would not end, so only the
    // background is drawn.
    if (pps == 0.0)
        return;

    const double interval = labelInterval(w, pps);
    const double spacing = pps * interval;
    // The first multiple of the interval after the left edge. With firstSecond 7, an interval of 5
    // and 10 pixels per second, next is 10, frac is 3 and x0 is 30 + 10 = 40; the loop then starts
    // one spacing earlier, at -10, with the label for 5.
    const double next = std::floor(location.firstSecond / interval) * interval + interval;
    const double frac = next - location.firstSecond;
    const int x0 = int(std::floor(pps * frac)) + 10;

    // The first tick is the one at or before the left margin, so its label
    // is often cut off at the left edge.
    float seconds = float(next - interval);
    for (double x = x0 - spacing; x < w; x += spacing) {
        painter.drawLine(QPointF(x, 0), QPointF(x, h));
        painter.drawText(QPoint(int(x + 4), 13), tr("%1").arg(EffectTimeEditWidget::secondsToString(seconds)));
        seconds += float(interval);
    }
    painter.setPen(Qt::darkGray);
    const int half = int(spacing * 0.5);
    // Unlabelled half-height ticks midway between the labelled ones. In the example above they
    // start at 40 - 25 = 15, which is 7.5 seconds. With under half a second to the next label,
    // that midpoint lies left of the margin and is skipped.
    for (double x = frac < 0.5 ? x0 + half : x0 - half; x < w; x += spacing)
        painter.drawLine(QPointF(x, h / 2), QPointF(x, h));
}

// Needs both the show and the location, which the callers check. The playhead is set first because
// the simulation runs at its position.
void TimelineStripWidget::movePlayheadTo(double x)
{
    m_show->setPlayheadLocation(m_location->convertPointToFrame(x), -1);
    m_show->simulateShowAtPlayhead();
}

void TimelineStripWidget::mousePressEvent(QMouseEvent* event)
{
    m_lastPos = event->position().toPoint();
    if (!m_show || !m_location)
        return;
    // The marks go before the playhead, and the mark in before the mark out, so where the two
    // overlap the mark in is dragged.
    const bool onMarkIn = m_show->intersectsMarkIn(event, m_location);
    const bool onMarkOut = !onMarkIn && m_show->intersectsMarkOut(event, m_location);
    if (!onMarkIn && !onMarkOut) {
        // Anywhere on the ruler, not only on the band, takes the playhead.
        m_show->setPlayheadLocation(m_location->convertPointToFrame(event->position().x()), -1);
        m_playhead->setDragging(true);
        m_show->setSimulating(true);
        m_show->simulateShowAtPlayhead();
    }
    m_draggingMarkIn = onMarkIn;
    m_draggingMarkOut = onMarkOut;
    event->accept();
}

void TimelineStripWidget::mouseMoveEvent(QMouseEvent* event)
{
    m_lastPos = event->position().toPoint();
    if (!m_show || !m_location)
        return;
    const double x = event->position().x();
    if (m_playhead->dragging()) {
        movePlayheadTo(x);
    } else if (m_draggingMarkIn) {
        // Clamped at 0 before the cast, as a negative frame would wrap to a huge unsigned one.
        quint64 frame = quint64(std::max<qint64>(m_location->convertPointToFrame(x), 0));
        const quint64 markOut = m_show->markOutFrame();
        // The marks may meet but not cross: with the mark out at 200, a drag to 250 sets 200. An
        // unset mark sets no limit.
        if (markOut != kUnset && frame > markOut)
            frame = markOut;
        m_show->setMarkInFrame(frame);
        update();
        emit markInMoved(frame);
    } else if (m_draggingMarkOut) {
        quint64 frame = quint64(std::max<qint64>(m_location->convertPointToFrame(x), 0));
        const quint64 markIn = m_show->markInFrame();
        if (markIn != kUnset && frame < markIn)
            frame = markIn;
        m_show->setMarkOutFrame(frame);
        update();
        emit markOutMoved(frame);
    } else {
        return;
    }
    // A running timer is left alone, since starting it again would reset the speed at each move.
    if (shouldAutoScroll(m_lastPos) && !m_autoScrollTimer->isActive())
        startAutoScroll();
    event->accept();
}

void TimelineStripWidget::mouseReleaseEvent(QMouseEvent* event)
{
    m_lastPos = event->position().toPoint();
    stopAutoScroll();
    if (m_playhead->dragging()) {
        // Ends the simulation begun by the press; a mark drag did not start one.
        if (m_show)
            m_show->setSimulating(false);
        m_playhead->setDragging(false);
        event->accept();
        update();
    }
    m_draggingMarkIn = false;
    m_draggingMarkOut = false;
}

bool TimelineStripWidget::shouldAutoScroll(const QPoint& pos) const
{
    // Tests the top and bottom as well. At the preferred height of 15 every point inside passes,
    // so it is doAutoScroll() that decides by x whether anything scrolls.
    return pos.y() <= 15 || (height() - 1) - pos.y() <= 15 || pos.x() <= 15 || (width() - 1) - pos.x() <= 15;
}

void TimelineStripWidget::startAutoScroll()
{
    // Each new scroll begins slowly, with a first tick of one unit.
    m_autoScrollStep = 0;
    m_autoScrollTimer->start(50);
}

void TimelineStripWidget::stopAutoScroll()
{
    m_autoScrollTimer->stop();
    m_autoScrollStep = 0;
}

void TimelineStripWidget::doAutoScroll()
{
    QScrollBar* bar = m_location ? m_location->horizontalScrollBar() : nullptr;
    if (!bar) {
        stopAutoScroll();
        return;
    }
    if (m_autoScrollStep < bar->pageStep())
        ++m_autoScrollStep;
    const int before = bar->value();
    bool right = false;
    // Only the left and right ends steer. In a ruler 300 wide these are x below 16 and x from 284
    // on.
    if (m_lastPos.x() < kEdge) {
        bar->setValue(before - m_autoScrollStep);
    } else if ((width() - 1) - m_lastPos.x() < kEdge) {
        bar->setValue(before + m_autoScrollStep);
        right = true;
    }
    // Reached at the end of the bar's range, or when the pointer is back in the middle; a later
    // move near an edge starts the timer again.
    if (bar->value() == before) {
        stopAutoScroll();
        return;
    }
    // The playhead stays at the end the view scrolls towards, for mark
    // drags as well.
    if (m_show)
        movePlayheadTo(right ? width() : 0);
}
