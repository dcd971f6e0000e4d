#pragma once

#include "zqcolor/zqcolor.h"

#include <QGradient>
#include <QList>
#include <QVector>

#include <utility>

// The stops of a gradient held as colours of our own, read at any position
// exactly as ZqColor::colorFromGradient reads the gradient, without turning
// every stop into a colour again on each read: for effects that look one
// gradient up for many nodes or table entries.
class ColorStops
{
public:
    ColorStops() = default;
    explicit ColorStops(const QGradientStops& stops);
    // Stops whose colours the caller has made already, in rising order.
    explicit ColorStops(const QVector<std::pair<double, ZqColor>>& stops);

    bool isEmpty() const { return m_stops.isEmpty(); }
    int size() const { return int(m_stops.size()); }

    // The blend of the first pair of stops that encloses the position; the
    // last stop's colour where none does; an empty colour without stops.
    // Found by halving when the stops rise, as a gradient's do.
    ZqColor at(double position) const;

    // The same for rising positions read one after another: the search goes
    // on from where the last one ended. Restart with hint 0.
    ZqColor at(double position, int& hint) const;

    // A list of colours laid evenly over 0 .. 1, read at phase + p taken
    // round into 0 .. 1: the blend of the two entries around it (after the
    // last entry the first). Black for an empty list.
    static ZqColor alongList(const QList<ZqColor>& list, double phase, double p);

    // A stop's colour as ZqColor::blend reads it, worked out once for the
    // many blends a frame makes of it.
    struct Reals
    {
        explicit Reals(const ZqColor& colour);
        // ZqColor::blend(a, b, progress), to the bit, for the colours a and b
        // were made of.
        static ZqColor blend(const ZqColor& a, const Reals& ra, const ZqColor& b, const Reals& rb, double progress);

        bool rgb; // blended as RGB reals, not as levels
        double alpha;
        double red;
        double green;
        double blue;
    };

private:
    struct Stop
    {
        double at;
        ZqColor color;
        bool sameAsNext; // the pair starting here blends nothing
        Reals reals;
    };
    void append(double at, const ZqColor& color);
    void finish();
    ZqColor between(int first, double position) const;

    QVector<Stop> m_stops;
    bool m_rising = true; // no stop stands before the one ahead of it
};
