#include "dragposwithsnap.h"

#include "ipanandscale.h"

DragPosWithSnap::DragPosWithSnap(QObject* parent, double x, double y, IPanAndScale& panAndScale)
    : DragPos(parent, x, y), m_panAndScale(panAndScale)
{
}

void DragPosWithSnap::setTopLeftPoint(double x, double y)
{
    m_topLeftOffset = QPointF(x - m_panAndScale.snapToGridX(x), y - m_panAndScale.snapToGridY(y));
}

QPointF DragPosWithSnap::deltaPos()
{
    const QPointF actual = m_panAndScale.scaleInverse(DragPos::deltaPos());
    return m_panAndScale.scale(m_panAndScale.snapToGrid(actual) - m_topLeftOffset);
}
