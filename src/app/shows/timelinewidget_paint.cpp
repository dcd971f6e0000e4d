// What the timeline canvas paints.
#include "shows/timelinewidget_p.h"

#include "effects/effect.h"
#include "map/dragpos.h"
#include "map/marquee.h"
#include "selection/effectselection.h"
#include "shows/show.h"

#include <QPainter>

namespace {
// The show's marks are unsigned, so the unset value is compared before any cast to qint64, where
// it would turn into frame -1.
const quint64 kUnsetMark = quint64(-1);

// Maps a frame to a pixel column, with frame firstFrame at column 10. At 2 pixels per frame and
// firstFrame 100, frame 150 lands on 50 * 2 + 10 = 110.
int frameX(qint64 frame, const PainterInfo& info)
{
    return int(double(frame - info.firstFrame) * info.pixelsPerFrame + 10.0);
}
} // namespace

void TimelineWidget::paintEvent(QPaintEvent*)
{
    if (!d->location)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(rect(), d->background);
    PainterInfo info;
    // Assigning through the base reference fills just the ActiveLocation part of info; the
    // viewport size is set separately below.
    static_cast<ActiveLocation&>(info) = d->activeLocation();
    info.viewportWidth = width();
    info.viewportHeight = height();
    Show* show = d->show;
    if (!show)
        return;

    // Row lines, then the space below the last row.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::gray);
    double y = info.firstRowY;
    const int rows = show->canvasHeightInRows();
    // With firstRow 2, four rows, firstRowY 0 and 20 pixels per row, lines fall at 0 and 20, and
    // the grey fill starts at 40.
    for (int row = info.firstRow; y < info.viewportHeight; ++row, y += info.pixelsPerRow) {
        if (row >= rows) {
            painter.fillRect(QRectF(0, y, info.viewportWidth, info.viewportHeight - y), Qt::lightGray);
            break;
        }
        painter.drawLine(QPointF(0, y), QPointF(info.viewportWidth, y));
    }
    painter.restore();

    painter.save();
    show->paintTimeline(painter, info);
    painter.restore();

    d->marquee->paint(painter);

    painter.setRenderHint(QPainter::Antialiasing, false);
    if (show->simulating()) {
        painter.setPen(Qt::red);
        const int x = frameX(show->playheadLocation(), info);
        painter.drawLine(x, 0, x, info.viewportHeight);
    }

    // Guide lines at the outer edges of the selection appear once the drag has a non-zero travel,
    // so a mere press draws none.
    if (d->tracker->dragging() && !d->tracker->deltaPos().isNull()) {
        painter.setPen(Qt::darkGray);
        if (Effect* left = d->selection->leftmostEffect()) {
            const int x = frameX(left->startFrame(), info);
            painter.drawLine(x, 0, x, info.viewportHeight);
        }
        if (Effect* right = d->selection->rightmostEffect()) {
            // One past endFrame gives the far edge of the last frame: from firstFrame 0 at 2
            // pixels per frame, endFrame 9 gives 30, not 28.
            const int x = frameX(right->endFrame() + 1, info);
            painter.drawLine(x, 0, x, info.viewportHeight);
        }
    }

    // The marked range; an unset mark-in counts from frame 0, an unset
    // mark-out to the right edge.
    const quint64 markIn = show->markInFrame();
    const quint64 markOut = show->markOutFrame();
    if (markIn == kUnsetMark && markOut == kUnsetMark)
        return;
    // Wholly left of the view: nothing to tint.
    if (markOut != kUnsetMark && qint64(markOut) < info.firstFrame)
        return;
    const qint64 in = markIn == kUnsetMark ? 0 : qint64(markIn);
    // A range that began before the view starts at -10, off the widget, so the tint also covers
    // the 10 pixel margin.
    const double x1 = in < info.firstFrame ? -10.0 : double(in - info.firstFrame) * info.pixelsPerFrame + 10.0;
    const double x2 = markOut == kUnsetMark ? double(info.viewportWidth)
                                            : double(qint64(markOut) - info.firstFrame) * info.pixelsPerFrame + 10.0;
    painter.fillRect(QRectF(x1, 0, x2 - x1, info.viewportHeight), QColor(0, 0, 200, 20));
}
