#include "zqcolor.h"

// Both colours in the configuration they share when at least one is n-channel:
// the one with fewer channels is converted to the other's configuration.
static void toCommonConfiguration(ZqColor& a, ZqColor& b)
{
    const int countA = ColorUtils::configChannelCount(a.getChannelConfiguration());
    const int countB = ColorUtils::configChannelCount(b.getChannelConfiguration());
    const ZqColor origA = a;
    const ZqColor origB = b;
    if (!(origA.spec() == ZqColor::NChannel && countA >= countB))
        a = origA.toNChannel16(origB.getChannelConfiguration(), origB.getHuelockProfileID(), -1,
                               origB.getNChannelHuelockEnabled() ? 1 : 0);
    if (!(origB.spec() == ZqColor::NChannel && countB >= countA))
        b = origB.toNChannel16(origA.getChannelConfiguration(), origA.getHuelockProfileID(), -1,
                               origA.getNChannelHuelockEnabled() ? 1 : 0);
}

// Yxy colours meet as RGBW levels of one fixed profile.
static void toYxyMeetingSpace(ZqColor& a, ZqColor& b)
{
    a = a.toNChannel16(ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, -1, 1);
    b = b.toNChannel16(ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, -1, 1);
}

static ZqColor nchannelResult(const QVector<double>& values, const ZqColor& attributesFrom)
{
    ZqColor result;
    result.setNChannelF(values, attributesFrom.getChannelConfiguration(), attributesFrom.getHuelockProfileID(),
                        attributesFrom.getNChannelHuelockEnabled());
    result.setNChannelRenderType(ZqColor::FromRgb);
    return result;
}

ZqColor ZqColor::blend(const ZqColor& a, const ZqColor& b, double progress)
{
    Q_ASSERT_X(progress >= 0.0, "ZqColor::blend", "progress >= 0.0");
    Q_ASSERT_X(progress <= 1.0, "ZqColor::blend", "progress <= 1.0");
    if (a.spec() == NChannel || b.spec() == NChannel) {
        ZqColor l = a, r = b;
        toCommonConfiguration(l, r);
        return doNchannelBlending(l, r, progress);
    }
    if (a.spec() == Yxy || b.spec() == Yxy) {
        ZqColor l = a, r = b;
        toYxyMeetingSpace(l, r);
        return doNchannelBlending(l, r, progress);
    }
    const double aa = a.alphaF();
    const double ab = b.alphaF();
    const ZqColor a2 = a.toRgb16(true);
    const ZqColor b2 = b.toRgb16(true);
    if (progress == 0.0)
        return fromRgbF(a2.redF() * aa, a2.greenF() * aa, a2.blueF() * aa, aa, ColorUtils::GENERIC_RGB);
    if (progress == 1.0)
        return fromRgbF(b2.redF() * ab, b2.greenF() * ab, b2.blueF() * ab, ab, ColorUtils::GENERIC_RGB);
    const double x = progress;
    return fromRgbF(b2.redF() * x * ab + a2.redF() * (1 - x) * aa, b2.greenF() * x * ab + a2.greenF() * (1 - x) * aa,
                    b2.blueF() * x * ab + a2.blueF() * (1 - x) * aa, ab * x + aa * (1 - x), ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::doNchannelBlending(const ZqColor& left, const ZqColor& right, double progress)
{
    QVector<double> l, r;
    left.getNChannelF(&l);
    right.getNChannelF(&r);
    Q_ASSERT_X(l.size() == r.size(), "ZqColor::doNchannelBlending",
               "leftChannelValues.size() == rightChannelValues.size()");
    const double x = progress;
    QVector<double> out(l.size());
    if (x == 0.0 || x == 1.0) {
        const QVector<double>& src = x == 0.0 ? l : r;
        out[0] = src.at(0);
        for (int i = 1; i < src.size(); ++i)
            out[i] = src.at(i) * src.at(0);
        return nchannelResult(out, x == 0.0 ? left : right);
    }
    out[0] = r.at(0) * x + l.at(0) * (1 - x);
    for (int i = 1; i < l.size(); ++i)
        out[i] = l.at(i) * (1 - x) * l.at(0) + r.at(i) * x * r.at(0);
    return nchannelResult(out, x > 1 - x ? right : left);
}

ZqColor ZqColor::mix(const ZqColor& top, const ZqColor& bottom)
{
    const double at = top.alphaF();
    if (at == 1.0)
        return top;
    if (at == 0.0)
        return bottom;
    if (top.spec() == NChannel || bottom.spec() == NChannel) {
        ZqColor t = top, b = bottom;
        toCommonConfiguration(t, b);
        return mixColorsNChannel(t, b);
    }
    if (top.spec() == Yxy || bottom.spec() == Yxy) {
        ZqColor t = top, b = bottom;
        toYxyMeetingSpace(t, b);
        return mixColorsNChannel(t, b);
    }
    const ZqColor t2 = top.toRgb16(true);
    const ZqColor b2 = bottom.toRgb16(true);
    const double ab = b2.alphaF();
    return fromRgbF(b2.redF() * (1 - at) + t2.redF() * at, b2.greenF() * (1 - at) + t2.greenF() * at,
                    b2.blueF() * (1 - at) + t2.blueF() * at, ab * (1 - at) + at, ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::mixColorsNChannel(const ZqColor& top, const ZqColor& bottom)
{
    QVector<double> t, b;
    top.getNChannelF(&t);
    bottom.getNChannelF(&b);
    Q_ASSERT_X(t.size() == b.size(), "ZqColor::mixColorsNChannel",
               "topChannelValues.size() == bottomChannelValues.size()");
    const double at = top.alphaF();
    QVector<double> out(t.size());
    out[0] = b.at(0) * (1 - at) + at;
    for (int i = 1; i < t.size(); ++i)
        out[i] = b.at(i) * (1 - at) + t.at(i) * at;
    return nchannelResult(out, 1 - at > at ? top : bottom);
}

static ZqColor scaleByAlpha(const ZqColor& c, bool divide)
{
    const double alpha = c.alphaF();
    auto f = [&](double v) { return divide ? v / alpha : v * alpha; };
    if (c.spec() == ZqColor::NChannel) {
        QVector<double> values;
        c.getNChannelF(&values);
        for (int i = 1; i < values.size(); ++i)
            values[i] = f(values.at(i));
        ZqColor result = ZqColor::fromNChannelF(values, c.getChannelConfiguration(), c.getHuelockProfileID(),
                                                c.getNChannelHuelockEnabled());
        result.setNChannelRenderType(c.getNChannelRenderType());
        return result;
    }
    if (c.spec() == ZqColor::Yxy) {
        ZqColor result = ZqColor::fromxyY(f(c.getx()), f(c.gety()), f(c.getY()), ColorUtils::GENERIC_RGB);
        result.setAlphaF(alpha);
        return result;
    }
    double r = 0, g = 0, b = 0;
    if (c.isValid())
        c.getRgbF(&r, &g, &b);
    return ZqColor::fromRgbF(f(r), f(g), f(b), alpha, ColorUtils::GENERIC_RGB);
}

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
