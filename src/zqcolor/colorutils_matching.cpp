// Colour matching: levels of LED channels to a chromaticity and back.
#include "colorutils.h"

#include "zqcolor/tristimulus.h"
#include "zqcolor/tristimulusfactory.h"
#include "zqcolor/zqcolor.h"

#include <cmath>

namespace {

// Channel values of a colour as the matching reads them, one at a time.
struct ColorChannels
{
    // The number of channels is settled here, once. An HSV colour is also turned into RGB here, so
    // at() can be called per channel without converting again.
    explicit ColorChannels(const ZqColor& c)
        : color(c)
    {
        switch (c.spec()) {
        case ZqColor::Rgb:
            count = 3;
            break;
        case ZqColor::Hsv:
            rgb = c.toRgb16(true);
            count = 3;
            break;
        case ZqColor::NChannel:
            count = c.levelCount();
            break;
        default:
            count = 0;
            break;
        }
    }
    double at(int i) const
    {
        switch (color.spec()) {
        case ZqColor::Rgb: return i == 0 ? color.redF() : i == 1 ? color.greenF() : color.blueF();
        case ZqColor::Hsv: return i == 0 ? rgb.redF() : i == 1 ? rgb.greenF() : rgb.blueF();
        default: return color.levelF(i);
        }
    }
    // Held by reference, so the colour must outlive this object.
    const ZqColor& color;
    ZqColor rgb;
    int count = 0;
};

// Turns a channel value into the light it stands for: type 2 by the tungsten ratio, type 1 by the
// square law. Any other type returns v as it is, not even clamped.
double linearise(double v, int curveType)
{
    if (curveType == 2 || curveType == 1) {
        // Clamped before the cast, since 1.2 would give 78642, more than an unsigned short holds.
        // 0.5 becomes 32767, the fraction being cut off.
        const auto dmx = static_cast<unsigned short>(qBound(0.0, v, 1.0) * 65535.0);
        return curveType == 2 ? ColorUtils::dmx16ToTungstenDimRatio(dmx)
                              : ColorUtils::dmx16ToSquareLawDimRatio(dmx);
    }
    return v;
}

} // namespace

// Adds up the channels' measured X, Y and Z, each weighted by its linearised level, and divides by
// the sum to get x and y. out[0] is not the measured Y but the highest linearised level: levels
// 0.5, 0.25 and 0 on curve 0 give 0.5. convertYxyToNChannel() scales by that same meaning.
void ColorUtils::convertZqColorToYxy(const ZqColor& color, Tristimulus* tristimulus, double* out,
                                     int curveType)
{
    // Black has no chromaticity: its sums are zero and the divisions below would be 0/0.
    if (color.isBlack()) {
        out[0] = out[1] = out[2] = 0.0;
        return;
    }
    const ColorChannels channels(color);
    const QVector<double>& X = *tristimulus->getX();
    const QVector<double>& Y = *tristimulus->getY();
    const QVector<double>& Z = *tristimulus->getZ();
    const int measured = qMin(X.size(), qMin(Y.size(), Z.size()));
    double lum = 0.0, sx = 0.0, sy = 0.0, sz = 0.0;
    // A channel the record has no measurement for emits nothing we know of.
    const int count = qMin(channels.count, measured);
    for (int i = 0; i < count; ++i) {
        const double v = linearise(channels.at(i), curveType);
        sx += X.at(i) * v;
        sy += Y.at(i) * v;
        sz += Z.at(i) * v;
        lum = qMax(v, lum);
    }
    const double sum = sx + sy + sz;
    out[0] = lum;
    out[1] = sx / sum;
    out[2] = sy / sum;
}

void ColorUtils::convertZqColorToYxy(const ZqColor& color, double* out)
{
    const HuelockProfileID profile = color.getHuelockProfileID();
    Tristimulus* tristimulus = TristimulusFactory::getInstance()->getTristimulus(
        profile, color.getChannelConfiguration(),
        gamutTypeFromHueLockEnabled(color.getNChannelHuelockEnabled()));
    convertZqColorToYxy(color, tristimulus, out, defaultCurveTypeForHuelockProfileID(profile));
}

// out[0] takes the largest of the three components, not Y as such: (0.2, 0.5, 0.3) gives 0.5, x
// 0.2 and y 0.5. Input without a positive component gives zeros instead of a division by zero.
void ColorUtils::convertXYZtoYxy(const double* XYZ, double* out)
{
    const double X = XYZ[0], Y = XYZ[1], Z = XYZ[2];
    if (X > 0.0 || Y > 0.0 || Z > 0.0) {
        const double sum = X + Y + Z;
        out[0] = qMax(X, qMax(Y, Z));
        out[1] = X / sum;
        out[2] = Y / sum;
    } else {
        out[0] = out[1] = out[2] = 0.0;
    }
}

// Solves two equations in two unknowns, the third column being the right-hand side. {2, 1, 4} and
// {4, 5, 14} give f = 2, p = 3, r = 6, and so first = 1 and second = 2. A zero m[0][0] or p leaves
// no finite answer, which the caller has to sort out.
void ColorUtils::gaussianEliminationTwoByThree(const double m[2][3], double& first, double& second)
{
    // The intermediate roundings to single precision are part of the result:
    // fixtures were calibrated against exactly these numbers.
    const double f = float(m[1][0] / m[0][0]);
    const double p = m[1][1] - f * m[0][1];
    const double r = m[1][2] - f * m[0][2];
    const double g = float(m[0][1] / p);
    // In exact arithmetic m[1][0] - f * m[0][0] is zero. It stays in because f was rounded to
    // single precision and leaves a small remainder.
    first = double(float(1.0 / (m[0][0] - (m[1][0] - f * m[0][0]) * g))) * (m[0][2] - g * r);
    second = double(float(1.0 / p)) * r;
}

namespace {
// Both ends of the range count as valid, and so does an empty set.
bool levelsValid(const double* levels, int count)
{
    for (int i = 0; i < count; ++i) {
        if (levels[i] < 0.0 || levels[i] > 1.0)
            return false;
    }
    return true;
}
} // namespace

bool ColorUtils::validateDimmingRatio(const QVector<double>& levels)
{
    return levelsValid(levels.constData(), levels.size());
}

// Finds the brightest mix of n channels with the chromaticity x, y, then scales it by Yxy[0]. Each
// pair of channels is solved for while the others are held fully on or off. Yxy itself is not
// changed. out must have room for the channel count of config, whatever the fixture uses, and is
// left untouched when that count is not positive.
void ColorUtils::convertYxyToNChannel(double* Yxy, double* out, ChannelConfiguration config,
                                      HuelockProfileID profile, bool clipToGamut, int variant)
{
    const int n = configChannelCount(config);
    if (n <= 0)
        return;
    Tristimulus* tristimulus = TristimulusFactory::getInstance()->getTristimulus(profile, config, variant);
    const QVector<double>& Xs = *tristimulus->getX();
    const QVector<double>& Ys = *tristimulus->getY();
    const QVector<double>& Zs = *tristimulus->getZ();
    // A record may hold fewer channels than the layout (the generic RGB data
    // stands in for RGBA and single channel): the missing channels are dark.
    double X[MaxChannels] = {}, Y[MaxChannels] = {}, Z[MaxChannels] = {};
    for (int k = 0; k < n; ++k) {
        X[k] = k < Xs.size() ? Xs.at(k) : 0.0;
        Y[k] = k < Ys.size() ? Ys.at(k) : 0.0;
        Z[k] = k < Zs.size() ? Zs.at(k) : 0.0;
    }

    const double L = Yxy[0];
    double x = Yxy[1];
    double y = Yxy[2];
    // A point outside the gamut cannot be mixed from levels between 0 and 1. Unclipped, its
    // candidates are rejected and the result stays dark.
    if (clipToGamut) {
        double cx = x, cy = y;
        tristimulus->closestPtOnGamut(x, y, cx, cy);
        x = cx;
        y = cy;
    }
    // A mix has the target chromaticity when X * y / x and Z * y / z both equal its Y, with z = 1
    // - x - y. Per channel the differences are ax and az, so the level-weighted sums of both must
    // be zero. That makes the search a linear problem.
    const double kx = y / x;
    const double kz = y / (1.0 - x - y);
    double ax[MaxChannels], az[MaxChannels];
    for (int k = 0; k < n; ++k) {
        ax[k] = X[k] * kx - Y[k];
        az[k] = Z[k] * kz - Y[k];
    }

    // This is 2^(n-2) - 1: one mask for 3 channels, 3 for 4 and 7 for 5. Mask 0 is left out
    // because with the other channels dark the pair's only regular solution is zero. Below three
    // channels there is no mask, and out becomes zero.
    const int masks = int(std::ldexp(1.0, n - 2) + (-1.0));
    double best[MaxChannels] = {};
    double bestLuminance = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            int others[MaxChannels];
            int otherCount = 0;
            for (int k = 0; k < n; ++k) {
                if (k != i && k != j)
                    others[otherCount++] = k;
            }
            for (int mask = 1; mask <= masks; ++mask) {
                double candidate[MaxChannels] = {};
                double b1 = 0.0, b2 = 0.0;
                for (int p = 0; p < otherCount; ++p) {
                    const int c = others[p];
                    // Bit p belongs to others[p], not to channel p. With four channels and the
                    // pair 0 and 2, others is {1, 3}, so mask 2 lights channel 3 and leaves
                    // channel 1 dark.
                    candidate[c] = (mask >> p) & 1 ? 1.0 : 0.0;
                    if (candidate[c] > 0.0) {
                        // The fixed channels move to the right-hand side of the equations, hence
                        // the minus.
                        b1 -= ax[c] * candidate[c];
                        b2 -= az[c] * candidate[c];
                    }
                }
                const double m[2][3] = {{ax[i], ax[j], b1}, {az[i], az[j], b2}};
                gaussianEliminationTwoByThree(m, candidate[i], candidate[j]);
                for (int c : {i, j}) {
                    // Rounding can push a valid solution just past the limits: -0.00003 becomes 0
                    // and 1.00002 becomes 1, while -0.001 stays and is rejected below.
                    if (candidate[c] > -0.00005 && candidate[c] < 0.0)
                        candidate[c] = 0.0;
                    else if (candidate[c] < 1.00005 && candidate[c] > 1.0)
                        candidate[c] = 1.0;
                }
                if (!levelsValid(candidate, n))
                    continue;
                double luminance = 0.0;
                for (int k = 0; k < n; ++k)
                    luminance += candidate[k] * Y[k];
                // On a tie the earlier candidate stays. A NaN from an unsolvable pair compares
                // false here, so it is not taken.
                if (luminance > bestLuminance) {
                    std::copy(candidate, candidate + n, best);
                    bestLuminance = luminance;
                }
            }
        }
    }
    // Every mask holds at least one channel at 1.0, so a found mix peaks at full and L becomes the
    // level of its highest channel. Scaling all channels alike keeps the chromaticity.
    for (int k = 0; k < n; ++k)
        out[k] = best[k] * L;
}

// Near a pure red, green or blue the solved mix is faded into that single channel. Distance is
// measured in u', v' against the generic RGB primaries, and the first one within the radius ends
// the search. At distance 0.02, t is 0.4: a level of 0.5 becomes 0.2, or 0.8 on the primary's own
// channel. Farther out the levels stay as they are.
void ColorUtils::saturationBlending(double* Yxy, double* levels, int channelCount,
                                    ChannelConfiguration config)
{
    static const int numPrimaries = 3;
    Tristimulus* primaries = TristimulusFactory::getInstance()->getTristimulus(GENERIC_RGB, config, 0);
    const QVector<double>& X = *primaries->getX();
    const QVector<double>& Y = *primaries->getY();
    const QVector<double>& Z = *primaries->getZ();
    const int available = qMin(numPrimaries, int(qMin(X.size(), qMin(Y.size(), Z.size()))));

    const double x = Yxy[1];
    const double y = Yxy[2];
    const double u = 4.0 * x / (-2.0 * x + 12.0 * y + 3.0);
    const double v = 9.0 * y / (-2.0 * x + 12.0 * y + 3.0);
    const double radius = 0.05;
    for (int k = 0; k < available; ++k) {
        const double denominator = X.at(k) + 15.0 * Y.at(k) + 3.0 * Z.at(k);
        const double uk = 4.0 * X.at(k) / denominator;
        const double vk = 9.0 * Y.at(k) / denominator;
        const double d2 = (v - vk) * (v - vk) + (u - uk) * (u - uk);
        if (d2 < radius * radius) {
            const double t = std::sqrt(d2) / radius;
            for (int c = 0; c < channelCount; ++c)
                levels[c] = levels[c] * t + (c == k ? 1.0 - t : 0.0);
            return;
        }
    }
}

// The CIE 1976 u', v' of the chromaticity, with Yxy[0] carried over unchanged. x = y = 1/3 gives
// about 0.2105 and 0.4737.
void ColorUtils::ConvertYxyToYuv(double* Yxy, double* out)
{
    const double x = Yxy[1], y = Yxy[2];
    out[0] = Yxy[0];
    out[1] = 4.0 * x / (12.0 * y - 2.0 * x + 3.0);
    out[2] = 9.0 * y / (12.0 * y - 2.0 * x + 3.0);
}

double length_squared(QPointF a, QPointF b)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y();
}

double distance(QPointF a, QPointF b)
{
    return std::sqrt(length_squared(a, b));
}

double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

// Distance from p to the segment v-w, not to the endless line through it; closest is set on every
// path. For v (0, 0), w (4, 0) and p (1, 2), t is 4 / 16 = 0.25, closest is (1, 0) and the
// distance 2.
double ColorUtils::minDistance(QPointF v, QPointF w, QPointF p, QPointF& closest)
{
    const double l2 = length_squared(w, v);
    // Both ends coincide: there is no direction to project on, and t would divide by zero.
    if (l2 == 0.0) {
        closest = v;
        return distance(p, v);
    }
    const double t = dot(p - v, w - v) / l2;
    // The foot of the perpendicular lies before v, so v itself is nearest; past w the same holds
    // for w.
    if (t < 0.0) {
        closest = v;
        return distance(p, v);
    }
    if (t > 1.0) {
        closest = w;
        return distance(p, w);
    }
    closest = v + t * (w - v);
    return distance(p, closest);
}
