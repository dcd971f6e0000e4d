/*
 * Converts between actual and apparent coordinates from two public values, so a test sets zoom and
 * pan and can work out each result by hand. Lengths and sizes go through zoom alone, while
 * positions also get pan. The rest of the interface answers with constants or hands its argument
 * back.
 */
#pragma once

#include "map/ipanandscale.h"
#include "selection/effectpropertyeditwidget.h"

// The map's coordinate interface without a map: apparent = actual × zoom + pan,
// set by the test, and a real edit widget (never on a screen). There are no
// layers and no grid.
class FakePanAndScale : public IPanAndScale
{
public:
    // Must not be zero: the inverse conversions divide by it.
    double zoom = 1.0;
    QPointF pan;
    // Mutable because the const editWidget() hands out a non-const pointer to it, which is valid
    // only while this object lives.
    mutable EffectPropertyEditWidget widget;

    double scale(double x) const override { return x * zoom; }
    QPointF scale(const QPointF& p) const override { return p * zoom; }
    QSizeF scale(const QSizeF& size) const override { return size * zoom; }
    double scaleInverse(double x) const override { return x / zoom; }
    QPointF scaleInverse(const QPointF& p) const override { return p / zoom; }
    QPointF toApparentCoords(const QPointF& p) const override { return p * zoom + pan; }
    QRectF toApparentCoords(const QRectF& r) const override
    {
        // Only the corner is panned. With zoom 2 and pan (10, 0), a 4 × 3 rectangle at (5, 5)
        // becomes 8 × 6 at (20, 10).
        return QRectF(toApparentCoords(r.topLeft()), scale(r.size()));
    }
    double toApparentX(double x) const override { return x * zoom + pan.x(); }
    double toApparentY(double y) const override { return y * zoom + pan.y(); }
    QPointF toActualCoords(const QPointF& p) const override { return (p - pan) / zoom; }
    QRectF toActualCoords(const QRectF& r) const override
    {
        return QRectF(toActualCoords(r.topLeft()), r.size() / zoom);
    }
    QPoint mapToGlobal(const QPoint& p) const override { return p; }
    int gridSize() const override { return 1; }
    QPointF snapToGrid(const QPointF& p) const override { return p; }
    double snapToGridX(double x) const override { return x; }
    double snapToGridY(double y) const override { return y; }
    FixtureLayer* fixtureLayer() const override { return nullptr; }
    EffectLayer* effectLayer() const override { return nullptr; }
    GroupLayer* groupLayer() const override { return nullptr; }
    QWidget* parentWidget() const override { return nullptr; }
    EffectPropertyEditWidget* editWidget() const override { return &widget; }
};
