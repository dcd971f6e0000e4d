#include "dragposwithsnap.h"

#include "ipanandscale.h"

struct DragPosWithSnap::Impl
{
    explicit Impl(IPanAndScale& p) : panAndScale(p) {}
    QPointF topLeftOffset;
    IPanAndScale& panAndScale;
};

DragPosWithSnap::DragPosWithSnap(QObject* parent, double x, double y, IPanAndScale& panAndScale)
    : DragPos(parent, x, y), d(std::make_unique<Impl>(panAndScale))
{
}

DragPosWithSnap::~DragPosWithSnap() = default;

void DragPosWithSnap::setTopLeftPoint(double x, double y)
{
    d->topLeftOffset = QPointF(x - d->panAndScale.snapToGridX(x), y - d->panAndScale.snapToGridY(y));
}

QPointF DragPosWithSnap::topLeftOffset() const
{
    return d->topLeftOffset;
}

QPointF DragPosWithSnap::deltaPos()
{
    const QPointF a = d->panAndScale.scaleInverse(DragPos::deltaPos());
    const QPointF b = d->panAndScale.snapToGrid(a);
    // Nothing to snap (snapping off, or already on the grid): the plain delta,
    // without the rounding of a scale round trip.
    if (b == a && d->topLeftOffset.isNull())
        return DragPos::deltaPos();
    return d->panAndScale.scale(b - d->topLeftOffset);
}
