#pragma once

#include "hotspot.h"

class Point;

// The anchor of a point as a hotspot: drags and commits the point itself.
class PointHotspot : public Hotspot
{
public:
    explicit PointHotspot(Point& point) : m_point(point) {}

    double x() const override;
    double y() const override;
    void startDragging() override;
    void dragBy(const QPointF& delta) override;
    void stopDragging() override;
    Command* createMoveByCommand(QObject& parent, const QPointF& delta) override;

private:
    Point& m_point;
};
