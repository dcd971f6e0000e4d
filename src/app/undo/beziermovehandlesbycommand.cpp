/*
 * Shifts a bezier point's two handles by fixed offsets, with one helper for all directions: sign 1
 * for execute() and redo(), -1 for undo(). No old positions are kept, so undo() relies on the
 * handles standing where the last run left them.
 */
#include "beziermovehandlesbycommand.h"

#include "groups/bezierpoint.h"

BezierMoveHandlesByCommand::BezierMoveHandlesByCommand(QObject* parent, BezierPoint* point,
                                                       const QPointF& leftDelta, const QPointF& rightDelta)
    : MakeAllShowsDirtyCommand(parent), m_point(point), m_left(leftDelta), m_right(rightDelta)
{
}

void BezierMoveHandlesByCommand::apply(double sign)
{
    if (!m_point)
        return;
    // A left offset of (3, -2) goes in as (-3, 2) on undo.
    m_point->clMoveBy(m_left * sign);
    m_point->crMoveBy(m_right * sign);
}

bool BezierMoveHandlesByCommand::execute()
{
    Q_ASSERT(m_point);
    apply(1.0);
    setDescription(tr("Move Bezier Point Handles"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void BezierMoveHandlesByCommand::undo()
{
    apply(-1.0);
    MakeAllShowsDirtyCommand::undo();
}

void BezierMoveHandlesByCommand::redo()
{
    apply(1.0);
    MakeAllShowsDirtyCommand::redo();
}
