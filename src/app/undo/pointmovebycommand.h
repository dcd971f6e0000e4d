/*
 * Describes an undoable shift that stores only the offset.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointF>
#include <QPointer>

class Point;

// Moves an outline point's anchor by an offset.
class PointMoveByCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    PointMoveByCommand(QObject* parent, Point* point, const QPointF& delta);
    bool execute() override;
    void undo() override;
    void redo() override;
    QPointF delta() const { return m_delta; }

private:
    // Becomes null when the point is destroyed; undo and redo then move nothing but still update
    // the modification times.
    QPointer<Point> m_point;
    QPointF m_delta;
};
