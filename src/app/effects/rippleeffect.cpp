#include "effects/rippleeffect.h"

#include "effects/mappainter.h"
#include "effects/rippleeffect_p.h"
#include "effects/simulationmath.h"
#include "effects/sweepproperties.h"
#include "groups/group.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>
#include <QRadialGradient>
#include <QVarLengthArray>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;
using Ripple = RippleEffect::Impl::Ripple;

namespace {
// The ring across the circle of a ripple: nothing inside the hole (R, the
// size over the maximum size) and beyond the rim, rising linearly to full
// half way from the hole to the rim and falling linearly to the rim. Both
// slopes are 2 / (1 - R), so the weight is the smaller distance to the hole
// or the rim times that, never below 0; d is the distance from the centre
// over the radius.
double ringWeight(double d, double R, double slope)
{
    return qMax(0.0, qMin(d - R, 1.0 - d)) * slope;
}

// A ripple fades as it grows: its colour's alpha times one less the sine of
// its size over three larger sides in eighths of a half turn.
ZqColor faded(ZqColor color, double size, double side)
{
    const double f = 1.0 - std::sin(size / (3.0 * side) * Effect::PI_DIVIDED_BY_8);
    color.setAlpha16(unsigned(std::trunc(double(color.alpha16()) * qBound(0.0, f, 1.0))));
    return color;
}

// The colour with its red, green, blue (or levels) and alpha times w.
ZqColor scaledBy(const ZqColor& color, double w)
{
    if (color.spec() == ZqColor::NChannel) {
        QVector<double> values;
        color.getNChannelF(&values);
        for (double& v : values)
            v *= w;
        ZqColor out = ZqColor::fromNChannelF(values, color.getChannelConfiguration(), color.getHuelockProfileID(),
                                             color.getNChannelHuelockEnabled());
        out.setNChannelRenderType(color.getNChannelRenderType());
        return out;
    }
    double r = 0, g = 0, b = 0, a = 0;
    (color.spec() == ZqColor::Rgb ? color : color.toRgb16(true)).getRgbF(&r, &g, &b, &a);
    return ZqColor::fromRgbF(r * w, g * w, b * w, a * w);
}

// An RGB colour in reals, for laying the rings of a node without building a
// colour for every step.
struct Rgba
{
    double r = 0, g = 0, b = 0, a = 0;
};

Rgba rgbaOf(const ZqColor& c)
{
    Rgba x;
    c.getRgbF(&x.r, &x.g, &x.b, &x.a);
    return x;
}

// ZqColor::mix of two RGB colours, without its shortcuts for an opaque or a
// transparent top: the sums give those results exactly.
Rgba over(const Rgba& top, const Rgba& bottom)
{
    const double k = 1.0 - top.a;
    return {bottom.r * k + top.r * top.a, bottom.g * k + top.g * top.a, bottom.b * k + top.b * top.a,
            bottom.a * k + top.a};
}

Rgba times(const Rgba& c, double w) { return {c.r * w, c.g * w, c.b * w, c.a * w}; }

ZqColor toColor(const Rgba& c)
{
    return ZqColor::fromRgbF(qBound(0.0, c.r, 1.0), qBound(0.0, c.g, 1.0), qBound(0.0, c.b, 1.0),
                             qBound(0.0, c.a, 1.0));
}
} // namespace

RippleEffect::RippleEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Ripple Effect")), d(new Impl)
{
    d->random = ZqCommonUtils::RandomSource::create();
    setHasRepeat(false);
    setBackgroundColor(QStringLiteral("#000000"));
    connect(this, &ColorListEffect::appendedColor, this, &RippleEffect::on_this_appendedColor);
    connect(this, &ColorListEffect::gotNewColorList, this, &RippleEffect::on_this_gotNewColorList);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, [this] { d->colorCache.invalidate(); });
}

RippleEffect::~RippleEffect() = default;

void RippleEffect::setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    if (source)
        d->random = std::move(source);
}

bool RippleEffect::getTransparentFg() const { return d->transparentFg; }
qreal RippleEffect::getVelocity() const { return d->velocity; }
bool RippleEffect::getStaggerRippleCreation() const { return d->staggerRippleCreation; }

void RippleEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void RippleEffect::setVelocity(qreal velocity)
{
    d->velocity = velocity;
    emit propertiesChanged();
}

void RippleEffect::setStaggerRippleCreation(bool stagger)
{
    d->staggerRippleCreation = stagger;
    emit propertiesChanged();
}

void RippleEffect::on_this_gotNewColorList(const QStringList& colors)
{
    d->ripples.clear();
    for (int i = 0; i < colors.size(); ++i) {
        Ripple r;
        r.colorIndex = i;
        d->ripples.append(r);
    }
    ++d->rippleGeneration;
    d->colorCache.invalidate();
}

void RippleEffect::on_this_appendedColor(const QString&)
{
    Ripple r;
    r.colorIndex = int(d->ripples.size());
    d->ripples.append(r);
    ++d->rippleGeneration;
    d->colorCache.invalidate();
}

void RippleEffect::checkRipplesForReset(QRectF& rect, bool force)
{
    const double b = qMax(rect.height(), rect.width());
    // The growth is worked out again only when what it comes from changed.
    if (b != d->lastGrowthSide || d->velocity != d->lastGrowthVelocity) {
        d->lastGrowthSide = b;
        d->lastGrowthVelocity = d->velocity;
        const double g = d->velocity * b / Impl::GROWTH_DIVISOR;
        if (g != d->lastGrowth) {
            d->lastGrowth = g;
            force = true;
        }
    }
    const double g = d->lastGrowth;
    // Nothing has moved since a look found no ripple at its maximum.
    if (!force && d->settledAt == d->rippleGeneration)
        return;
    ZqCommonUtils::RandomSource& random = *d->random;
    bool started = false;
    bool settled = true;
    for (Ripple& r : d->ripples) {
        if (r.size >= r.maximumSize || force) {
            started = true;
            r.size = 0.0;
            r.maximumSize = double(random.next() % 5) * b + 3.0 * b;
            // An empty range (a group smaller than a few units) gives no delay.
            if (!force)
                r.delay = random.below(SimulationMath::truncToInt(Impl::RIPPLE_DELAY_MULTIPLIER * b));
            else if (d->staggerRippleCreation)
                r.delay = random.below(SimulationMath::truncToInt(Impl::RIPPLE_DELAY_MULTIPLIER_FRAME_START * b));
            else
                r.delay = 0.0;
            r.growth = g;
            r.centerX = SimulationMath::steps4096(random) * rect.width();
            r.centerY = SimulationMath::steps4096(random) * rect.height();
        }
        // A group of no size starts its ripples at their maximum of 0.
        settled &= r.size < r.maximumSize;
    }
    if (started)
        ++d->rippleGeneration;
    d->settledAt = settled ? d->rippleGeneration : 0;
}

namespace {
// The rings that show: ripples past their delay with a size, each with its
// geometry worked out for that size, gathered again after every change.
const QVector<RippleEffect::Impl::ShowingRing>& showingRings(RippleEffect::Impl& d)
{
    if (d.showingAt == d.rippleGeneration)
        return d.showing;
    d.showing.clear();
    for (int i = 0; i < d.ripples.size(); ++i) {
        const Ripple& r = d.ripples.at(i);
        const double s = r.size;
        if (r.delay > 0.0 || !(s > 0.0))
            continue;
        const double R = s / r.maximumSize;
        const double radius = s / 2.0;
        d.showing.append({r.centerX, r.centerY, R * radius * R * radius * (1.0 - 1e-9),
                          radius * radius * (1.0 + 1e-9), R, 2.0 / s, R < 1.0 ? 2.0 / (1.0 - R) : 0.0, i});
    }
    d.showingAt = d.rippleGeneration;
    return d.showing;
}
} // namespace

ZqColor RippleEffect::colorAtPoint_impl(qint64 frame, int, const QPointF& point, const ZqColor& under)
{
    // Read again at every new frame, and after a change of the palette, its
    // colours or the background: also when the map picture stepped the
    // ripples first, so every started ripple has its colour.
    FramePalette& colors = d->colorCache;
    colors.refresh(*this, frame);
    const ZqColor& bg = colors.background();
    if (colors.count() == 0 || d->ripples.isEmpty())
        return bg;

    const double start = double(startFrame());
    const double f = double(frame);
    const bool force = f == start || d->lastFrame - f > 0.75 * double(duration());
    double delta = f - d->lastFrame;
    if (delta >= double(endFrame()) - start)
        delta = f - start;
    if (f == start) {
        d->lastFrame = 0.0;
        delta = 0.0;
    }
    QRectF rect = renderBounds();
    checkRipplesForReset(rect, force);

    const bool advancing = delta != 0.0;
    if (advancing)
        d->lastFrame = f;

    const double side = qMax(rect.height(), rect.width());
    // Each ring is its colour over the background (or over what lies beneath
    // the effect) weighted by the ring, laid over the result so far. While
    // every colour is RGB that is done in reals, the colour made once at the
    // end; otherwise through the colours' own mixing.
    const ZqColor& beneath = d->transparentFg ? under : bg;
    bool inReals = bg.spec() == ZqColor::Rgb && beneath.spec() == ZqColor::Rgb;
    bool laid = false;
    Rgba sum, below;
    if (inReals) {
        if (d->backgroundRgbaOf != colors.generation()) {
            bg.getRgbF(&d->backgroundRgba[0], &d->backgroundRgba[1], &d->backgroundRgba[2], &d->backgroundRgba[3]);
            d->backgroundRgbaOf = colors.generation();
        }
        sum = {d->backgroundRgba[0], d->backgroundRgba[1], d->backgroundRgba[2], d->backgroundRgba[3]};
        below = d->transparentFg ? rgbaOf(under) : sum;
    }
    ZqColor result = bg;
    // The weight of every ring first, each on its own so the roots overlap;
    // then the rings are laid in their order.
    const QVector<Impl::ShowingRing>& showing = showingRings(*d);
    const int count = int(showing.size());
    const Impl::ShowingRing* rings = showing.constData();
    QVarLengthArray<double, 16> weights(count);
    double* weight = weights.data();
    const double px = point.x(), py = point.y();
    for (int i = 0; i < count; ++i) {
        const Impl::ShowingRing& shown = rings[i];
        const double dx = px - shown.centerX, dy = py - shown.centerY;
        const double squared = dx * dx + dy * dy;
        // Outside the ring the weight is 0 without the root.
        const bool inside = squared > shown.innerSquared && squared < shown.outerSquared;
        weight[i] = inside ? ringWeight(std::sqrt(squared) * shown.perRadius, shown.R, shown.slope) : 0.0;
    }
    for (int i = 0; i < count; ++i) {
        const double w = weight[i];
        // A weight of 0 leaves the colour as it is, laid or not.
        if (!(w > 0.0))
            continue;
        Ripple& r = d->ripples[rings[i].ripple];
        const double s = r.size;
        if (r.fadedAtSize != s || r.fadedAtSide != side || r.fadedAtColors != colors.generation()) {
            r.faded = faded(colors.color(r.colorIndex), s, side);
            r.fadedAtSize = s;
            r.fadedAtSide = side;
            r.fadedAtColors = colors.generation();
            r.fadedIsRgb = r.faded.spec() == ZqColor::Rgb;
            r.faded.getRgbF(&r.fadedRgba[0], &r.fadedRgba[1], &r.fadedRgba[2], &r.fadedRgba[3]);
            r.overBackgroundValid = false;
        }
        if (inReals && r.fadedIsRgb) {
            const Rgba faded{r.fadedRgba[0], r.fadedRgba[1], r.fadedRgba[2], r.fadedRgba[3]};
            Rgba top;
            if (d->transparentFg) {
                top = over(faded, below);
            } else {
                if (!r.overBackgroundValid) {
                    const Rgba o = over(faded, below);
                    r.overBackgroundRgba[0] = o.r;
                    r.overBackgroundRgba[1] = o.g;
                    r.overBackgroundRgba[2] = o.b;
                    r.overBackgroundRgba[3] = o.a;
                    r.overBackgroundValid = true;
                }
                top = {r.overBackgroundRgba[0], r.overBackgroundRgba[1], r.overBackgroundRgba[2],
                       r.overBackgroundRgba[3]};
            }
            sum = over(times(top, w), sum);
            laid = true;
        } else {
            if (inReals && laid)
                result = toColor(sum);
            inReals = false;
            result = ZqColor::mix(scaledBy(ZqColor::mix(r.faded, beneath), w), result);
        }
    }

    // The first node of a new frame moves the ripples on, once every ring
    // has coloured it: a ripple still waiting counts its delay down, the
    // others grow.
    if (advancing) {
        for (Ripple& r : d->ripples) {
            if (r.delay > 0.0) {
                r.delay -= r.growth;
                continue;
            }
            r.size += r.growth * delta;
            if (r.size < 0.0) {
                // Played backwards past its start: somewhere new.
                r.centerX = SimulationMath::steps4096(*d->random) * rect.width();
                r.centerY = SimulationMath::steps4096(*d->random) * rect.height();
                r.size = r.growth * f;
            }
        }
        ++d->rippleGeneration;
    }
    return inReals && laid ? toColor(sum) : result;
}

void RippleEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                      QPainter* painter)
{
    if (numColors() == 0 || !group())
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter& p = map.painter();
    p.save();
    QRectF rect = map.path().controlPointRect();

    const double start = double(startFrame());
    const double f = double(frame);
    double delta = std::fabs(f - d->lastFrame);
    if (delta >= double(endFrame()) - start)
        delta = f - start;
    if (f == start)
        delta = 0.0;
    d->lastFrame = f;

    p.fillPath(map.path(), ZqColorPickerUtils::getScreenRepresentationColor(getBackgroundColor()));
    checkRipplesForReset(rect, progress(frame) == 0.0);
    p.setClipPath(map.path());
    p.setPen(Qt::NoPen);

    const double side = qMax(rect.height(), rect.width());
    const QPointF shift = offset ? *offset : QPointF();
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    for (Ripple& r : d->ripples) {
        if (r.delay > 0.0) {
            r.delay -= r.growth;
            continue;
        }
        const double s = r.size;
        const double R = s / r.maximumSize;
        // A ring of no size, or one grown past its maximum, shows nothing.
        if (s > 0.0 && R < 1.0) {
            ZqColor c = faded(lib->get(getColor(r.colorIndex)), s, side);
            if (d->transparentFg)
                c = ZqColor::mix(c, ZqColor(Qt::white));
            const QPointF centre = QPointF(r.centerX, r.centerY) + shift;
            QRadialGradient gradient(centre, s / 2.0);
            gradient.setColorAt(0.0, Qt::transparent);
            gradient.setColorAt(R, Qt::transparent);
            gradient.setColorAt((1.0 - R) * 0.5 + R, ZqColorPickerUtils::getScreenRepresentationColor(c));
            gradient.setColorAt(1.0, Qt::transparent);
            p.setBrush(gradient);
            const double w = std::trunc(s);
            p.drawEllipse(QRectF(centre - QPointF(s / 2.0, s / 2.0), QSizeF(w, w)));
        }
        r.size += r.growth * delta;
    }
    ++d->rippleGeneration;
    p.restore();
}

void RippleEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    ColorListWithBGEffect::paintTimeline_impl(painter, info);
}

void RippleEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> RippleEffect::propertyList_impl()
{
    return {SweepProperties::transparentFgEntry(*this, d->transparentFg),
            SweepProperties::entry("velocity", 5, ":/effectIcons/changeParticleVelocityIcon.svg",
                                   tr("Ripple Velocity"), d->velocity),
            SweepProperties::toggleEntry("staggerRippleCreation", "", "", tr("Stagger Ripple Creation"),
                                         d->staggerRippleCreation)};
}

QString RippleEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("transparentFg"))
        return tr("FG Mixing Ignores BG");
    if (name == QLatin1String("velocity"))
        return tr("Velocity");
    if (name == QLatin1String("staggerRippleCreation"))
        return tr("Stagger Ripple Creation");
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString RippleEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("velocity"))
        return tr("Velocity multiplier for ripple movement.");
    if (name == QLatin1String("staggerRippleCreation"))
        return tr("If false, all ripples are initially created at the same time.  If true, initial ripple "
                  "creation is staggered.");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum RippleEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("velocity"))
        return EditPositiveFloatAndZero;
    if (name == QLatin1String("transparentFg") || name == QLatin1String("staggerRippleCreation"))
        return EditDefault;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}
