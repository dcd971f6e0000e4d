/*
 * Presents a point's anchor as a hotspot by forwarding to the point. The coordinates include a
 * running drag offset, while the permanent move is left to the returned command.
 */
#include "pointhotspot.h"

#include "point.h"
#include "undo/pointmovebycommand.h"

double PointHotspot::x() const
{
    return m_point.pt().x();
}

double PointHotspot::y() const
{
    return m_point.pt().y();
}

void PointHotspot::startDragging()
{
    m_point.startDragging();
}

void PointHotspot::dragBy(const QPointF& delta)
{
    m_point.dragBy(delta);
}

void PointHotspot::stopDragging()
{
    m_point.stopDragging();
}

Command* PointHotspot::createMoveByCommand(QObject& parent, const QPointF& delta)
{
    return new PointMoveByCommand(&parent, &m_point, delta);
}
