#include "effects/colorstops.h"

ColorStops::ColorStops(const QGradientStops& stops)
{
    m_stops.reserve(stops.size());
    for (const QGradientStop& s : stops) {
        ZqColor color;
        color = s.second;
        m_stops.append(Stop{s.first, color, false, Reals(color)});
    }
    for (int i = 0; i + 1 < m_stops.size(); ++i)
        m_stops[i].sameAsNext = m_stops.at(i).color == m_stops.at(i + 1).color;
}

ZqColor ColorStops::at(double position) const
{
    int hint = 0;
    return at(position, hint);
}

ZqColor ColorStops::at(double position, int& hint) const
{
    const int n = int(m_stops.size());
    if (n == 0)
        return ZqColor();
    for (int i = qBound(0, hint, n - 1); i + 1 < n; ++i) {
        const Stop& a = m_stops.at(i);
        const Stop& b = m_stops.at(i + 1);
        if (a.at <= position && position <= b.at) {
            hint = i;
            if (a.sameAsNext)
                return a.color;
            // Two stops at one position, read right there: the later one.
            if (!(b.at > a.at))
                return b.color;
            return Reals::blend(a.color, a.reals, b.color, b.reals, (position - a.at) / (b.at - a.at));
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
    if (!ra.rgb || !rb.rgb)
        return ZqColor::blend(a, b, progress);
    // ZqColor::blend's arithmetic on the RGB reals, step for step.
    const double alphaA = ra.alpha, alphaB = rb.alpha;
    if (progress == 0.0)
        return ZqColor::fromRgbF(ra.red * alphaA, ra.green * alphaA, ra.blue * alphaA, alphaA, ColorUtils::GENERIC_RGB);
    if (progress == 1.0)
        return ZqColor::fromRgbF(rb.red * alphaB, rb.green * alphaB, rb.blue * alphaB, alphaB, ColorUtils::GENERIC_RGB);
    const double x = progress;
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
    while (t > 1.0)
        t -= 1.0;
    const double step = 1.0 / (m - 1);
    int a = t / step >= double(m - 1) ? m - 1 : int(t / step);
    if (a < 0)
        a = 0;
    const double f = qBound(0.0, (t - a * step) / step, 1.0);
    return ZqColor::blend(list.at(a), list.at((a + 1) % m), f);
}
