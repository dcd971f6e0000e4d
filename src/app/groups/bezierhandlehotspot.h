#pragma once

#include "hotspot.h"

class BezierPoint;

// One control handle of a bezier point as a hotspot. Its drag lives in the
// point's handle offset of its side and is committed as a handle move.
class BezierHandleHotspot : public Hotspot
{
public:
    enum Side { Left = 0, Right = 1 };
    BezierHandleHotspot(BezierPoint& point, Side side) : m_point(point), m_side(side) {}

    double x() const override;
    double y() const override;
    void startDragging() override;
    void dragBy(const QPointF& delta) override;
    void stopDragging() override;
    Command* createMoveByCommand(QObject& parent, const QPointF& delta) override;

private:
    BezierPoint& m_point;
    Side m_side;
    QPointF m_accumulated;
};
