#include "tristimulus.h"

#include "zqcolor/zqcolor.h"

#include <cmath>

Tristimulus::Tristimulus(ColorUtils::HuelockProfileID profile)
    : m_profile(profile)
{
}

// Releases the lists and the triangle and nothing more: the factory owns the
// records and is the only one that deletes them.
Tristimulus::~Tristimulus() = default;

void Tristimulus::calculatePolygon()
{
    m_polygon.clear();
    m_vertices.clear();
    // Each corner is the chromaticity of one of the first three channels, taken
    // through the same conversion the colour matching uses.
    static const double primaries[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool usable = true;
    for (const auto& p : primaries) {
        const ZqColor c = ZqColor::fromRgbF(p[0], p[1], p[2], 0.0, m_profile)
                              .toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1);
        const QPointF corner(c.getx(), c.gety());
        usable = usable && std::isfinite(corner.x()) && std::isfinite(corner.y());
        m_vertices.append(corner);
    }
    // A record from the profile file may lack a channel or hold a dark one; such
    // corners have no chromaticity, so there is no triangle to test or clip against.
    if (usable)
        m_polygon = QPolygonF(m_vertices);
}

bool Tristimulus::inside(double x, double y) const
{
    return m_polygon.containsPoint(QPointF(x, y), Qt::OddEvenFill);
}

bool Tristimulus::closestPtOnGamut(double x, double y, double& resultX, double& resultY) const
{
    const QPointF p(x, y);
    if (m_polygon.isEmpty() || m_polygon.containsPoint(p, Qt::OddEvenFill)) {
        resultX = x;
        resultY = y;
        return true;
    }
    auto same = [](const QPointF& a, const QPointF& b) {
        return std::fabs(a.x() - b.x()) <= 1e-12 && std::fabs(a.y() - b.y()) <= 1e-12;
    };
    const int n = m_vertices.size();
    QPointF best;
    double bestDistance = 0.0;
    for (int i = 0; i < n; ++i) {
        const QPointF& v = m_vertices.at(i);
        QPointF far;
        if (same(v, m_vertices.last())) {
            far = m_vertices.first();
        } else {
            int first = 0;
            while (!same(m_vertices.at(first), v))
                ++first;
            far = m_vertices.at(first + 1);
        }
        QPointF closest;
        const double d = ColorUtils::minDistance(v, far, p, closest);
        if (i == 0 || d < bestDistance) {
            best = closest;
            bestDistance = d;
        }
    }
    resultX = best.x();
    resultY = best.y();
    return false;
}
