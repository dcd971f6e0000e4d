/*
 * Describes an undoable placement that stores both the target and the earlier position.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointF>
#include <QPointer>

class Point;

// Moves an outline point's anchor to a position.
class PointMoveToCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    PointMoveToCommand(QObject* parent, Point* point, const QPointF& position);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Point> m_point;
    QPointF m_position;
    // Set by execute, so undo has meaning only after it.
    QPointF m_old;
};
