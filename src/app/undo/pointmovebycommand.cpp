/*
 * Shifts a point by an offset and undoes it with the negative: (3, -2) is taken back by (-3, 2).
 * No position is stored, so undo relies on the point standing where the step left it.
 */
#include "pointmovebycommand.h"

#include "groups/point.h"

PointMoveByCommand::PointMoveByCommand(QObject* parent, Point* point, const QPointF& delta)
    : MakeAllShowsDirtyCommand(parent), m_point(point), m_delta(delta)
{
}

bool PointMoveByCommand::execute()
{
    Q_ASSERT(m_point);
    m_point->moveBy(m_delta);
    setDescription(tr("Move Point"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void PointMoveByCommand::undo()
{
    if (m_point)
        m_point->moveBy(-m_delta);
    MakeAllShowsDirtyCommand::undo();
}

void PointMoveByCommand::redo()
{
    if (m_point)
        m_point->moveBy(m_delta);
    MakeAllShowsDirtyCommand::redo();
}
