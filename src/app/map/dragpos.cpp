#include "dragpos.h"

DragPos::DragPos(QObject* parent, double x, double y) : QObject(parent), m_startPos(x, y) {}

void DragPos::start(double x, double y)
{
    m_dragging = true;
    m_startPos = m_currentPos = m_lastPos = QPointF(x, y);
    emit startDrag(pos());
}

void DragPos::setPos(double x, double y)
{
    m_currentPos = QPointF(x, y);
    m_lastDelta = m_currentPos - m_lastPos;
    m_lastPos = m_currentPos;
    if (!m_dragging)
        return;
    emit deltaPosChanged(x - m_startPos.x(), y - m_startPos.y());
    emit currentDeltaPosChanged(m_lastDelta);
    emit drag(rect());
}

void DragPos::stop()
{
    m_dragging = false;
    emit stopDrag(pos());
}
