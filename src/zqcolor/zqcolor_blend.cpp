// Blending, mixing and premultiplication of ZqColor.
#include "zqcolor.h"

#include <QLinearGradient>

#include <cmath>

namespace {

// An invalid colour takes part as the opaque black its words hold.
ZqColor meetable(const ZqColor& c)
{
    return c.isValid() ? c : ZqColor::fromRgb16(0, 0, 0, 0xFFFF);
}

int channelCount(const ZqColor& c)
{
    return ColorUtils::configChannelCount(c.getChannelConfiguration());
}

ZqColor toNChannelLike(const ZqColor& c, const ZqColor& like)
{
    return c.toNChannel16(like.getChannelConfiguration(), like.getHuelockProfileID(), -1,
                          ColorUtils::gamutTypeFromHueLockEnabled(like.getNChannelHuelockEnabled()));
}

// Brings two colours, at least one n-channel, to one channel layout: the one
// with fewer channels takes the other's configuration and profile.
void commonConfiguration(ZqColor& a, ZqColor& b)
{
    const ZqColor A = meetable(a), B = meetable(b);
    a = (A.spec() == ZqColor::NChannel && channelCount(A) >= channelCount(B)) ? A : toNChannelLike(A, B);
    b = (B.spec() == ZqColor::NChannel && channelCount(B) >= channelCount(A)) ? B : toNChannelLike(B, A);
    // A small n-channel colour against a colour of another space: the two
    // conversions above cross. The n-channel colour then sets the layout.
    if (a.levelCount() != b.levelCount()) {
        if (A.spec() == ZqColor::NChannel) {
            a = A;
            b = toNChannelLike(B, A);
        } else {
            b = B;
            a = toNChannelLike(A, B);
        }
    }
}

// Where neither colour is n-channel but one is Yxy, both meet as the levels of
// a fixed RGBW engine with Huelock off.
void yxyMeetingSpace(ZqColor& a, ZqColor& b)
{
    a = meetable(a).toNChannel16(ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, -1, 1);
    b = meetable(b).toNChannel16(ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, -1, 1);
}

// Level lists of both colours, alpha first; a list short of the other's levels
// counts the missing ones as dark, so nothing is read past either list.
void levelLists(const ZqColor& a, const ZqColor& b, QVector<double>& la, QVector<double>& lb)
{
    a.getNChannelF(&la);
    b.getNChannelF(&lb);
    const int size = qMax(la.size(), lb.size());
    la.resize(size);
    lb.resize(size);
}

ZqColor withAttributesOf(const ZqColor& source, const QVector<double>& values)
{
    ZqColor result;
    result.setNChannelF(values, source.getChannelConfiguration(), source.getHuelockProfileID(),
                        source.getNChannelHuelockEnabled());
    return result;
}

ZqColor rgbOf(const ZqColor& c)
{
    return c.toRgb16(true);
}

} // namespace

ZqColor ZqColor::blend(const ZqColor& a, const ZqColor& b, double progress)
{
    Q_ASSERT_X(progress >= 0.0, "ZqColor/ZqColor", "progress >= 0.0");
    Q_ASSERT_X(progress <= 1.0, "ZqColor/ZqColor", "progress <= 1.0");
    if (a.spec() == NChannel || b.spec() == NChannel) {
        ZqColor l = a, r = b;
        commonConfiguration(l, r);
        return doNchannelBlending(l, r, progress);
    }
    if (a.spec() == Yxy || b.spec() == Yxy) {
        ZqColor l = a, r = b;
        yxyMeetingSpace(l, r);
        return doNchannelBlending(l, r, progress);
    }
    const double alphaA = a.alphaF(), alphaB = b.alphaF();
    const ZqColor ra = rgbOf(a), rb = rgbOf(b);
    if (progress == 0.0)
        return fromRgbF(ra.redF() * alphaA, ra.greenF() * alphaA, ra.blueF() * alphaA, alphaA, ColorUtils::GENERIC_RGB);
    if (progress == 1.0)
        return fromRgbF(rb.redF() * alphaB, rb.greenF() * alphaB, rb.blueF() * alphaB, alphaB, ColorUtils::GENERIC_RGB);
    const double x = progress;
    auto mixed = [&](double ca, double cb) { return cb * x * alphaB + ca * (1.0 - x) * alphaA; };
    return fromRgbF(mixed(ra.redF(), rb.redF()), mixed(ra.greenF(), rb.greenF()), mixed(ra.blueF(), rb.blueF()),
                    alphaB * x + alphaA * (1.0 - x), ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::doNchannelBlending(const ZqColor& left, const ZqColor& right, double progress)
{
    QVector<double> l, r;
    levelLists(left, right, l, r);
    QVector<double> out(l.size());
    const double x = progress;
    if (x == 0.0 || x == 1.0) {
        const QVector<double>& side = x == 0.0 ? l : r;
        out[0] = side[0];
        for (int i = 1; i < out.size(); ++i)
            out[i] = side[i] * side[0];
        return withAttributesOf(x == 0.0 ? left : right, out);
    }
    out[0] = r[0] * x + l[0] * (1.0 - x);
    for (int i = 1; i < out.size(); ++i)
        out[i] = l[i] * (1.0 - x) * l[0] + r[i] * x * r[0];
    return withAttributesOf(x > 1.0 - x ? right : left, out);
}

ZqColor ZqColor::mix(const ZqColor& top, const ZqColor& bottom)
{
    const double alphaTop = top.alphaF();
    if (alphaTop == 1.0)
        return top;
    if (alphaTop == 0.0)
        return bottom;
    if (top.spec() == NChannel || bottom.spec() == NChannel) {
        ZqColor t = top, b = bottom;
        commonConfiguration(t, b);
        return mixColorsNChannel(t, b);
    }
    if (top.spec() == Yxy || bottom.spec() == Yxy) {
        ZqColor t = top, b = bottom;
        yxyMeetingSpace(t, b);
        return mixColorsNChannel(t, b);
    }
    const ZqColor t = rgbOf(top), b = rgbOf(bottom);
    auto over = [&](double ct, double cb) { return cb * (1.0 - alphaTop) + ct * alphaTop; };
    return fromRgbF(over(t.redF(), b.redF()), over(t.greenF(), b.greenF()), over(t.blueF(), b.blueF()),
                    b.alphaF() * (1.0 - alphaTop) + alphaTop, ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::mixColorsNChannel(const ZqColor& top, const ZqColor& bottom)
{
    QVector<double> t, b;
    levelLists(top, bottom, t, b);
    const double alphaTop = t[0];
    QVector<double> out(t.size());
    out[0] = b[0] * (1.0 - alphaTop) + alphaTop;
    for (int i = 1; i < out.size(); ++i)
        out[i] = b[i] * (1.0 - alphaTop) + t[i] * alphaTop;
    return withAttributesOf(1.0 - alphaTop > alphaTop ? top : bottom, out);
}

namespace {

// Scales a colour's values by its alpha (premultiply) or undoes it.
ZqColor scaleByAlpha(const ZqColor& c, bool divide)
{
    const double alpha = c.alphaF();
    auto scaled = [&](double v) { return divide ? v / alpha : v * alpha; };
    switch (c.spec()) {
    case ZqColor::NChannel: {
        QVector<double> values;
        c.getNChannelF(&values);
        for (int i = 1; i < values.size(); ++i)
            values[i] = scaled(values[i]);
        ZqColor result = ZqColor::fromNChannelF(values, c.getChannelConfiguration(), c.getHuelockProfileID(),
                                                c.getNChannelHuelockEnabled());
        result.setNChannelRenderType(c.getNChannelRenderType());
        return result;
    }
    case ZqColor::Yxy: {
        // Only the luminance carries light; x and y say which colour it is and stay.
        ZqColor result = ZqColor::fromxyY(c.getx(), c.gety(), scaled(c.getY()), ColorUtils::GENERIC_RGB);
        if (result.isValid())
            result.setAlphaF(alpha);
        return result;
    }
    default: {
        double r = 0, g = 0, b = 0;
        c.getRgbF(&r, &g, &b);
        return ZqColor::fromRgbF(scaled(r), scaled(g), scaled(b), alpha, ColorUtils::GENERIC_RGB);
    }
    }
}

} // namespace

ZqColor ZqColor::premultiply(const ZqColor& color)
{
    return scaleByAlpha(color, false);
}

ZqColor ZqColor::unpremultiply(const ZqColor& color)
{
    if (color.alphaF() == 0.0)
        return color;
    return scaleByAlpha(color, true);
}

ZqColor ZqColor::colorFromGradient(const QLinearGradient& gradient, double position)
{
    const QGradientStops stops = gradient.stops();
    for (int i = 0; i < stops.size(); ++i) {
        ZqColor c1;
        c1 = stops.at(i).second;
        if (i == stops.size() - 1)
            return c1;
        const double from = stops.at(i).first, to = stops.at(i + 1).first;
        if (from <= position && position <= to) {
            ZqColor c2;
            c2 = stops.at(i + 1).second;
            if (c1 == c2)
                return c1;
            // Two stops at one position, sampled right there: the later stop's colour.
            if (!(to > from))
                return c2;
            return blend(c1, c2, (position - from) / (to - from));
        }
    }
    return ZqColor();
}
