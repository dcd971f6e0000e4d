/*
 * Draws the marks and the playhead band for the visible part of the timeline and tests whether a
 * position lies on the band. A frame becomes a pixel by subtracting the first visible frame and
 * multiplying by the pixels per frame; the line and the shading sit 10 pixels further right.
 * Painting and hit testing both take the band's reach from halfBand() and the position from the
 * show, so a change to one must be made in the other.
 */
#include "shows/playhead.h"

#include "shows/show.h"
#include "shows/timelinelocation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// The largest unsigned value means "no mark". It passes any "at or after the first frame" test, so
// it has to be checked for separately.
const quint64 kUnset = quint64(-1);
const int kMarkerSize = 11;
} // namespace

Playhead::Playhead(TimelineLocation* location, QObject* parent) : QObject(parent), m_location(location) {}

void Playhead::setShow(Show* show) { m_show = show; }

// At 2 pixels per frame the 41-pixel band covers 20.5 frames, so half is 10.25. A scale of zero or
// less gives 0 and avoids the division.
double Playhead::halfBand(double pixelsPerFrame)
{
    return pixelsPerFrame > 0.0 ? (kBandWidth / pixelsPerFrame) * 0.5 : 0.0;
}

qint64 Playhead::playheadFrame() const { return m_show ? m_show->playheadLocation() : 0; }

// Needs a show; paintPlayhead() checks for one before calling.
void Playhead::paintMarks(QPainter& painter, const ActiveLocation& location, const QRect& viewport)
{
    const quint64 markIn = m_show->markInFrame();
    const quint64 markOut = m_show->markOutFrame();
    const quint64 first = quint64(location.firstFrame);
    const double ppf = location.pixelsPerFrame;
    // The comparison comes first because an unsigned subtraction would wrap for a mark left of the
    // view. The -1000 only flags that case and becomes -10 below, which puts the shading's left
    // edge at 0.
    double xIn = markIn >= first ? double(markIn - first) * ppf : -1000.0;
    double xOut = double(qint64(markOut) - location.firstFrame) * ppf;
    if (markIn != kUnset || markOut != kUnset) {
        if (markIn == kUnset)
            xIn = -double(location.firstFrame) * ppf; // where frame 0 is
        else if (xIn < 0)
            xIn = -10.0;
        if (markOut == kUnset)
            xOut = viewport.width();
        // Marks both left of the view leave nothing to shade.
        const int left = int(xIn + 10.0);
        // With first frame 100, 2 pixels per frame and marks at 110 and 150, xIn is 20 and xOut is
        // 100, so the shading runs from 30 to 110.
        const int right = int(xOut + 10.0);
        if (right > left && right > 0) {
            painter.save();
            painter.fillRect(QRect(QPoint(left, 0), QPoint(right, viewport.bottom() - viewport.top())),
                             QColor(0, 0, 200, 20));
            painter.restore();
        }
    }
    if (markIn != kUnset && markIn >= first)
        painter.drawPixmap(int(xIn), 2, QPixmap(QStringLiteral(":/showChooser/markInMarker.png")));
    if (markOut != kUnset && int(xOut + 10.0) + kMarkerSize > 0)
        painter.drawPixmap(int(xOut + 10.0), 2, QPixmap(QStringLiteral(":/showChooser/markOutMarker.png")));
}

void Playhead::paintPlayhead(QPainter& painter)
{
    if (!m_location || !m_show)
        return;
    const ActiveLocation location = m_location->activeLocation();
    const QRect viewport = painter.viewport();
    // Painted first, so the playhead band lies over the shading.
    paintMarks(painter, location, viewport);

    const double ppf = location.pixelsPerFrame;
    if (ppf <= 0.0)
        return;
    const double playhead = double(m_show->playheadLocation());
    const double half = halfBand(ppf);
    const double first = double(location.firstFrame);
    // The playhead may lie up to half a band outside the visible frames and still be painted.
    if (playhead + half < first)
        return;
    const qint64 right = qint64(first + viewport.width() / ppf);
    if (double(right) < playhead - half)
        return;

    painter.save();
    const int bandHeight = viewport.bottom() - viewport.top();
    const bool live = m_dragging || m_show->simulating();
    painter.setPen(Qt::black);
    painter.setBrush(live ? QColor(0, 255, 0, 50) : QColor(25, 25, 75, 50));
    // The band starts 20 pixels left of the line, which puts the line in its middle. For playhead
    // 105, first frame 100 and 2 pixels per frame, the band starts at 0 and the line is at 20.
    painter.drawRect(QRectF(ppf * (playhead - first) - 10.0, 0, kBandWidth, bandHeight));
    painter.setPen(Qt::red);
    const int x = int(ppf * (playhead - first) + 10.0);
    painter.drawLine(x, 1, x, bandHeight - 1);
    painter.restore();
}

bool Playhead::intersects(QMouseEvent* event) const
{
    if (!event || !m_show || !m_location)
        return false;
    const double frame = double(m_location->convertPointToFrame(event->position().x()));
    const double half = halfBand(m_location->pixelsPerFrame());
    const double playhead = double(m_show->playheadLocation());
    // Both ends count. For playhead 100 at 2 pixels per frame, frames 90 to 110 hit.
    return playhead - half <= frame && frame <= playhead + half;
}

bool Playhead::inRange(const ActiveLocation& location, int width) const
{
    if (!m_location || !m_show)
        return false;
    const double ppf = location.pixelsPerFrame;
    if (ppf <= 0.0)
        return false;
    const double half = halfBand(ppf);
    const double playhead = double(m_show->playheadLocation());
    // The negation of the two early returns in paintPlayhead(); keep them in step.
    return !(double(location.firstFrame) > playhead + half
             || playhead - half > double(qint64(double(location.firstFrame) + width / ppf)));
}

QRect Playhead::playheadRect(const ActiveLocation& location, int, int height) const
{
    const qint64 playhead = playheadFrame();
    // The same left edge, width and height as the painted band. Without a show, the playhead
    // counts as frame 0.
    return QRect(int(location.pixelsPerFrame * double(playhead - location.firstFrame) - 10.0), 0, kBandWidth,
                 height - 1);
}
