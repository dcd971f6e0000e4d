#pragma once

#include <QPointF>

class Command;
class QObject;

// A draggable sub-handle of a path point. The outline resizes itself by
// dragging every hotspot by its share of the size change.
class Hotspot
{
public:
    virtual ~Hotspot() = default;

    virtual double x() const = 0;
    virtual double y() const = 0;
    virtual void startDragging() = 0;
    virtual void dragBy(const QPointF& delta) = 0;
    virtual void stopDragging() = 0;
    // The undoable step that makes a drag of that size permanent.
    virtual Command* createMoveByCommand(QObject& parent, const QPointF& delta) = 0;
};
