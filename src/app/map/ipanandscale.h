#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class EffectLayer;
class FixtureLayer;
class GroupLayer;
class QWidget;
class EffectPropertyEditWidget;

// Conversion between map units (actual coordinates) and the map widget's
// pixels (apparent coordinates): apparent = actual × scale − origin. Layers,
// fixtures, nodes, groups, annotations and effects are given this view of the map.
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
    virtual QPoint mapToGlobal(const QPoint& p) const = 0;
    // Map units, never below 1.
    virtual int gridSize() const = 0;
    virtual QPointF snapToGrid(const QPointF& p) const = 0;
    virtual double snapToGridX(double x) const = 0;
    virtual double snapToGridY(double y) const = 0;
    virtual FixtureLayer* fixtureLayer() const = 0;
    virtual EffectLayer* effectLayer() const = 0;
    virtual GroupLayer* groupLayer() const = 0;
    virtual QWidget* parentWidget() const = 0;
    virtual EffectPropertyEditWidget* editWidget() const = 0;
};
