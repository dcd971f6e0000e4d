/*
 * Stands for one of a point's two handles, chosen by m_side, for reading, dragging and moving.
 * Drag steps go to the point and into a running total.
 */
#include "bezierhandlehotspot.h"

#include "bezierpoint.h"
#include "undo/beziermovehandlesbycommand.h"

double BezierHandleHotspot::x() const
{
    return (m_side == Right ? m_point.cr() : m_point.cl()).x();
}

double BezierHandleHotspot::y() const
{
    return (m_side == Right ? m_point.cr() : m_point.cl()).y();
}

void BezierHandleHotspot::startDragging()
{
    m_accumulated = QPointF();
    m_point.clSetDragToZero();
    m_point.crSetDragToZero();
}

void BezierHandleHotspot::dragBy(const QPointF& delta)
{
    m_accumulated += delta;
    if (m_side == Right)
        m_point.crDragBy(delta);
    else
        m_point.clDragBy(delta);
}

void BezierHandleHotspot::stopDragging()
{
    // Ending a drag clears the same totals as starting one.
    startDragging();
}

Command* BezierHandleHotspot::createMoveByCommand(QObject& parent, const QPointF& delta)
{
    // The command takes an offset for each handle; the one not moved gets zero.
    if (m_side == Right)
        return new BezierMoveHandlesByCommand(&parent, &m_point, QPointF(), delta);
    return new BezierMoveHandlesByCommand(&parent, &m_point, delta, QPointF());
}
