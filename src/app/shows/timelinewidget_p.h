#pragma once

// The canvas's private state, shared by its source files.
#include "shows/timelinewidget.h"

#include "effects/painterinfo.h"
#include "shows/timelinelocation.h"

#include <QColor>
#include <QPoint>
#include <QPointer>

class DragPos;
class Marquee;
class QTimer;
class TimelineEventSM;

struct TimelineWidget::Impl
{
    explicit Impl(TimelineWidget* canvas) : q(canvas) {}

    TimelineWidget* q;
    // Guarded: loading a project destroys the shows while one is shown.
    QPointer<Show> show;
    TimelineEventSM* sm = nullptr;
    QPointer<TimelineLocation> location;
    QTimer* autoScrollTimer = nullptr;
    int autoScrollStep = 0;
    // Moving and resizing effects, and the drop preview.
    DragPos* tracker = nullptr;
    Marquee* marquee = nullptr;
    // Whether Alt was held at the last drag or resize event.
    bool snappingOff = false;
    // Whether the pointer has left the press point in the gesture running:
    // until it has, no delta is given, so nothing snaps or is committed.
    bool moved = false;
    EffectSelection* selection = nullptr;
    QColor background = Qt::white;
    QAction* changeBackground = nullptr;
    // Where the pointer was last seen; the autoscroll reads it.
    QPoint lastPos;
    // Override cursors set and not yet restored, so none outlives the canvas.
    int overrideCursors = 0;

    ActiveLocation activeLocation() const;
    double pixelsPerSecond() const;
    // Starts the autoscroll timer when the pointer is near an edge.
    void checkAutoScroll(const QPoint& pos, const QSize& size);
    void stopAutoScroll();
    void setOverrideCursor(Qt::CursorShape shape);
    void restoreOverrideCursor();
    // Takes the preview of a library drag off the show and gives the
    // selection back.
    void clearDropPreview();
    // The tracker through a drag or resize: where it starts, where the
    // pointer took it and where a scroll of the view left its start. Each
    // gives the travel in frames and rows; Alt at the event turns snapping off.
    // follow is false while the pointer still rests on the press point.
    void startTracking(QMouseEvent* e);
    bool follow(QMouseEvent* e, qint64& frames, int& rows);
    void scrolled(int horizontalDelta, int verticalDelta, qint64& frames, int& rows);
    // A resize grabs an unselected effect: Shift adds it, else it becomes the
    // selection. The warnings name the slot.
    void selectForResize(QMouseEvent* e, Effect* effect, const QString& slot);
};

// A warning box on the canvas with an OK button.
void timelineWarning(QWidget* parent, const QString& title, const QString& text);
