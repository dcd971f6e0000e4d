#pragma once

#include "zqcolor/cctutils.h"
#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <QPointF>

#include <algorithm>
#include <array>

// A Yxy white of a colour temperature and tint (0 on the black-body curve).
inline ZqColor yxyWhite(int cct, int tint, double Y, double alpha = 1.0)
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cct, tint, x, y);
    ZqColor c;
    c.setYxyF(Y, x, y, alpha, ColorUtils::GENERIC_RGB);
    return c;
}

// The chromaticity of a black body at a temperature from 1667 K to 25000 K,
// by the cubic fit of Kim et al. (2002): independent of the program's own
// black-body model, and reaching below its 1950 K.
inline QPointF blackBodyxy(double kelvin)
{
    const double t = kelvin, t2 = t * t, t3 = t2 * t;
    const double x = kelvin < 4000 ? -0.2661239e9 / t3 - 0.2343589e6 / t2 + 0.8776956e3 / t + 0.179910
                                   : -3.0258469e9 / t3 + 2.1070379e6 / t2 + 0.2226347e3 / t + 0.240390;
    const double x2 = x * x, x3 = x2 * x;
    const double y = kelvin < 2222   ? -1.1063814 * x3 - 1.34811020 * x2 + 2.18555832 * x - 0.20219683
                     : kelvin < 4000 ? -0.9549476 * x3 - 1.37418593 * x2 + 2.09137015 * x - 0.16748867
                                     : 3.0817580 * x3 - 5.87338670 * x2 + 3.75112997 * x - 0.37001483;
    return QPointF(x, y);
}

// The red, green and blue levels (0 .. 1) that mix to a chromaticity on the
// generic RGB primaries with the largest level at Y: the RGB a white of that
// brightness stands for. A chromaticity outside the primaries' triangle
// stands for the nearest point of its edge. Solved directly (Cramer's rule),
// not by the program's matching.
inline std::array<double, 3> rgbEquivalent(double x, double y, double Y = 1.0)
{
    const Tristimulus* t =
        TristimulusFactory::getInstance()->getTristimulus(ColorUtils::GENERIC_RGB, ColorUtils::RGB, 0);
    const QVector<double>& X = *t->getX();
    const QVector<double>& L = *t->getY();
    const QVector<double>& Z = *t->getZ();

    QPointF corners[3];
    for (int c = 0; c < 3; ++c) {
        const double sum = X[c] + L[c] + Z[c];
        corners[c] = QPointF(X[c] / sum, L[c] / sum);
    }
    const QPointF p(x, y);
    auto cross = [](QPointF a, QPointF b, QPointF q) {
        return (b.x() - a.x()) * (q.y() - a.y()) - (b.y() - a.y()) * (q.x() - a.x());
    };
    const double sides[3] = {cross(corners[0], corners[1], p), cross(corners[1], corners[2], p),
                             cross(corners[2], corners[0], p)};
    const bool inside = (sides[0] >= 0 && sides[1] >= 0 && sides[2] >= 0)
                     || (sides[0] <= 0 && sides[1] <= 0 && sides[2] <= 0);
    if (!inside) {
        double nearest = 1e300;
        QPointF best = p;
        for (int e = 0; e < 3; ++e) {
            const QPointF a = corners[e], b = corners[(e + 1) % 3];
            const QPointF d = b - a;
            const double along = qBound(0.0, QPointF::dotProduct(p - a, d) / QPointF::dotProduct(d, d), 1.0);
            const QPointF foot = a + along * d;
            const double distance = QPointF::dotProduct(p - foot, p - foot);
            if (distance < nearest) {
                nearest = distance;
                best = foot;
            }
        }
        x = best.x();
        y = best.y();
    }

    const double target[3] = {x / y, 1.0, (1.0 - x - y) / y};
    auto det = [](const double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
             + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double m[3][3] = {{X[0], X[1], X[2]}, {L[0], L[1], L[2]}, {Z[0], Z[1], Z[2]}};
    std::array<double, 3> w{};
    for (int c = 0; c < 3; ++c) {
        double mc[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                mc[r][k] = k == c ? target[r] : m[r][k];
        w[c] = det(mc) / det(m);
    }
    const double largest = std::max({w[0], w[1], w[2]});
    for (double& v : w)
        v = v / largest * Y;
    return w;
}
