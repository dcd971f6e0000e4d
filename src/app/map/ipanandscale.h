#pragma once

#include <QPoint>

class QWidget;

// The map's coordinate interface, given to fixtures, nodes and effects: map
// units to map pixels at the current zoom and pan, and the map's one on-map
// property edit overlay.
class IPanAndScale
{
public:
    virtual ~IPanAndScale() = default;

    // A length in map units as map pixels.
    virtual double scale(double d) const = 0;
    // A map x or y as map pixels.
    virtual double toApparentX(double x) const = 0;
    virtual double toApparentY(double y) const = 0;
    // A map widget point in global screen coordinates (popups open there).
    virtual QPoint mapToGlobal(const QPoint& point) const = 0;
    // The overlay the editable effect shows, moves and hides.
    virtual QWidget* editWidget() = 0;
};
