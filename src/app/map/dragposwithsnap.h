#pragma once

#include "dragpos.h"

class IPanAndScale;

// A drag tracker whose delta puts the dragged object's top-left corner on the
// map grid when snapping is on.
class DragPosWithSnap : public DragPos
{
    Q_OBJECT
public:
    DragPosWithSnap(QObject* parent, double x, double y, IPanAndScale& panAndScale);

    // The dragged object's top-left in map units, before the drag.
    void setTopLeftPoint(double x, double y);
    QPointF deltaPos() override;

private:
    QPointF m_topLeftOffset;
    IPanAndScale& m_panAndScale;
};
