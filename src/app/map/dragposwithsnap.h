#pragma once

#include "dragpos.h"

#include <memory>

class IPanAndScale;

// A drag whose delta puts the dragged object's top-left corner on the map grid
// when snapping is on.
class DragPosWithSnap : public DragPos
{
    Q_OBJECT
public:
    DragPosWithSnap(QObject* parent, double x, double y, IPanAndScale& panAndScale);
    ~DragPosWithSnap() override;

    // The dragged object's top-left in map units, before the drag.
    void setTopLeftPoint(double x, double y);
    QPointF topLeftOffset() const;

    // In pixels: the snapped map-unit delta, less how far the corner lay past the grid.
    QPointF deltaPos() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
