#pragma once

#include "shows/activelocation.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QPainter;
class Show;
class TimelineLocation;

// The playhead as the time ruler draws it: a 41-pixel band around the red
// playhead line (green while dragged or playing), over the shaded range
// between the marks and their markers. It also answers whether the pointer
// is on the band. Without a show or a location it paints and hits nothing.
class Playhead : public QObject
{
    Q_OBJECT
public:
    Playhead(TimelineLocation* location, QObject* parent);

    // Guarded: the show model destroys deleted shows while one may be shown.
    void setShow(Show* show);
    Show* show() const { return m_show; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool dragging() const { return m_dragging; }

    void paintPlayhead(QPainter& painter);
    bool intersects(QMouseEvent* event) const;
    bool inRange(const ActiveLocation& location, int width) const;
    QRect playheadRect(const ActiveLocation& location, int width, int height) const;
    qint64 playheadFrame() const;

    static constexpr int kBandWidth = 41;

private:
    // Half the band's width, in frames.
    static double halfBand(double pixelsPerFrame);
    void paintMarks(QPainter& painter, const ActiveLocation& location, const QRect& viewport);

    QPointer<Show> m_show;
    QPointer<TimelineLocation> m_location;
    bool m_dragging = false;
};
