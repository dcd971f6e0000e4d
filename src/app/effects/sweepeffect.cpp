/*
 * Moves a band of palette colours over the background by shifting a gradient that spans a box
 * twice the group's width and height: its first half is background, its second half the palette.
 * Two paths use it. The node path goes through lookAt, which rebuilds stale gradients and finds
 * the frame's shift, and then colourAt for each point; the map path paints the screen gradient
 * with a moved brush origin. Both rewrite the same gradient members, so dirty flags tell each path
 * when the other has rebuilt. Setters only store values and emit propertiesChanged, and the
 * rebuilding waits for the next colour or paint request.
 */
#include "effects/sweepeffect.h"

#include "effects/mappainter.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// Where a point of the doubled box lies along the line through its centre
// (w, h) of slope m1; m2 is the slope across it.
QPointF project(const QPointF& k, double w, double h, double m1, double m2)
{
    // Intersects the line through the centre with the line of slope m2 through k. The slopes are
    // perpendicular, so their product is -1 and their difference cannot be zero; the caller keeps
    // the axis directions away, where one slope would be infinite.
    const double x = (w * m1 - m2 * k.x() + k.y() - h) / (m1 - m2);
    return QPointF(x, (x - w) * m1 + h);
}

// Quadrants of the whole-degree direction; the axes belong to the quadrant
// below them.
enum Quadrant { Q0To90, Q91To180, Q181To270, Q271To359 };

// Expects 0 to 359. The result also serves as an index into the corner table of updateGradient, so
// the order of the enumerators matters.
Quadrant quadrantOf(int degrees)
{
    if (degrees <= 90)
        return Q0To90;
    if (degrees <= 180)
        return Q91To180;
    if (degrees <= 270)
        return Q181To270;
    return Q271To359;
}
} // namespace

SweepEffect::SweepEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Sweep Effect"))
{
    // A palette taken from the library under another uid reports only its new list.
    connect(this, &ColorListEffect::gotNewColorList, this, &SweepEffect::handlePropertiesChanged);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &SweepEffect::handlePropertiesChanged);
    // The angle helpers are derived from m_angle and must match it before the first gradient is
    // built.
    calculateAngleHelpers();
}

SweepEffect::~SweepEffect() = default;

void SweepEffect::setBGFadePercentage(int percent)
{
    m_bgFadePercentage = SweepProperties::clampPercentage(percent);
    emit propertiesChanged();
}

void SweepEffect::setFadePercentage(int percent)
{
    m_fadePercentage = SweepProperties::clampPercentage(percent);
    emit propertiesChanged();
}

void SweepEffect::setAngle(qreal angle)
{
    // A value that is no number at all (a file, a script) reads as rightwards.
    m_angle = std::isfinite(angle) ? angle : 0.0;
    // The helpers are refreshed before the signal, so that whoever reacts to it finds them in step
    // with the new angle.
    calculateAngleHelpers();
    emit propertiesChanged();
}

void SweepEffect::setTransparentFg(bool transparent)
{
    m_transparentFg = transparent;
    emit propertiesChanged();
}

// Only marks the gradients stale, so several changes in a row cost one rebuild on the next
// request.
void SweepEffect::handlePropertiesChanged() { m_propertiesDirty = true; }

void SweepEffect::calculateAngleHelpers()
{
    // The editors keep the angle within -360..360; beyond -360..720 the whole
    // degrees below would turn negative and match no direction, so such an
    // angle is taken round into 0..360 first.
    double a = m_angle;
    if (a < -360.0 || a > 720.0) {
        // fmod keeps the sign of its argument, hence the correction below: -800 gives -80 and then
        // 280.
        a = std::fmod(a, 360.0);
        if (a < 0.0)
            a += 360.0;
    }
    // Screen y grows downwards, so the angle is mirrored: 90, meaning upwards, becomes 270, and
    // -30 becomes 30. Adding 360 before the modulo keeps angles between 360 and 720 from giving a
    // negative result.
    m_angleDegrees = (int(360.0 - a) + 360) % 360;
    const double radians = m_angleDegrees * Effect::PI / 180.0;
    m_absCos = std::fabs(std::cos(radians));
    m_absSin = std::fabs(std::sin(radians));
    // Keeps the fraction of a degree, for the gradient's slope and the brush shift; the whole
    // degrees above serve the quadrant and the node distances.
    m_sweepRadians = (360.0 - a) * Effect::PI / 180.0;
    m_sinSweep = std::sin(m_sweepRadians);
    m_cosSweep = std::cos(m_sweepRadians);
}

bool SweepEffect::groupSize(double* w, double* h) const
{
    Group* g = group();
    if (!g)
        return false;
    *w = panAndScale()->scale(g->width());
    *h = panAndScale()->scale(g->height());
    return true;
}

// Rebuilds both gradients from p1, where the background starts, to p0, where the last palette
// colour ends. bgFade is a fraction of 1, while w and h are the group's own size, doubled here.
void SweepEffect::updateGradient(double bgFade, double w, double h)
{
    const double w2 = 2.0 * w;
    const double h2 = 2.0 * h;
    QPointF p0, p1;
    // The four axis directions are set by hand because the slopes in the default branch would
    // divide by a zero sine or cosine.
    switch (m_angleDegrees) {
    case 0:
        p0 = QPointF(0, h);
        p1 = QPointF(w2, h);
        break;
    case 90:
        p0 = QPointF(w, 0);
        p1 = QPointF(w, h2);
        break;
    case 180:
        p0 = QPointF(w2, h);
        p1 = QPointF(0, h);
        break;
    case 270:
        p0 = QPointF(w, h2);
        p1 = QPointF(w, 0);
        break;
    default: {
        // The two opposite corners of the box that the band meets first and last.
        static const QPointF kFirst[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const int q = quadrantOf(m_angleDegrees);
        const QPointF k0(kFirst[q].x() * w2, kFirst[q].y() * h2);
        const QPointF k1(w2 - k0.x(), h2 - k0.y());
        // One slope runs along the sweep, the other across it. Projecting the two corners onto the
        // centre line makes the gradient just long enough to cover the whole box.
        const double m1 = m_sinSweep / m_cosSweep;
        const double m2 = -m_cosSweep / m_sinSweep;
        p0 = project(k0, w, h, m1, m2);
        p1 = project(k1, w, h, m1, m2);
        break;
    }
    }
    m_gradientFinalPoint = p0;
    m_gradientStartPoint = p1;
    m_gradientLength = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    m_colorGradient = QLinearGradient(p1, p0);
    m_screenGradient = QLinearGradient(p1, p0);

    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const QString bgUid = getBackgroundColor();
    const QColor bg = lib->getQColor(bgUid);
    const ZqColor bgValue = lib->get(bgUid);
    auto stop = [&](double at, const QColor& color, const QColor& screen) {
        // Positions past the end (very long palettes with wide fades) are left out.
        if (at < 0.0 || at > 1.0)
            return;
        m_colorGradient.setColorAt(at, color);
        m_screenGradient.setColorAt(at, screen);
    };
    const int n = numColors();
    m_colorCount = n;
    QVector<QColor> colors(n), screens(n);
    for (int i = 0; i < n; ++i) {
        const QString c = getColor(i);
        colors[i] = lib->getQColor(c);
        screens[i] = ZqColorPickerUtils::getScreenRepresentationColor(c);
        // With m_transparentFg off, each palette colour is mixed with the background before it
        // becomes a stop; otherwise it is used as it is.
        if (!m_transparentFg) {
            colors[i] = ZqColor::mix(lib->get(c), bgValue).getQColor(true);
            screens[i] = ZqColor::mix(ZqColor(screens[i]), bgValue).getQColor(true);
        }
    }
    stop(0.0, bg, bg);
    // The background holds up to here and then blends into the first palette colour: a fade of 0.5
    // starts the blend at 0.25, a fade of 0 leaves only the short step from 0.5 to 0.501.
    stop(0.5 - bgFade / 2.0, bg, bg);
    // An empty palette leaves the background stops alone; the lines below read the first and last
    // colour.
    if (n == 0)
        return;
    stop(0.501, colors[0], screens[0]);
    // The palette shares the second half equally. Two colours give a step of 0.25 and a border at
    // 0.751; a fade of 100 percent makes the edge 0.125, so the blend runs from 0.626 to 0.876.
    const double step = 0.5 / n;
    double edge = (m_fadePercentage / 100.0) * step * 0.5;
    // Two stops at one position would replace each other, so a hard border still gets a tiny
    // width.
    if (edge == 0.0)
        edge = 0.001;
    for (int i = 1; i < n; ++i) {
        const double b = 0.501 + i * step;
        stop(b - edge, colors[i - 1], screens[i - 1]);
        stop(b + edge, colors[i], screens[i]);
    }
    stop(1.0, colors[n - 1], screens[n - 1]);
}

// Must follow every updateGradient on the node path, since colourAt reads m_nodeStops and not the
// gradient itself.
void SweepEffect::convertNodeStops()
{
    const QGradientStops stops = m_colorGradient.stops();
    QVector<std::pair<double, ZqColor>> colours;
    colours.reserve(stops.size());
    for (const QGradientStop& s : stops)
        colours.append({s.first, ZqColor(s.second)});
    m_nodeStops = ColorStops(colours);
}

bool SweepEffect::lookAt(qint64 frame, Look& look)
{
    double w = 0.0, h = 0.0;
    if (!groupSize(&w, &h))
        return false;
    const double s = panAndScale()->scale(1.0);
    const double f = m_bgFadePercentage / 100.0;
    // A rebuild by the map path has replaced the gradient and cleared m_propertiesDirty, so
    // m_paintRebuilt is what tells this path that its stops are out of date.
    if (m_propertiesDirty || m_paintRebuilt || s != m_cachedScale || 2.0 * w != m_cachedWidth2
        || 2.0 * h != m_cachedHeight2) {
        updateGradient(f, w, h);
        convertNodeStops();
        m_cachedScale = s;
        m_cachedWidth2 = 2.0 * w;
        m_cachedHeight2 = 2.0 * h;
        m_propertiesDirty = false;
        m_paintRebuilt = false;
        // Makes the map path rebuild in turn before it next paints.
        m_colorRebuilt = true;
    }
    // The palette size comes with the gradients: every palette change marks them for rebuilding.
    if (m_colorCount == 0)
        return false;

    const double p = m_progress.of(*this, frame);
    const double u = 1.0 - p;
    // The shift shrinks from (1 + f) times the extent to 0 as progress goes from 0 to 1. The extra
    // f holds the faded edge outside the group at the start.
    auto ahead = [&](double extent) { return u * (1.0 + f) * extent; };
    // The opposite direction: the shift grows from -f times the extent to the full extent.
    auto behind = [&](double extent) { return p * extent - u * f * extent; };
    look.q = quadrantOf(m_angleDegrees);
    const int q = look.q;
    // Each axis is chosen on its own: x by whether the band moves right or left, y by whether it
    // moves down or up.
    look.dx = (q == Q0To90 || q == Q271To359) ? ahead(w) : behind(w);
    look.dy = (q == Q0To90 || q == Q91To180) ? ahead(h) : behind(h);
    look.w = w;
    look.h = h;
    return true;
}

// Shifts the point into the doubled box, measures its distance along the sweep from the gradient's
// start and looks up the stop there. Direction 0, width 100, no fade, point x 0: at progress 0 the
// shift is 100, the distance 99 and t 0.495, still background; at progress 1 the shift is 0, the
// distance 199 and t 0.995, the last colour.
ZqColor SweepEffect::colourAt(const Look& look, const QPointF& point) const
{
    const double w = look.w;
    const double h = look.h;
    const int q = look.q;
    // Whole display units inside the doubled box.
    auto inBox = [](double v, double extent) {
        v = std::trunc(v);
        if (v < 0.0)
            v = 0.0;
        // Points shifted beyond the box take its last unit, which keeps the distances below from
        // turning negative.
        if (v >= extent)
            v = extent - 1.0;
        return v;
    };
    const double x = inBox(point.x() + look.dx, 2.0 * w);
    const double y = inBox(point.y() + look.dy, 2.0 * h);
    // Distances from the corner the gradient starts at.
    const double fromX = (q == Q0To90 || q == Q271To359) ? std::trunc(2.0 * w - x - 1.0) : x;
    const double fromY = (q == Q0To90 || q == Q91To180) ? std::trunc(2.0 * h - y - 1.0) : y;
    // A group without size has a gradient of length 0 and reads the first stop instead of dividing
    // by zero.
    const double t = m_gradientLength > 0.0 ? (fromX * m_absCos + fromY * m_absSin) / m_gradientLength : 0.0;
    return m_nodeStops.at(t);
}

ZqColor SweepEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    // A batch of one, so single and bulk requests cannot differ.
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void SweepEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor*, int count,
                                      ZqColor* out)
{
    Look look;
    // look is filled only when lookAt returns true; otherwise its members are unset and must not
    // be read.
    fillPointColours(lookAt(frame, look), ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(look, points[i]); });
}

void SweepEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                     QPainter* painter)
{
    double w = 0.0, h = 0.0;
    if (numColors() == 0 || !groupSize(&w, &h))
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter* p = &map.painter();
    p->save();
    const double f = m_bgFadePercentage / 100.0;
    // A node path rebuild clears m_propertiesDirty as well, so m_colorRebuilt has to be tested
    // beside it.
    if (m_propertiesDirty || m_colorRebuilt) {
        updateGradient(f, w, h);
        m_propertiesDirty = false;
        m_colorRebuilt = false;
        m_paintRebuilt = true;
    }
    p->setBrush(m_screenGradient);
    p->setPen(Qt::NoPen);

    // Half the gradient is the stretch the band travels in one repeat.
    const double half = m_gradientLength * 0.5;
    const double pr = progress(frame);
    // aq runs from -(1 + f) times half up to 0, bq from -f times half up to half. For a length of
    // 200 without fade these are -100 to 0 and 0 to 100.
    const double aq = (pr - 1.0) * half - f * (1.0 - pr) * half;
    const double bq = pr * half - f * (1.0 - pr) * half;
    const double c = m_cosSweep;
    const double s = m_sinSweep;
    QPointF d;
    switch (quadrantOf(m_angleDegrees)) {
    case Q0To90:
        d = QPointF(c * aq, s * aq);
        break;
    case Q91To180:
        // When the sweep's two axes run in opposite senses, the gradient's end point need not lie
        // on the box edge, and its coordinate is taken out here. A 200 by 100 group at 135 degrees
        // has that point at y -50, so the brush moves 50 further down.
        d = QPointF(c * bq, s * aq - m_gradientFinalPoint.y());
        break;
    case Q181To270:
        d = QPointF(c * bq, s * bq);
        break;
    case Q271To359:
        d = QPointF(c * aq - m_gradientFinalPoint.x(), s * bq);
        break;
    }
    const QPointF origin = (offset ? *offset : QPointF()) + d;
    // Moving the brush origin slides the gradient under a fixed outline, so it has to be set
    // before the path is drawn.
    p->setBrushOrigin(QPointF(std::trunc(origin.x()), std::trunc(origin.y())));
    p->drawPath(map.path());
    p->restore();
}

void SweepEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> SweepEffect::propertyList_impl()
{
    // The angle has no entry in this list; only the two fades and the mixing switch do.
    QList<EffectPropertyEditWidget::Property> list =
        SweepProperties::percentageEntries(*this, 3, m_bgFadePercentage, m_fadePercentage);
    list << SweepProperties::transparentFgEntry(*this, m_transparentFg);
    return list;
}

QString SweepEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("angle"))
        return tr("Angle (deg)");
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::displayName(*this, name);
    if (name == QLatin1String("transparentFg"))
        return tr("FG Mixing Ignores BG");
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString SweepEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("angle"))
        return tr("The apparent angle and direction in which the foreground \ncolors sweep across the background "
                  "color");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum SweepEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("angle"))
        return EditAngleValue;
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::kPercentageEditor;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}

QVariant SweepEffect::maxValueForProperty(const QString& name)
{
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::kMaxPercentage;
    return Effect::maxValueForProperty(name);
}
