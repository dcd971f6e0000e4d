#pragma once

#include "map/ipanandscale.h"
#include "selection/effectpropertyeditwidget.h"

// The map's coordinate interface without a map: a zoom and a pan set by the
// test, and a real edit widget (never shown on a screen).
class FakePanAndScale : public IPanAndScale
{
public:
    double zoom = 1.0;
    QPointF pan;
    EffectPropertyEditWidget widget;

    double scale(double d) const override { return d * zoom; }
    double toApparentX(double x) const override { return x * zoom + pan.x(); }
    double toApparentY(double y) const override { return y * zoom + pan.y(); }
    QPoint mapToGlobal(const QPoint& point) const override { return point; }
    QWidget* editWidget() override { return &widget; }
};
