/*
 * Keeps the start, current and previous points of a drag, derives distances and the spanned
 * rectangle from them, and reports changes by signals.
 */
#include "dragpos.h"

DragPos::DragPos(QObject* parent, double x, double y)
    : QObject(parent), m_startPos(x, y), m_currentPos(x, y), m_lastPos(x, y)
{
}

void DragPos::start(double x, double y)
{
    m_dragging = true;
    m_startPos = m_currentPos = m_lastPos = QPointF(x, y);
    emit startDrag(pos());
}

void DragPos::setPos(double x, double y)
{
    const QPointF p(x, y);
    m_currentPos = p;
    // Taken before m_lastPos is overwritten: a move from 10 to 14 gives 4.
    m_lastDelta = p - m_lastPos;
    m_lastPos = p;
    if (!m_dragging)
        return;
    emit deltaPosChanged(x - m_startPos.x(), y - m_startPos.y());
    emit currentDeltaPosChanged(m_lastDelta);
    emit drag(rect());
}

void DragPos::stop()
{
    // Cleared before the signal, while the points stay, so listeners can still read rect().
    m_dragging = false;
    emit stopDrag(pos());
}

QPointF DragPos::deltaPos()
{
    return m_currentPos - m_startPos;
}

QPointF DragPos::pos()
{
    return m_currentPos;
}

QRectF DragPos::rect() const
{
    return QRectF(m_startPos, QSizeF(m_currentPos.x() - m_startPos.x(), m_currentPos.y() - m_startPos.y()));
}

void DragPos::incrementStartPos(double dx, double dy)
{
    // Only the start moves: with start 10 and current 30, a shift of 5 cuts the delta from 20 to
    // 15.
    m_startPos += QPointF(dx, dy);
}
