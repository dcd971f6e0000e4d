/*
 * Places a point at a fixed position and puts it back where execute found it. Both ends are
 * absolute, so undo and redo do not depend on where the point stands in between.
 */
#include "pointmovetocommand.h"

#include "groups/point.h"

PointMoveToCommand::PointMoveToCommand(QObject* parent, Point* point, const QPointF& position)
    : MakeAllShowsDirtyCommand(parent), m_point(point), m_position(position)
{
}

bool PointMoveToCommand::execute()
{
    Q_ASSERT(m_point);
    // Must be read before the move overwrites it.
    m_old = m_point->pt();
    m_point->moveTo(m_position);
    setDescription(tr("Move Point"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void PointMoveToCommand::undo()
{
    if (m_point)
        m_point->moveTo(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void PointMoveToCommand::redo()
{
    if (m_point)
        m_point->moveTo(m_position);
    MakeAllShowsDirtyCommand::redo();
}
