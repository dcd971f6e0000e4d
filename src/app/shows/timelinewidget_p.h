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
};

// A warning box on the canvas with an OK button.
void timelineWarning(QWidget* parent, const QString& title, const QString& text);
