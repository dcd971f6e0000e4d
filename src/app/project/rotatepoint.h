#pragma once

#include <QPointF>

// p turned about c by angle degrees in the map's y-down coordinates; callers
// that follow a fixture pass minus its rotation.
QPointF rotatePoint(QPointF p, QPointF c, double angle);
