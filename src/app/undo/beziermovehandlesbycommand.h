#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointF>
#include <QPointer>

class BezierPoint;

// Moves the two control handles of a bezier point by their own offsets.
class BezierMoveHandlesByCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    BezierMoveHandlesByCommand(QObject* parent, BezierPoint* point, const QPointF& leftDelta,
                               const QPointF& rightDelta);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply(double sign);

    QPointer<BezierPoint> m_point;
    QPointF m_left;
    QPointF m_right;
};
