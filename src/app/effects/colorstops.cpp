/*
 * Finds the colour at a position along a list of stops, and blends along evenly spaced colour
 * lists. Each stop's RGB values are worked out once on construction, so a lookup only finds the
 * enclosing pair and mixes the stored numbers. Rising stops are searched by halves; others, or a
 * caller with a hint, are walked in order.
 */
#include "effects/colorstops.h"

#include <algorithm>

ColorStops::ColorStops(const QGradientStops& stops)
{
    m_stops.reserve(stops.size());
    for (const QGradientStop& s : stops) {
        ZqColor color;
        color = s.second;
        append(s.first, color);
    }
    finish();
}

ColorStops::ColorStops(const QVector<std::pair<double, ZqColor>>& stops)
{
    m_stops.reserve(stops.size());
    for (const auto& s : stops)
        append(s.first, s.second);
    finish();
}

void ColorStops::append(double at, const ZqColor& color)
{
    m_stops.append(Stop{at, color, false, Reals(color)});
}

// Runs after the last append, as it compares each stop with the next. The negated test also clears
// m_rising for a position that is not a number, which a binary search could not order.
void ColorStops::finish()
{
    for (int i = 0; i + 1 < m_stops.size(); ++i) {
        m_stops[i].sameAsNext = m_stops.at(i).color == m_stops.at(i + 1).color;
        if (!(m_stops.at(i).at <= m_stops.at(i + 1).at))
            m_rising = false;
    }
}

ZqColor ColorStops::between(int first, double position) const
{
    const Stop& a = m_stops.at(first);
    const Stop& b = m_stops.at(first + 1);
    // Equal neighbours return the stored colour itself, without a conversion through the blend.
    if (a.sameAsNext)
        return a.color;
    // Two stops at one position, read right there: the later one.
    if (!(b.at > a.at))
        return b.color;
    return Reals::blend(a.color, a.reals, b.color, b.reals, (position - a.at) / (b.at - a.at));
}

ZqColor ColorStops::at(double position) const
{
    const int n = int(m_stops.size());
    if (n == 0)
        return ZqColor();
    if (!m_rising) {
        int hint = 0;
        return at(position, hint);
    }
    // The first pair whose end is not before the position is the first that
    // can enclose it; every earlier pair ends before it. When that pair
    // starts after the position, so does every later one.
    const auto end = std::lower_bound(m_stops.cbegin() + 1, m_stops.cend(), position,
                                      [](const Stop& s, double p) { return s.at < p; });
    // With stops at 0, 0.5 and 1, position 0.7 finds the stop at 1, so the pair starts at index 1
    // and progress is 0.4. A position outside the stops, even before the first, gets the last
    // stop's colour.
    const int first = int(end - m_stops.cbegin()) - 1;
    if (end == m_stops.cend() || !(m_stops.at(first).at <= position))
        return m_stops.last().color;
    return between(first, position);
}

ZqColor ColorStops::at(double position, int& hint) const
{
    const int n = int(m_stops.size());
    if (n == 0)
        return ZqColor();
    // Searches forward from the hint only, so it suits positions that rise from call to call.
    // Going back before the hinted pair needs the hint reset to 0.
    for (int i = qBound(0, hint, n - 1); i + 1 < n; ++i) {
        const Stop& a = m_stops.at(i);
        const Stop& b = m_stops.at(i + 1);
        if (a.at <= position && position <= b.at) {
            hint = i;
            return between(i, position);
        }
    }
    return m_stops.last().color;
}

ColorStops::Reals::Reals(const ZqColor& colour)
    : rgb(colour.spec() != ZqColor::NChannel && colour.spec() != ZqColor::Yxy), alpha(colour.alphaF())
{
    const ZqColor c = colour.toRgb16(true);
    red = c.redF();
    green = c.greenF();
    blue = c.blueF();
}

ZqColor ColorStops::Reals::blend(const ZqColor& a, const Reals& ra, const ZqColor& b, const Reals& rb, double progress)
{
    // Colours flagged as not plain RGB are left to the general blend, which works from the full
    // colours.
    if (!ra.rgb || !rb.rgb)
        return ZqColor::blend(a, b, progress);
    // ZqColor::blend's arithmetic on the RGB reals, step for step.
    const double alphaA = ra.alpha, alphaB = rb.alpha;
    if (progress == 0.0)
        return ZqColor::fromRgbF(ra.red * alphaA, ra.green * alphaA, ra.blue * alphaA, alphaA, ColorUtils::GENERIC_RGB);
    if (progress == 1.0)
        return ZqColor::fromRgbF(rb.red * alphaB, rb.green * alphaB, rb.blue * alphaB, alphaB, ColorUtils::GENERIC_RGB);
    const double x = progress;
    // Each channel is weighted by its own alpha: opaque red 1 and fully transparent red 0 at 0.5
    // give red 0.5 with alpha 0.5.
    auto mixed = [&](double ca, double cb) { return cb * x * alphaB + ca * (1.0 - x) * alphaA; };
    return ZqColor::fromRgbF(mixed(ra.red, rb.red), mixed(ra.green, rb.green), mixed(ra.blue, rb.blue),
                             alphaB * x + alphaA * (1.0 - x), ColorUtils::GENERIC_RGB);
}

ZqColor ColorStops::alongList(const QList<ZqColor>& list, double phase, double p)
{
    const int m = int(list.size());
    if (m == 0)
        return ZqColor(Qt::black);
    if (m == 1)
        return list.first();
    double t = phase + p;
    // Exactly 1.0 is not wrapped, so the end of the list shows its last colour and not its first.
    while (t > 1.0)
        t -= 1.0;
    const double step = 1.0 / (m - 1);
    // With three colours the step is 0.5, so t = 0.75 blends entries 1 and 2 half and half. At t =
    // 1, a is 2 and f is 0; the modulo then keeps the second index inside the list.
    int a = t / step >= double(m - 1) ? m - 1 : int(t / step);
    if (a < 0)
        a = 0;
    const double f = qBound(0.0, (t - a * step) / step, 1.0);
    return ZqColor::blend(list.at(a), list.at((a + 1) % m), f);
}
