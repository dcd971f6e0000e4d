#include "rotatepoint.h"

#include <QtMath>

QPointF rotatePoint(QPointF p, QPointF c, double angle)
{
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    // The centre itself does not move (atan(0 / 0) would make it NaN).
    if (d == 0.0)
        return p;
    // The stored factor, and atan with the half-plane restored by the branch,
    // keep positions identical to those of earlier files.
    const double phi = std::atan(dy / dx) + angle * 0.0174532925;
    if (c.x() <= p.x())
        return QPointF(c.x() + d * std::cos(phi), c.y() + d * std::sin(phi));
    return QPointF(c.x() - d * std::cos(phi), c.y() - d * std::sin(phi));
}
