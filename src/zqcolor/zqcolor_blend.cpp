#include "zqcolor/zqcolor.h"

namespace {

int channelCount(const ZqColor& c)
{
    return ColorUtils::configChannelCount(c.getChannelConfiguration());
}

ZqColor toConfigurationOf(const ZqColor& c, const ZqColor& model)
{
    return c.toNChannel16(model.getChannelConfiguration(), model.getHuelockProfileID(), -1,
                          ColorUtils::gamutTypeFromHueLockEnabled(model.getNChannelHuelockEnabled()));
}

// Brings two colours of which at least one is n-channel into one layout: the
// one with fewer channels (or no levels at all) takes the other's.
void commonConfiguration(const ZqColor& a, const ZqColor& b, ZqColor* outA, ZqColor* outB)
{
    const bool keepA = a.spec() == ZqColor::NChannel && channelCount(a) >= channelCount(b);
    const bool keepB = b.spec() == ZqColor::NChannel && channelCount(b) >= channelCount(a);
    *outA = keepA ? a : toConfigurationOf(a, b);
    *outB = keepB ? b : toConfigurationOf(b, a);
    // An n-channel colour with fewer channels than a colour that is not
    // n-channel, or an invalid partner, leaves the two layouts crossed. The
    // n-channel side decides; the other is read as opaque black in its layout,
    // which is what an invalid colour blends as on the RGB path too.
    if (outA->levelCount() != outB->levelCount()) {
        const ZqColor& model = keepA ? *outA : *outB;
        ZqColor black;
        black.setNChannelF(QVector<double>(model.levelCount() + 1, 0.0), model.getChannelConfiguration(),
                           model.getHuelockProfileID(), model.getNChannelHuelockEnabled());
        black.setAlphaF(1.0);
        if (keepA)
            *outB = black;
        else
            *outA = black;
    }
}

ZqColor toYxyMeetingSpace(const ZqColor& c)
{
    return c.toNChannel16(ColorUtils::RGBW, ColorUtils::TESMOR_MV4_RGBW, -1, 1);
}

ZqColor nChannelFromList(const QVector<double>& values, const ZqColor& attributes)
{
    ZqColor out;
    out.setNChannelF(values, attributes.getChannelConfiguration(), attributes.getHuelockProfileID(),
                     attributes.getNChannelHuelockEnabled());
    out.setNChannelHuelockEnabled(attributes.getNChannelHuelockEnabled());
    out.setNChannelRenderType(ZqColor::FromRgb);
    return out;
}

} // namespace

ZqColor ZqColor::blend(const ZqColor& a, const ZqColor& b, double progress)
{
    Q_ASSERT_X(progress >= 0.0, "ZqColor/ZqColor", "progress >= 0.0");
    Q_ASSERT_X(progress <= 1.0, "ZqColor/ZqColor", "progress <= 1.0");

    if (a.spec() == NChannel || b.spec() == NChannel) {
        ZqColor ca, cb;
        commonConfiguration(a, b, &ca, &cb);
        return doNchannelBlending(ca, cb, progress);
    }
    if (a.spec() == Yxy || b.spec() == Yxy)
        return doNchannelBlending(toYxyMeetingSpace(a), toYxyMeetingSpace(b), progress);

    const double alphaA = a.alphaF();
    const double alphaB = b.alphaF();
    double ar = 0, ag = 0, ab = 0, br = 0, bg = 0, bb = 0;
    a.toRgb16(true).getRgbF(&ar, &ag, &ab);
    b.toRgb16(true).getRgbF(&br, &bg, &bb);
    if (progress == 0.0)
        return fromRgbF(ar * alphaA, ag * alphaA, ab * alphaA, alphaA, ColorUtils::GENERIC_RGB);
    if (progress == 1.0)
        return fromRgbF(br * alphaB, bg * alphaB, bb * alphaB, alphaB, ColorUtils::GENERIC_RGB);
    const double x = progress;
    const double rest = 1.0 - x;
    return fromRgbF(br * x * alphaB + ar * rest * alphaA, bg * x * alphaB + ag * rest * alphaA,
                    bb * x * alphaB + ab * rest * alphaA, alphaB * x + alphaA * rest,
                    ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::doNchannelBlending(const ZqColor& left, const ZqColor& right, double progress)
{
    QVector<double> l, r;
    left.getNChannelF(&l);
    right.getNChannelF(&r);
    Q_ASSERT_X(l.size() == r.size(), "ZqColor/ZqColor", "leftChannelValues.size() == rightChannelValues.size()");
    if (l.size() != r.size() || l.isEmpty())
        return ZqColor();

    QVector<double> out(l.size());
    if (progress == 0.0 || progress == 1.0) {
        const QVector<double>& src = progress == 0.0 ? l : r;
        out[0] = src.at(0);
        for (int i = 1; i < src.size(); ++i)
            out[i] = src.at(i) * src.at(0);
        return nChannelFromList(out, progress == 0.0 ? left : right);
    }
    const double x = progress;
    const double rest = 1.0 - x;
    out[0] = r.at(0) * x + l.at(0) * rest;
    for (int i = 1; i < l.size(); ++i)
        out[i] = l.at(i) * rest * l.at(0) + r.at(i) * x * r.at(0);
    return nChannelFromList(out, x > rest ? right : left);
}

ZqColor ZqColor::premultiply(const ZqColor& color)
{
    const double alpha = color.alphaF();
    if (color.spec() == NChannel) {
        QVector<double> v;
        color.getNChannelF(&v);
        for (int i = 1; i < v.size(); ++i)
            v[i] *= alpha;
        ZqColor out = fromNChannelF(v, color.getChannelConfiguration(), color.getHuelockProfileID(),
                                    color.getNChannelHuelockEnabled());
        out.setNChannelRenderType(color.getNChannelRenderType());
        return out;
    }
    if (color.spec() == Yxy) {
        ZqColor out = fromxyY(color.getx() * alpha, color.gety() * alpha, color.getY() * alpha,
                              ColorUtils::GENERIC_RGB);
        out.setAlphaF(alpha);
        return out;
    }
    double r = 0, g = 0, b = 0;
    color.getRgbF(&r, &g, &b);
    return fromRgbF(r * alpha, g * alpha, b * alpha, alpha, ColorUtils::GENERIC_RGB);
}

ZqColor ZqColor::unpremultiply(const ZqColor& color)
{
    const double alpha = color.alphaF();
    if (alpha == 0.0)
        return color;
    if (color.spec() == NChannel) {
        QVector<double> v;
        color.getNChannelF(&v);
        for (int i = 1; i < v.size(); ++i)
            v[i] /= alpha;
        ZqColor out = fromNChannelF(v, color.getChannelConfiguration(), color.getHuelockProfileID(),
                                    color.getNChannelHuelockEnabled());
        out.setNChannelRenderType(color.getNChannelRenderType());
        return out;
    }
    if (color.spec() == Yxy) {
        ZqColor out = fromxyY(color.getx() / alpha, color.gety() / alpha, color.getY() / alpha,
                              ColorUtils::GENERIC_RGB);
        if (out.isValid())
            out.setAlphaF(alpha);
        return out;
    }
    double r = 0, g = 0, b = 0;
    color.getRgbF(&r, &g, &b);
    return fromRgbF(r / alpha, g / alpha, b / alpha, alpha, ColorUtils::GENERIC_RGB);
}
