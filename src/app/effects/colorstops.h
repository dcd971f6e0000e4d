#pragma once

#include "zqcolor/zqcolor.h"

#include <QGradient>
#include <QVector>

// The stops of a gradient held as colours of our own, read at any position
// exactly as ZqColor::colorFromGradient reads the gradient, without turning
// every stop into a colour again on each read: for effects that look one
// gradient up for many nodes or table entries.
class ColorStops
{
public:
    ColorStops() = default;
    explicit ColorStops(const QGradientStops& stops);

    bool isEmpty() const { return m_stops.isEmpty(); }
    int size() const { return int(m_stops.size()); }

    // The blend of the first pair of stops that encloses the position; the
    // last stop's colour where none does; an empty colour without stops.
    ZqColor at(double position) const;

    // The same for rising positions read one after another: the search goes
    // on from where the last one ended. Restart with hint 0.
    ZqColor at(double position, int& hint) const;

private:
    struct Stop
    {
        double at;
        ZqColor color;
        bool sameAsNext; // the pair starting here blends nothing
    };
    QVector<Stop> m_stops;
};
