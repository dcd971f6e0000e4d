#pragma once

#include <QPointF>

class Point;
class QMouseEvent;

// Hit tests of map objects that are edited like groups.
class IGroup
{
public:
    // 1 to 8 clockwise from the top left; 0 for none.
    enum ResizeHandle { NoHandle = 0, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    virtual ~IGroup() = default;
    virtual bool ptClicked(QMouseEvent* e) = 0;
    virtual Point* overPoint(QMouseEvent* e) = 0;
    virtual int overResizeWidget(const QPointF& pos) const = 0;
    virtual bool overAutoNumberNodeWidget(const QPointF& pos) const = 0;
    virtual bool containsPoint(double x, double y) = 0;
};
