/*
 * Colours each point by its phase: its distance from the centre in arm widths less its angle, plus
 * a rotation taken from the frame's progress. The phase, cut to one turn, indexes a table of
 * palette colours; nodes read a table of library colours, the map one of ready screen pixels. For
 * nodes, lookAt works out rotation, radius and centre once per batch and colourAt does the rest;
 * paintMapImage_impl computes the same per pixel, row by row. Change signals merely mark the
 * tables as stale, and both paths call rebuildIfNeeded before they read them.
 */
#include "effects/spiraleffect.h"

#include "effects/colorstops.h"
#include "effects/frameprogress.h"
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
#include <QRegion>

#include <array>
#include <climits>
#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// The setter cuts larger counts to this, and the editor is given it as its maximum.
constexpr int kMaxArms = 100;
// One turn in whole thousandths of a radian, as 2000 times pi is 6283.18. THOUSANDTIMESTWOPI comes
// to the same number, and the two must stay in step.
constexpr int kPhaseModulus = 6283;

// One row of the spiral at a time while the map is painted, shared by every
// spiral: all painting runs on the GUI thread.
QImage& rowImage(int width)
{
    static QImage row;
    // Made anew only for another width. QImage leaves new pixels uninitialised, hence the fill.
    if (row.width() != width) {
        row = QImage(width, 1, QImage::Format_ARGB32_Premultiplied);
        row.fill(Qt::transparent);
    }
    return row;
}

// The arc tangent of y / x in the quadrant of (x, y), as std::atan2 gives it
// to within a few units in the last place, at a fraction of its cost: the
// map picture takes one per pixel and the nodes one each. A rational approximation of atan on
// 0 .. 1 after folding the angle into the first octant.
double atanOfUnit(double a)
{
    static constexpr double P[] = {-8.750608600031904122785e-1, -1.615753718733365076637e1,
                                   -7.500855792314704667340e1, -1.228866684490136173410e2,
                                   -6.485021904942025371773e1};
    static constexpr double Q[] = {2.485846490142306297962e1, 1.650270098316988542046e2, 4.328810604912902668951e2,
                                   4.853903996359136964868e2, 1.945506571482613964425e2};
    double base = 0.0;
    double extra = 0.0;
    // Uses atan(a) = pi/4 + atan((a - 1) / (a + 1)), which brings 0.66 .. 1 down to about -0.205
    // .. 0, where the approximation is good. For a = 1 the reduced value is 0 and the result is
    // pi/4.
    if (a > 0.66) {
        base = 0.78539816339744830962; // pi / 4
        // The part of pi/4 that is lost when the constant above is rounded to a double.
        extra = 0.5 * 6.123233995736765886130e-17;
        a = (a - 1.0) / (a + 1.0);
    }
    const double z = a * a;
    const double p = (((P[0] * z + P[1]) * z + P[2]) * z + P[3]) * z + P[4];
    // The highest power has the factor 1, which is why it starts from z and not from a table
    // entry.
    const double q = ((((z + Q[0]) * z + Q[1]) * z + Q[2]) * z + Q[3]) * z + Q[4];
    // The ratio is a correction added to a, so small angles keep their precision and 0 gives
    // exactly 0.
    return base + (a * (z * p / q) + a + extra);
}

double fastAtan2(double y, double x)
{
    const double ax = std::fabs(x);
    const double ay = std::fabs(y);
    if (!(ax > 0.0 || ay > 0.0) || !std::isfinite(ax) || !std::isfinite(ay))
        return std::atan2(y, x); // zeros and the infinite: the library's own cases
    constexpr double halfPi = 1.57079632679489661923;
    constexpr double pi = 3.14159265358979323846;
    // Dividing the smaller side by the larger keeps the argument within 0 .. 1, as atanOfUnit
    // needs. For y = 2, x = -1 this gives pi/2 - atan(0.5) = 1.107, and the sign of x then turns
    // it into pi - 1.107 = 2.034.
    double t = ay > ax ? halfPi - atanOfUnit(ax / ay) : atanOfUnit(ay / ax);
    // signbit also tells -0.0 from 0.0, as std::atan2 does.
    if (std::signbit(x))
        t = pi - t;
    return std::signbit(y) ? -t : t;
}

using ModifierUtils::PropertyText;

// One row per property: name, label, tooltip and editor. QT_TRANSLATE_NOOP only marks the texts
// for the translators and leaves them as they are, so they still have to be translated when looked
// up.
const PropertyText kTexts[] = {
    {"radius", QT_TRANSLATE_NOOP("SpiralEffect", "Radius"),
     QT_TRANSLATE_NOOP("SpiralEffect", "The apparent width of the spiral arms."), Effect::EditPositiveInteger},
    {"centerX", QT_TRANSLATE_NOOP("SpiralEffect", "Center X"),
     QT_TRANSLATE_NOOP("SpiralEffect", "The X coordinate of the point out of which the spiral appears to emerge."),
     Effect::EditScreenPos},
    {"centerY", QT_TRANSLATE_NOOP("SpiralEffect", "Center Y"),
     QT_TRANSLATE_NOOP("SpiralEffect", "The Y coordinate of the point out of which the spiral appears to emerge."),
     Effect::EditScreenPos},
    {"armCount", QT_TRANSLATE_NOOP("SpiralEffect", "Arm Count"),
     QT_TRANSLATE_NOOP("SpiralEffect", "The number of arms in the spiral, per color."), Effect::EditPositiveInteger},
    {"reverse", QT_TRANSLATE_NOOP("SpiralEffect", "Reverse"),
     QT_TRANSLATE_NOOP("SpiralEffect", "If true, the spiral turns counterclockwise."), Effect::EditDefault},
};
} // namespace

struct SpiralEffect::Impl
{
    static constexpr double TWO_PI = 2.0 * Effect::PI;
    // The map divides by the whole number, the nodes by the real one: at an
    // entry boundary a node may show the neighbouring entry of the map.
    static constexpr double THOUSANDTIMESTWOPI = double(int(1000.0 * TWO_PI));

    SpiralEffect* spiralEffect = nullptr;
    StaticFrameCapture still{true};
    double radius = 100.0;
    double centerX = 0.0;
    double centerY = 0.0;
    int armCount = 1;
    bool reverse = false;

    // One full turn of phase spread over TABLE_SIZE entries, holding all arms and colours.
    std::array<ZqColor, TABLE_SIZE> outputTable;
    std::array<QRgb, TABLE_SIZE> screenTable{}; // premultiplied, as the row image holds them
    // The scaled group size, rounded up, at the last rebuild; another size, as after a zoom,
    // rebuilds the tables.
    double cachedWidth = 0.0;
    double cachedHeight = 0.0;
    bool rebuildNeeded = true;
    // The palette size at the last rebuild, which lets lookAt test for an empty palette without
    // reading it.
    int colorCount = 0;
    qint64 pixelsComputed = 0;
    FrameProgress progress;

    // The group's size in map units is passed in: callers need it anyway.
    void rebuildIfNeeded(double groupWidth, double groupHeight);
    void reloadColors();
    // The phase of a point dx, dy from the centre for the rotation and the
    // arm width r: its distance in arm widths less its angle.
    static double phase(double rot, double r, double dx, double dy)
    {
        // The added turn outweighs the angle, which is at most pi, so for a positive radius and a
        // rotation of 0 or more the phase stays positive and its remainder does too. Passing dx
        // first measures the angle from the vertical axis. Going out by 2 pi arm widths, about 628
        // for a width of 100, meets the same colour again.
        return rot + TWO_PI + (std::sqrt(dx * dx + dy * dy) / r - fastAtan2(dx, dy));
    }
};

void SpiralEffect::Impl::rebuildIfNeeded(double groupWidth, double groupHeight)
{
    IPanAndScale* ps = spiralEffect->panAndScale();
    const double W = std::ceil(ps->scale(groupWidth));
    const double H = std::ceil(ps->scale(groupHeight));
    if (W == cachedWidth && H == cachedHeight && !rebuildNeeded)
        return;
    cachedWidth = W;
    cachedHeight = H;
    rebuildNeeded = false;
    reloadColors();
}

// Needs at least one colour, since stop 0 is read in any case; both drawing paths leave earlier
// when the palette is empty.
void SpiralEffect::Impl::reloadColors()
{
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const int n = spiralEffect->numColors();
    colorCount = n;
    // The gradients are never painted: they only collect the stops, which ColorStops then reads.
    QLinearGradient output(0, 0, TABLE_SIZE, 1);
    QLinearGradient screen(0, 0, TABLE_SIZE, 1);
    output.setSpread(QGradient::RepeatSpread);
    screen.setSpread(QGradient::RepeatSpread);
    auto addStop = [&](double at, int i) {
        const QString uid = spiralEffect->getColor(i);
        output.setColorAt(at, lib->getQColor(uid));
        screen.setColorAt(at, ZqColorPickerUtils::getScreenRepresentationColor(uid));
    };
    if (n == 1) {
        addStop(0.0, 0);
        addStop(1.0, 0);
    } else {
        const int A = armCount;
        for (int a = 0; a < A; ++a) {
            // Each arm repeats the whole palette in its share of the turn. Two arms of two colours
            // put stops at 0, 0.25, 0.5 and 0.75 with colours 0, 1, 0, 1.
            for (int i = 0; i < n; ++i)
                addStop(double(i) / (double(A) * n) + double(a) / A, i);
        }
        // Ends on the first colour, so the table's end runs into its beginning without a seam.
        addStop(1.0, 0);
    }
    const ColorStops outputStops(output.stops());
    const ColorStops screenStops(screen.stops());
    // The positions only rise in the loop, and each list of stops keeps its own hint from one to
    // the next.
    int outputHint = 0;
    int screenHint = 0;
    for (int k = 0; k < TABLE_SIZE; ++k) {
        const double at = double(k) / TABLE_SIZE;
        outputTable[k] = outputStops.at(at, outputHint);
        // Stored in the row image's pixel format, so painting can copy entries without converting
        // them.
        screenTable[k] = qPremultiply(ZqColor::toRgb(screenStops.at(at, screenHint)));
    }
}

SpiralEffect::SpiralEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListEffect(parent, panAndScale, tr("Spiral Effect")), d(new Impl)
{
    d->spiralEffect = this;
    // Emits propertiesChanged before the handler is connected; nothing is lost, because
    // rebuildNeeded starts out true.
    setStaticFrame(0);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &SpiralEffect::handlePropertiesChanged);
    // A palette taken from the library under another uid reports only its
    // new list; the tables must follow it too.
    connect(this, &ColorListEffect::gotNewColorList, this, &SpiralEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::appendedColor, this, &SpiralEffect::handlePropertiesChanged);
}

SpiralEffect::~SpiralEffect() = default;

bool SpiralEffect::staticEffect() const { return d->still.isOn(); }
qreal SpiralEffect::staticFrame() const { return qreal(d->still.frame()); }
qreal SpiralEffect::radius() const { return d->radius; }
qreal SpiralEffect::centerX() const { return d->centerX; }
qreal SpiralEffect::centerY() const { return d->centerY; }
int SpiralEffect::armCount() const { return d->armCount; }
bool SpiralEffect::reverse() const { return d->reverse; }
qint64 SpiralEffect::pixelsComputed() const { return d->pixelsComputed; }

void SpiralEffect::setStaticEffect(bool on)
{
    d->still.setOn(on);
    emit propertiesChanged();
}

void SpiralEffect::setStaticFrame(qreal frame)
{
    d->still.setFrame(frame, duration());
    emit propertiesChanged();
}

void SpiralEffect::setRadius(qreal radius)
{
    // Stored as given. A radius of 0 makes the phase infinite or not a number, for which
    // tableIndex answers entry 0.
    d->radius = radius;
    emit propertiesChanged();
}

void SpiralEffect::setCenterX(qreal x)
{
    x = PatternGeometry::heldShift(*this, x, "centerX");
    // Compared after heldShift, so a value that it brings back to the present one emits nothing.
    if (x == d->centerX)
        return;
    d->centerX = x;
    emit propertiesChanged();
}

void SpiralEffect::setCenterY(qreal y)
{
    y = PatternGeometry::heldShift(*this, y, "centerY");
    if (y == d->centerY)
        return;
    d->centerY = y;
    emit propertiesChanged();
}

void SpiralEffect::setArmCount(int count)
{
    // Asking for 200 stores 100, and asking again finds no change.
    count = qMin(count, kMaxArms);
    if (count == d->armCount)
        return;
    d->armCount = count;
    emit propertiesChanged();
}

void SpiralEffect::setReverse(bool reverse)
{
    d->reverse = reverse;
    emit propertiesChanged();
}

// Only sets the mark, so several changes before the next drawing cost one rebuild.
void SpiralEffect::handlePropertiesChanged() { d->rebuildNeeded = true; }

double SpiralEffect::directedProgress(qint64 frame)
{
    const double p = progress(frame);
    return d->reverse ? 1.0 - p : p;
}

// Turns a phase into a table place; thousandTurns is the length of a turn in thousandths, whole
// for the map and real for the nodes. A phase of 7.283 is 7283 thousandths, leaves 1000 after the
// modulus and lands about 16 % into the table.
int SpiralEffect::tableIndex(double phase, double thousandTurns)
{
    const double x = phase * 1000.0;
    if (!std::isfinite(x))
        return 0;
    // Within the int range the whole-number remainder itself; beyond it the
    // same remainder taken in real arithmetic.
    const double m = std::fabs(x) < double(INT_MAX) ? double(int(x) % kPhaseModulus)
                                                     : std::trunc(std::fmod(x, double(kPhaseModulus)));
    const int k = int(m / thousandTurns * TABLE_SIZE);
    // The remainder takes the sign of the phase, so a negative one is held at entry 0.
    return qBound(0, k, TABLE_SIZE - 1);
}

bool SpiralEffect::lookAt(qint64 frame, Look& look)
{
    Group* g = group();
    // The palette is read again only after a change, which every palette edit reports.
    if (!g || (d->rebuildNeeded ? numColors() : d->colorCount) == 0)
        return false;
    double p = d->progress.of(*this, d->still.progressFrame(*this, frame));
    if (d->reverse)
        p = 1.0 - p;
    // The rotation runs from a full turn down to 0, so both ends of the progress show practically
    // the same picture; reversing makes it rise instead.
    look.rot = (1.0 - p) * Impl::TWO_PI;
    const double groupWidth = g->width();
    const double groupHeight = g->height();
    // Has to come before colourAt reads the table, which it does without any check of its own.
    d->rebuildIfNeeded(groupWidth, groupHeight);
    IPanAndScale* ps = panAndScale();
    // Radius and centre are scaled here once, so points must come in the same scaled units.
    look.r = ps->scale(d->radius);
    look.cx = ps->scale(groupWidth * 0.5 + d->centerX);
    look.cy = ps->scale(groupHeight * 0.5 + d->centerY);
    return true;
}

ZqColor SpiralEffect::colourAt(const Look& look, const QPointF& point) const
{
    // The differences run from the point to the centre, as in the map's loop; turning one around
    // would turn the nodes' spiral against the picture.
    const double phase = Impl::phase(look.rot, look.r, look.cx - point.x(), look.cy - point.y());
    return d->outputTable[tableIndex(phase, 1000.0 * Impl::TWO_PI)];
}

ZqColor SpiralEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void SpiralEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor*, int count,
                                       ZqColor* out)
{
    Look look;
    // lookAt runs as an argument, so look is filled before the first point is coloured. When it
    // returns false, every point is transparent.
    fillPointColours(lookAt(frame, look), ZqColor(Qt::transparent), count, out,
                     [&](int i) { return colourAt(look, points[i]); });
}

void SpiralEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                                      QPainter* painter)
{
    Group* g = group();
    if (!g || numColors() == 0)
        return;
    const double rot = (1.0 - directedProgress(d->still.progressFrame(*this, frame))) * Impl::TWO_PI;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    IPanAndScale* ps = panAndScale();
    const double W = g->widthApparent();
    const double H = g->heightApparent();
    const double r = ps->scale(d->radius);
    // Written as a negation so that a size that is not a number fails as well; the upper bounds
    // keep the conversions to int in range.
    if (!(W >= 1.0 && W < double(INT_MAX) && H < double(INT_MAX)))
        return;
    QImage& row = rowImage(int(W));
    const double cx = 0.5 * W + ps->scale(d->centerX);
    const double cy = 0.5 * H + ps->scale(d->centerY);
    d->rebuildIfNeeded(g->width(), g->height());

    // Only the columns and rows inside the region asked for, or else the
    // outline's box, are computed.
    const int ox = offset ? int(offset->x()) : 0;
    const int oy = offset ? int(offset->y()) : 0;
    int left, top, right, bottom;
    if (region) {
        const QRect b = region->boundingRect();
        left = b.left();
        top = b.top();
        right = b.right();
        bottom = b.bottom();
    } else {
        const QRectF b = map.path().boundingRect();
        left = qRound(b.x());
        top = qRound(b.y());
        // The right and bottom edges are inclusive, as QRect gives them in the other branch; the +
        // 1 further down relies on it.
        right = left + qRound(b.width()) - 1;
        bottom = top + qRound(b.height()) - 1;
    }
    const int columnStart = qMax(0, left - ox);
    // Columns count from the group's left edge and the end is exclusive. With W = 100, ox = 10 and
    // a region from 30 to 59, columns 20 to 49 are computed.
    const int columnEnd = (W + ox > right + 1 && ox < right) ? right - ox + 1 : int(W);
    const int rowStart = qMax(0, top - oy);
    const int rowEnd = (oy + H > bottom + 1 && oy < bottom) ? bottom - oy + 1 : int(H);
    if (columnStart >= columnEnd || rowStart >= rowEnd)
        return;

    QPainter& pt = map.painter();
    pt.save();
    // Replaces the painter's clip with the outline, since the rows are plain rectangles; restore
    // brings the former clip back.
    pt.setClipPath(map.path(), Qt::ReplaceClip);
    QRgb* pixels = reinterpret_cast<QRgb*>(row.scanLine(0));
    const QRgb* table = d->screenTable.data();
    // Entries per thousandth of a turn, as a factor: the picture may differ
    // from the division by a table entry at an entry boundary, as it may
    // from the nodes anyway.
    const double perThousandth = TABLE_SIZE / Impl::THOUSANDTIMESTWOPI;
    for (int y = rowStart; y < rowEnd; ++y) {
        const double dy = cy - y;
        for (int x = columnStart; x < columnEnd; ++x) {
            const double thousandths = Impl::phase(rot, r, cx - x, dy) * 1000.0;
            int k = 0;
            // The comparison is false for infinity and for no number too, so the int conversion
            // only sees values it can hold.
            if (std::fabs(thousandths) < double(INT_MAX))
                k = qBound(0, int((int(thousandths) % kPhaseModulus) * perThousandth), TABLE_SIZE - 1);
            else
                k = tableIndex(thousandths / 1000.0, Impl::THOUSANDTIMESTWOPI);
            pixels[x] = table[k];
        }
        // Each row is drawn at once because the next pass writes over the same pixels.
        pt.drawImage(QPointF(ox, oy + y), row);
    }
    d->pixelsComputed += qint64(rowEnd - rowStart) * (columnEnd - columnStart);
    pt.restore();
}

void SpiralEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    paintTimeLineGradients(painter, info, effectRectangle(info));
}

void SpiralEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListEffect::paintEditDecoration_impl(painter, rect);
    painter.save();
    // Painted after the base decoration so that the centre marker lies on top.
    PatternGeometry::paintMarker(painter, *this, rect, d->centerX, d->centerY);
    painter.restore();
}

QList<EffectPropertyEditWidget::Property> SpiralEffect::propertyList_impl()
{
    using SweepProperties::entry;
    // The centre has no entry here; the two hotspot methods below give its place instead.
    return {entry("radius", 4, ":/effectIcons/changeRadiusIcon.svg", tr("Spiral Radius"), d->radius),
            entry("armCount", 4, ":/effectIcons/changeSpiralArmCountIcon.svg", tr("Spiral Arm Count"), d->armCount),
            StaticFrameCapture::toggleEntry(*this, staticEffect()),
            SweepProperties::toggleEntry("reverse", ":/effectIcons/reverseEffectOn.svg",
                                         ":/effectIcons/reverseEffectOff.svg", tr("Reverse"), d->reverse)};
}

bool SpiralEffect::overEditWidgetHotspot(const QPoint& point)
{
    return PatternGeometry::overPoint(*this, d->centerX, d->centerY, point);
}

QPointF SpiralEffect::editWidgetHotspot() { return PatternGeometry::hotspot(*this, d->centerX, d->centerY); }

QString SpiralEffect::displayNameForProperty(const QString& name)
{
    return StaticFrameCapture::displayName(*this, kTexts, name);
}

QString SpiralEffect::toolTipForProperty(const QString& name) { return StaticFrameCapture::toolTip(*this, kTexts, name); }

Effect::EditWidgetFactoryEnum SpiralEffect::widgetFactoryForProperty(const QString& name)
{
    return StaticFrameCapture::editor(*this, kTexts, name);
}

QVariant SpiralEffect::maxValueForProperty(const QString& name)
{
    if (name == QLatin1String("armCount"))
        return kMaxArms;
    return Effect::maxValueForProperty(name);
}
