/*
 * Turns a stored type number into a point object; the overload with coordinates builds the point
 * first and then places it through moveTo().
 */
#include "pointfactory.h"

#include "bezierpoint.h"

Point* PointFactory::createPoint(QObject* parent, int type)
{
    if (type == Bezier)
        return new BezierPoint(parent);
    return new Point(parent);
}

Point* PointFactory::createPoint(QObject* parent, int type, double x, double y)
{
    Point* point = createPoint(parent, type);
    point->moveTo(QPointF(x, y));
    return point;
}
