#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Conversion between map units (actual coordinates, y downwards) and the map
// widget's pixels (apparent coordinates). The map widget implements it; layers,
// fixtures, nodes, groups and effects are handed it and never store what it
// answers.
class IPanAndScale
{
public:
    virtual ~IPanAndScale() = default;

    virtual double scale(double x) = 0;
    virtual QPointF scale(const QPointF& p) = 0;
    virtual QSizeF scale(const QSizeF& size) = 0;
    virtual double scaleInverse(double x) = 0;
    virtual QPointF scaleInverse(const QPointF& p) = 0;
    virtual QPointF toApparentCoords(const QPointF& p) = 0;
    virtual QRectF toApparentCoords(const QRectF& r) = 0;
    virtual double toApparentX(double x) = 0;
    virtual double toApparentY(double y) = 0;
    virtual QPointF toActualCoords(const QPointF& p) = 0;
    virtual QRectF toActualCoords(const QRectF& r) = 0;
    virtual int gridSize() const = 0;
    virtual QPointF snapToGrid(const QPointF& p) const = 0;
    virtual double snapToGridX(double x) const = 0;
    virtual double snapToGridY(double y) const = 0;
};
