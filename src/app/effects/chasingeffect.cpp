#include "effects/chasingeffect.h"

#include "effects/colorstops.h"
#include "effects/frameprogress.h"
#include "effects/mappainter.h"
#include "effects/staticframecapture.h"
#include "effects/sweepproperties.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
constexpr double kMinRepeat = 10.0;

const ModifierUtils::PropertyText kChasingTexts[] = {
    {"repeat", QT_TRANSLATE_NOOP("ChasingEffect", "Color Width"),
     QT_TRANSLATE_NOOP("ChasingEffect", "The apparent width of the palette in the effect, in pixels."),
     Effect::EditPositiveInteger},
    {"angle", QT_TRANSLATE_NOOP("ChasingEffect", "Angle (deg)"),
     QT_TRANSLATE_NOOP("ChasingEffect", "The apparent angle and direction in which the color bars chase each other."),
     Effect::EditAngleValue},
};

// The palette's screen colours as stops at i / n, closed by the first colour
// again at 1, so the bands cycle smoothly from the last colour to the first.
QGradientStops paletteStops(const ColorListEffect& effect, int n)
{
    QGradientStops stops;
    for (int i = 0; i < n; ++i)
        stops.append({i * (1.0 / n), ZqColorPickerUtils::getScreenRepresentationColor(effect.getColor(i))});
    if (n > 0)
        stops.append({1.0, stops.first().second});
    return stops;
}
// The fewest points whose places are kept from one frame to the next.
constexpr int kKeptPlaces = 64;
} // namespace

struct ChasingEffect::Impl
{
    StaticFrameCapture still{true};
    double repeat = 250.0;
    double angle = 0.0;
    double sinNegAngle = 0.0;
    double cosAngle = 1.0;
    double sinAngle = 0.0;

    // The gradient cache: the palette's stops for the group's size on screen.
    QGradientStops screenStops;
    ColorStops nodeStops;
    double cachedWidth = 0.0;
    double cachedHeight = 0.0;
    bool gradientDirty = true;
    int builds = 0;
    FrameProgress progress;

    // The places of the last call's points, when it had many, and what
    // they were worked out for.
    struct Places
    {
        double rp = 0.0;
        double W = 0.0;
        double H = 0.0;
        double cosAngle = 0.0;
        double sinAngle = 0.0;
        std::vector<QPointF> points;
        std::vector<double> places;
    } places;
};

ChasingEffect::ChasingEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListEffect(parent, panAndScale, tr("Chasing Effect")), d(new Impl)
{
    calculateAngleHelpers();
    setStaticFrame(0);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &ChasingEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::gotNewColorList, this, &ChasingEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::appendedColor, this, &ChasingEffect::handlePropertiesChanged);
}

ChasingEffect::~ChasingEffect() = default;

bool ChasingEffect::staticEffect() const { return d->still.isOn(); }
qreal ChasingEffect::staticFrame() const { return qreal(d->still.frame()); }
int ChasingEffect::repeat() const { return int(d->repeat); }
qreal ChasingEffect::angle() const { return d->angle; }
int ChasingEffect::gradientBuilds() const { return d->builds; }

void ChasingEffect::setStaticEffect(bool on)
{
    d->still.setOn(on);
    emit propertiesChanged();
}

void ChasingEffect::setStaticFrame(qreal frame)
{
    d->still.setFrame(frame, duration());
    emit propertiesChanged();
}

void ChasingEffect::setRepeat(qreal width)
{
    // Held below the int range, so the whole-number property stays exact;
    // no number at all reads as the narrowest width.
    d->repeat = std::isnan(width) ? kMinRepeat : qBound(kMinRepeat, width, double(INT_MAX));
    emit propertiesChanged();
}

void ChasingEffect::setAngle(qreal degrees)
{
    // No number at all (a file, a script) reads as rightwards.
    d->angle = std::isfinite(degrees) ? degrees : 0.0;
    calculateAngleHelpers();
    emit propertiesChanged();
}

void ChasingEffect::handlePropertiesChanged() { d->gradientDirty = true; }

void ChasingEffect::calculateAngleHelpers()
{
    const double a = d->angle * Effect::PI_DIVIDED_BY_180;
    d->sinNegAngle = std::sin(-a);
    d->cosAngle = std::cos(a);
    d->sinAngle = std::sin(a);
}

bool ChasingEffect::lookAt(qint64 frame, Look& look)
{
    Group* g = group();
    if (!g)
        return false;
    IPanAndScale* ps = panAndScale();
    const double W = std::ceil(ps->scale(g->width()));
    const double H = std::ceil(ps->scale(g->height()));
    // Every palette change marks the cache, so the palette is read only when
    // it is rebuilt.
    if (d->gradientDirty || W != d->cachedWidth || H != d->cachedHeight) {
        d->cachedWidth = W;
        d->cachedHeight = H;
        d->gradientDirty = false;
        d->screenStops = paletteStops(*this, numColors());
        d->nodeStops = ColorStops(d->screenStops);
        ++d->builds;
    }
    if (d->nodeStops.isEmpty())
        return false;
    look.p = d->progress.of(*this, d->still.progressFrame(*this, frame));
    look.rp = ps->scale(d->repeat);
    look.W = W;
    look.H = H;
    return true;
}

double ChasingEffect::placeOf(const Look& look, const QPointF& point) const
{
    const double rp = look.rp;
    const double W = look.W;
    const double H = look.H;
    const double x = std::trunc(point.x());
    const double y = std::trunc(point.y());
    // The place along the direction, from half a width before the centre,
    // wrapped into one palette width from above only.
    double v = (x - W / 2.0) * d->cosAngle - (y - H / 2.0) * d->sinAngle + W / 2.0;
    if (v > rp) {
        // As subtracting rp until v is no more than rp, in one step: v ends
        // in (0, rp].
        v -= rp * (std::ceil(v / rp) - 1.0);
        if (v > rp)
            v -= rp;
        else if (!(v > 0.0))
            v += rp;
    }
    return rp - v > 0.0 ? (rp - v) / rp : 0.0;
}

ZqColor ChasingEffect::colourAt(const Look& look, double place) const
{
    double c = place + look.p;
    while (c > 1.0)
        c -= 1.0;
    return d->nodeStops.at(c);
}

ZqColor ChasingEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void ChasingEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor*, int count,
                                        ZqColor* out)
{
    Look look;
    if (!lookAt(frame, look)) {
        std::fill(out, out + count, ZqColor(Qt::black));
        return;
    }
    // A group's many nodes keep their places from frame to frame: worked out
    // again only when a node, a size or the angle changed.
    Impl::Places& kept = d->places;
    if (count < kKeptPlaces) {
        for (int i = 0; i < count; ++i)
            out[i] = colourAt(look, placeOf(look, points[i]));
        return;
    }
    const bool same = kept.rp == look.rp && kept.W == look.W && kept.H == look.H && kept.cosAngle == d->cosAngle
                      && kept.sinAngle == d->sinAngle && kept.points.size() == size_t(count)
                      && std::equal(points, points + count, kept.points.begin(), [](const QPointF& a, const QPointF& b) {
                             // Exactly: QPointF's own == is fuzzy.
                             return a.x() == b.x() && a.y() == b.y();
                         });
    if (!same) {
        kept.rp = look.rp;
        kept.W = look.W;
        kept.H = look.H;
        kept.cosAngle = d->cosAngle;
        kept.sinAngle = d->sinAngle;
        kept.points.assign(points, points + count);
        kept.places.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            kept.places[size_t(i)] = placeOf(look, points[i]);
    }
    const double* place = kept.places.data();
    for (int i = 0; i < count; ++i)
        out[i] = colourAt(look, place[i]);
}

void ChasingEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                       QPainter* painter)
{
    Group* g = group();
    const int n = numColors();
    if (!g || n == 0)
        return;
    const double p = progress(d->still.progressFrame(*this, frame));
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    IPanAndScale* ps = panAndScale();
    const double rp = ps->scale(d->repeat);
    const double W = ps->scale(g->width());
    const double H = ps->scale(g->height());
    const QPointF centre(W / 2.0, H / 2.0);

    QLinearGradient gradient(QPointF(std::trunc(d->cosAngle * rp) + W / 2.0, std::trunc(d->sinNegAngle * rp) + H / 2.0),
                             centre);
    gradient.setSpread(QGradient::RepeatSpread);
    double at = 0.0;
    for (int i = 0; i < n; ++i) {
        gradient.setColorAt(at, ZqColorPickerUtils::getScreenRepresentationColor(getColor(i)));
        at += 1.0 / n;
    }
    gradient.setColorAt(1.0, ZqColorPickerUtils::getScreenRepresentationColor(getColor(0)));

    // The pattern slides by one palette width per repeat, from half a width
    // before the centre like the node colours.
    const double shift = p - (W / 2.0) / rp;
    QPointF origin(d->cosAngle * rp * shift, d->sinNegAngle * rp * shift);
    if (offset)
        origin += *offset;
    QPainter& pt = map.painter();
    pt.save();
    pt.setBrush(gradient);
    pt.setBrushOrigin(origin);
    pt.setPen(Qt::NoPen);
    pt.drawPath(map.path());
    pt.restore();
}

void ChasingEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    paintTimeLineGradients(painter, info, effectRectangle(info));
}

void ChasingEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> ChasingEffect::propertyList_impl()
{
    return {SweepProperties::entry("repeat", 4, ":/effectIcons/changeRepeatLineIcon.svg", tr("Color Width"), repeat()),
            StaticFrameCapture::toggleEntry(*this, staticEffect())};
}

QString ChasingEffect::displayNameForProperty(const QString& name)
{
    return StaticFrameCapture::displayName(*this, kChasingTexts, name);
}

QString ChasingEffect::toolTipForProperty(const QString& name) { return StaticFrameCapture::toolTip(*this, kChasingTexts, name); }

Effect::EditWidgetFactoryEnum ChasingEffect::widgetFactoryForProperty(const QString& name)
{
    return StaticFrameCapture::editor(*this, kChasingTexts, name);
}

QVariant ChasingEffect::minValueForProperty(const QString& name)
{
    if (name == QLatin1String("repeat"))
        return int(kMinRepeat);
    return Effect::minValueForProperty(name);
}
