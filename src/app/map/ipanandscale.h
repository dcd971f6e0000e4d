#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Conversion between map units (actual coordinates) and the map view's pixels
// (apparent coordinates). Fixtures, nodes, groups and effects are given it;
// nobody stores the converted values.
class IPanAndScale
{
public:
    virtual ~IPanAndScale() = default;

    virtual double scale(double x) const = 0;
    virtual QPointF scale(const QPointF& p) const = 0;
    virtual QSizeF scale(const QSizeF& size) const = 0;
    virtual double scaleInverse(double x) const = 0;
    virtual QPointF scaleInverse(const QPointF& p) const = 0;
    virtual QPointF toApparentCoords(const QPointF& p) const = 0;
    virtual QRectF toApparentCoords(const QRectF& r) const = 0;
    virtual double toApparentX(double x) const = 0;
    virtual double toApparentY(double y) const = 0;
    virtual QPointF toActualCoords(const QPointF& p) const = 0;
    virtual QRectF toActualCoords(const QRectF& r) const = 0;
};
