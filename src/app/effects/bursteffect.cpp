/*
 * Draws a repeating radial gradient of the palette on the map and works out matching colours for
 * single points. The map path, paintMapImage_impl, keeps the circle and moves the gradient's stops
 * by the progress. The point path, colorsAtPoints_impl, has lookAt refresh a cached grey image and
 * a reversed palette when needed, then lets colourAt turn a pixel's grey and the progress into a
 * colour. Both paths take their geometry from Impl::rings. Setters only store a value and emit
 * propertiesChanged, which marks the cache as out of date until the next lookAt.
 */
#include "effects/bursteffect.h"

#include "effects/colorstops.h"
#include "effects/frameprogress.h"
#include "effects/greycolortable.h"
#include "effects/mappainter.h"
#include "effects/modifierutils.h"
#include "effects/patterngeometry.h"
#include "effects/staticframecapture.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// One bound for several places: setRadius caps with it, and the minimum and maximum reported for
// the radius and the positions are this number with either sign.
constexpr double kLimit = PatternGeometry::kMaxShift;

// The gradient's circle and focal point for a group of W x H pixels, moved
// by the offset.
struct Rings
{
    QPointF centre;
    QPointF focal;
    double radius;

    // A circle of no size has no rings to draw.
    bool drawable() const { return radius > 0.0 && std::isfinite(radius); }

    QRadialGradient gradient(const QGradientStops& stops) const
    {
        QRadialGradient g(centre, radius, focal);
        // The stops cover only the way from the focal point to the circle; repeating them makes
        // the rings beyond it.
        g.setSpread(QGradient::RepeatSpread);
        g.setStops(stops);
        return g;
    }
};
} // namespace

// Holds the settings, and beside them the cache for the point colours. Map painting reads the
// settings but not the cached image or palette, so a stale cache shows only in the point colours.
struct BurstEffect::Impl
{
    BurstEffect* owner = nullptr;
    StaticFrameCapture still{false};
    double radius = 250.0;
    double centerX = 0.0;
    double centerY = 0.0;
    double focalPointX = 0.0;
    double focalPointY = 0.0;
    bool reverse = false;

    // What the nodes read: the grey gradient, white at the focal point to
    // black on the circle, and the palette from c0 backwards to c0 again.
    bool rebuildNeeded = true;
    QImage positionImage;
    // The scaled group size the image was drawn for; lookAt compares against it, so a resized
    // group or a new zoom brings a rebuild.
    double cachedWidth = 0.0;
    double cachedHeight = 0.0;
    QList<ZqColor> colors;

    FrameProgress progress;
    GreyColorTable greyColors;

    // Centre and focal point are stored as distances from the middle of the group in unscaled
    // units. In a group of 200 x 100 pixels at scale 2, a centerX of 10 puts the centre at x = 120
    // before the offset.
    Rings rings(double W, double H, const QPointF& offset) const
    {
        IPanAndScale* ps = owner->panAndScale();
        const QPointF middle(W / 2.0, H / 2.0);
        return {middle + QPointF(ps->scale(centerX), ps->scale(centerY)) + offset,
                middle + QPointF(ps->scale(focalPointX), ps->scale(focalPointY)) + offset, ps->scale(radius)};
    }

    void rebuild(double W, double H);
    bool overChangeFocalPointWidget(const QPoint& point) const;
};

// Draws the grey image for a group of W x H pixels and copies the palette. Both serve every frame
// until a setting, the palette or the size changes, because the progress enters only in colourAt.
void BurstEffect::Impl::rebuild(double W, double H)
{
    cachedWidth = W;
    cachedHeight = H;
    // Cleared ahead of the early returns, so a group without a usable image does not start a
    // rebuild on every frame.
    rebuildNeeded = false;
    // The table's colours come from the palette replaced below and would be out of date.
    greyColors.clear();
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    colors.clear();
    const int n = owner->numColors();
    // Prepending turns c0, c1, c2 into c2, c1, c0, and the extra c0 in front closes the ring: c0,
    // c2, c1, c0. The order is backwards because the grey falls from the focal point outwards
    // while the map's stops rise.
    for (int i = 0; i < n; ++i)
        colors.prepend(lib->get(owner->getColor(i)));
    if (n > 0)
        colors.prepend(colors.last());

    positionImage = PatternGeometry::imageOfSize(W, H, QImage::Format_ARGB32);
    if (positionImage.isNull())
        return;
    // A new QImage has undefined pixels. This fill also gives the grey 0 that is read when there
    // are no rings to draw.
    positionImage.fill(Qt::transparent);
    const Rings r = rings(W, H, QPointF());
    if (!r.drawable())
        return; // every node reads the circle's grey
    QPainter painter(&positionImage);
    painter.setPen(Qt::NoPen);
    painter.setBrush(r.gradient({{0.0, Qt::white}, {1.0, Qt::black}}));
    painter.drawRect(positionImage.rect());
}

bool BurstEffect::Impl::overChangeFocalPointWidget(const QPoint& point) const
{
    return PatternGeometry::overPoint(*owner, focalPointX, focalPointY, point);
}

BurstEffect::BurstEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListEffect(parent, panAndScale, tr("Burst Effect")), d(new Impl)
{
    // rings and overChangeFocalPointWidget go through owner, so it is set before anything can call
    // them.
    d->owner = this;
    connect(this, &ColorListEffect::gotNewColorList, this, &BurstEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::appendedColor, this, &BurstEffect::handlePropertiesChanged);
    // qOverload<>() picks the propertiesChanged without arguments, the one the setters here emit.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &BurstEffect::handlePropertiesChanged);
}

// Defined here, where Impl is complete: the unique_ptr cannot delete a type that is only declared
// in the header.
BurstEffect::~BurstEffect() = default;

bool BurstEffect::staticEffect() const { return d->still.isOn(); }
qreal BurstEffect::staticFrame() const { return qreal(d->still.frame()); }
qreal BurstEffect::radius() const { return d->radius; }
qreal BurstEffect::centerX() const { return d->centerX; }
qreal BurstEffect::centerY() const { return d->centerY; }
qreal BurstEffect::focalPointX() const { return d->focalPointX; }
qreal BurstEffect::focalPointY() const { return d->focalPointY; }
bool BurstEffect::reverse() const { return d->reverse; }

void BurstEffect::setStaticEffect(bool on)
{
    d->still.setOn(on);
    emit propertiesChanged();
}

void BurstEffect::setStaticFrame(qreal frame)
{
    d->still.setFrame(frame, duration());
    emit propertiesChanged();
}

void BurstEffect::setRadius(qreal radius)
{
    // Only the upper end is held. A radius of zero or less is kept, and Rings::drawable then
    // leaves the group in a single colour.
    d->radius = qMin(radius, kLimit);
    emit propertiesChanged();
}

namespace {
// A position held at most at the limit; whether it changed.
bool storePosition(const Effect& effect, double& field, double value, const char* property)
{
    value = PatternGeometry::heldShift(effect, value, property);
    // Compared after the value has been held, so asking again for a position beyond the limit
    // counts as no change and emits nothing.
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

void BurstEffect::setCenterX(qreal x)
{
    if (storePosition(*this, d->centerX, x, "centerX"))
        emit propertiesChanged();
}

void BurstEffect::setCenterY(qreal y)
{
    if (storePosition(*this, d->centerY, y, "centerY"))
        emit propertiesChanged();
}

void BurstEffect::setFocalPointX(qreal x)
{
    if (storePosition(*this, d->focalPointX, x, "focalPointX"))
        emit propertiesChanged();
}

void BurstEffect::setFocalPointY(qreal y)
{
    if (storePosition(*this, d->focalPointY, y, "focalPointY"))
        emit propertiesChanged();
}

void BurstEffect::setReverse(bool reverse)
{
    d->reverse = reverse;
    emit propertiesChanged();
}

// Only sets the flag, so several edits in a row cost a single rebuild at the next lookAt.
void BurstEffect::handlePropertiesChanged() { d->rebuildNeeded = true; }

// Serves the map. lookAt applies the same reversal to the progress it gets from d->progress, so a
// change here has to be made there too or the points will run differently from the map.
double BurstEffect::directedProgress(qint64 frame)
{
    const double p = progress(frame);
    return d->reverse ? 1.0 - p : p;
}

// Expects p from 0 to 1, since a stop is wrapped at most once. For three colours and p = 0.5, c0
// moves to 0.5 and c1 to 0.833, while c2 passes 1 and lands at 0.167. The seam there has p x n =
// 1.5 and so w = 0.5, an even blend of c2 and c1 set at 0 and 1.
QGradientStops BurstEffect::shiftedStops(const QList<QColor>& colors, double p)
{
    const int n = int(colors.size());
    QLinearGradient out; // only its stops: a stop set where one is replaces its colour
    // A gradient without stops reports Qt's default black to white, so the result is not empty
    // even for an empty palette.
    if (n == 0)
        return out.stops();
    QGradientStops base;
    for (int i = 0; i < n; ++i)
        base.append({double(i) / n, colors.at(i)});
    base.append({1.0, colors.first()});

    bool seamSet = false;
    QColor previous;
    for (const QGradientStop& stop : std::as_const(base)) {
        double at = stop.first + p;
        // A stop at exactly 1 stays there. At p = 0 nothing wraps, and the first colour already
        // stands at both ends.
        if (at > 1.0) {
            at -= 1.0;
            if (!seamSet) {
                // Where the last colour meets the first: the blend the seam
                // has reached inside its band of 1 / n, a whole band at its
                // end. Worked out from p x n in one step: taking 1 / n off p
                // again and again drifts, and at p = 1 would leave a sliver
                // of a band instead of a whole one for a palette of three.
                const double bands = p * n;
                const double w = qBound(0.0, bands - (std::ceil(bands) - 1.0), 1.0);
                const QColor seam = ZqColorPickerUtils::getScreenRepresentationColor(
                    ZqColor::unpremultiply(ZqColor::blend(ZqColor(stop.second), ZqColor(previous), w)));
                out.setColorAt(0.0, seam);
                out.setColorAt(1.0, seam);
                seamSet = true;
            }
        }
        // The closing stop wraps onto the place of the first one, both at p; they share a colour,
        // so replacing it changes nothing.
        out.setColorAt(at, stop.second);
        previous = stop.second;
    }
    return out.stops();
}

bool BurstEffect::lookAt(qint64 frame, double& p)
{
    Group* g = group();
    // The palette is read again only after a change, which every palette edit reports.
    if (!g || (d->rebuildNeeded ? numColors() : d->colors.size()) == 0)
        return false;
    // The frame goes through the still capture first, just as in paintMapImage_impl, so points and
    // map show the same moment.
    p = d->progress.of(*this, d->still.progressFrame(*this, frame));
    if (d->reverse)
        p = 1.0 - p;
    IPanAndScale* ps = panAndScale();
    // Rounded up so the image also covers a last partial pixel: a scaled width of 100.2 needs 101
    // columns.
    const double W = std::ceil(ps->scale(g->width()));
    const double H = std::ceil(ps->scale(g->height()));
    if (H != d->cachedHeight || W != d->cachedWidth || d->rebuildNeeded)
        d->rebuild(W, H);
    return !d->colors.isEmpty();
}

ZqColor BurstEffect::colourAt(double p, const QPointF& point, const ZqColor& under)
{
    // The nearest pixel, halves upwards; beyond the image the circle's grey.
    int grey = 0;
    // The coordinates stay doubles until they have passed the bounds test, as casting a huge value
    // or NaN to int is undefined. A null image has width 0, so no point passes and the grey stays
    // 0.
    const double px = std::floor(point.x() + 0.5);
    const double py = std::floor(point.y() + 0.5);
    if (px >= 0.0 && py >= 0.0 && px < d->positionImage.width() && py < d->positionImage.height())
        grey = qRed(reinterpret_cast<const QRgb*>(d->positionImage.constScanLine(int(py)))[int(px)]);
    const QList<ZqColor>& colors = d->colors;
    // The table gets p along with the grey because the colour depends on both: the grey says where
    // the point lies between circle and focal point, p how far the palette has moved.
    const ZqColor& c = d->greyColors.at(grey, p, [&](double v) {
        return ZqColor::unpremultiply(ColorStops::alongList(colors, v, p));
    });
    return ZqColor::mix(c, under);
}

ZqColor BurstEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    // A single point takes the batch path with a count of 1, so the two cannot give different
    // colours.
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void BurstEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor* under,
                                      int count, ZqColor* out)
{
    double p = 0.0;
    // lookAt runs once for the whole batch. It is an argument of this call, so it has set p before
    // the lambda, which holds p by reference, is first used.
    fillPointColours(lookAt(frame, p), ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(p, points[i], under[i]); });
}

void BurstEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                     QPainter* painter)
{
    Group* g = group();
    const int n = numColors();
    if (!g || n == 0)
        return;
    const double p = directedProgress(d->still.progressFrame(*this, frame));
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QList<QColor> screen;
    for (int i = 0; i < n; ++i)
        screen.append(ZqColorPickerUtils::getScreenRepresentationColor(getColor(i)));
    // Stops are sorted by position, so stops.last() below is the one at 1, the colour on the
    // circle. Points without rings read the same place as grey 0.
    const QGradientStops stops = shiftedStops(screen, p);
    const Rings r = d->rings(g->widthApparent(), g->heightApparent(), offset ? *offset : QPointF());
    QPainter& pt = map.painter();
    pt.save();
    pt.setPen(Qt::NoPen);
    // Without rings the whole group shows the colour on the circle.
    if (r.drawable())
        pt.setBrush(r.gradient(stops));
    else
        pt.setBrush(stops.last().second);
    pt.drawPath(map.path());
    pt.restore();
}

void BurstEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    paintTimeLineGradients(painter, info, effectRectangle(info));
}

void BurstEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
    // The centre as a plain grey dot, the focal point ringed.
    const QPointF c = rect.center() + panAndScale()->scale(QPointF(d->centerX, d->centerY));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::gray);
    // The dot's place follows the zoom but its size does not: a centre at (100, 50) fills the 12
    // pixel square from (94, 44).
    painter.drawEllipse(QRect(int(c.x() - 6), int(c.y() - 6), 12, 12));
    PatternGeometry::paintMarker(painter, *this, rect, d->focalPointX, d->focalPointY);
    painter.restore();
}

// The centre and focal point are absent here; the class asks for their own widgets through
// needsCenterPointWidget_impl and needsFocalPointWidget_impl.
QList<EffectPropertyEditWidget::Property> BurstEffect::propertyList_impl()
{
    return {SweepProperties::entry("radius", 4, ":/effectIcons/changeRadiusIcon.svg", tr("Burst Radius"), d->radius),
            StaticFrameCapture::toggleEntry(*this, staticEffect()),
            SweepProperties::toggleEntry("reverse", ":/effectIcons/reverseEffectOn.svg",
                                         ":/effectIcons/reverseEffectOff.svg", tr("Reverse"), d->reverse)};
}

bool BurstEffect::overEditWidgetHotspot(const QPoint& point) { return d->overChangeFocalPointWidget(point); }

QPointF BurstEffect::editWidgetHotspot()
{
    // Has to use the same point as overChangeFocalPointWidget, or the reported hotspot and the hit
    // test would part.
    return PatternGeometry::hotspot(*this, d->focalPointX, d->focalPointY);
}

namespace {
using ModifierUtils::PropertyText;

// The editor column also decides the range: isRanged gives every row except those with EditDefault
// the shared limits, so a new numeric row gets them too.
const PropertyText kTexts[] = {
    {"radius", QT_TRANSLATE_NOOP("BurstEffect", "Radius"),
     QT_TRANSLATE_NOOP("BurstEffect", "The apparent width of the burst rings"), Effect::EditPositiveInteger},
    {"centerX", QT_TRANSLATE_NOOP("BurstEffect", "Center X"),
     QT_TRANSLATE_NOOP("BurstEffect", "The X coordinate of the center of the effect."), Effect::EditFloat},
    {"centerY", QT_TRANSLATE_NOOP("BurstEffect", "Center Y"),
     QT_TRANSLATE_NOOP("BurstEffect", "The Y coordinate of the center of the effect."), Effect::EditFloat},
    {"focalPointX", QT_TRANSLATE_NOOP("BurstEffect", "Focal Point X"),
     QT_TRANSLATE_NOOP("BurstEffect", "The X coordinate of the focal point."), Effect::EditFloat},
    {"focalPointY", QT_TRANSLATE_NOOP("BurstEffect", "Focal Point Y"),
     QT_TRANSLATE_NOOP("BurstEffect", "The Y coordinate of the focal point."), Effect::EditFloat},
    {"reverse", QT_TRANSLATE_NOOP("BurstEffect", "Reverse"),
     QT_TRANSLATE_NOOP("BurstEffect", "If true, the burst pattern appears to converge toward the focal point."),
     Effect::EditDefault},
};

// The positions and the radius share one range.
bool isRanged(const QString& name)
{
    const PropertyText* row = ModifierUtils::find(kTexts, name);
    // A name without a row, such as staticFrame, gives null and falls back to the base class's
    // range.
    return row && row->editor != Effect::EditDefault;
}
} // namespace

QString BurstEffect::displayNameForProperty(const QString& name)
{
    return StaticFrameCapture::displayName(*this, kTexts, name);
}

QString BurstEffect::toolTipForProperty(const QString& name) { return StaticFrameCapture::toolTip(*this, kTexts, name); }

Effect::EditWidgetFactoryEnum BurstEffect::widgetFactoryForProperty(const QString& name)
{
    return StaticFrameCapture::editor(*this, kTexts, name);
}

QVariant BurstEffect::minValueForProperty(const QString& name)
{
    return isRanged(name) ? QVariant(-int(kLimit)) : Effect::minValueForProperty(name);
}

QVariant BurstEffect::maxValueForProperty(const QString& name)
{
    return isRanged(name) ? QVariant(int(kLimit)) : Effect::maxValueForProperty(name);
}
