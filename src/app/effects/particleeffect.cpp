/*
 * Draws a field of rising particles over a background colour, either as colours at single points
 * or as a picture on the map. Both ways share one ParticleSystem and one last frame number, so a
 * frame already stepped by one is not stepped again by the other. On a new frame the current
 * properties and area go to the system through Impl::update, then it is advanced, then read.
 * Setters just store and signal; the system learns of a change at the next update. Without a group
 * or palette colours nothing is simulated.
 */
#include "effects/particleeffect.h"

#include "effects/particlesystem.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QPainter>

#include <climits>
#include <cmath>
#include <vector>

namespace {
// Upper limits used twice: the setters cap with them and maxValueForProperty hands them out, so
// the two agree.
constexpr double kMaxVelocity = 10.0;
constexpr int kMaxJitter = 1000;
constexpr double kMaxHeight = 20.0;

// Up to whole pixels, held within the int range.
int ceilToInt(double v)
{
    // The negated test catches NaN along with zero and negative values; 12.2 gives 13.
    if (!(v > 0.0))
        return 0;
    return v >= double(INT_MAX) ? INT_MAX : int(std::ceil(v));
}
} // namespace

// The property values as set, next to the simulation that uses them; the two may differ between a
// setter call and the next update.
struct ParticleEffect::Impl
{
    bool transparentFg = false;
    double density = 0.5;
    double angle = 90.0;
    double velocity = 1.0;
    double size = 0.25;
    int jitter = 5;
    double decay = 0.75;
    double fade = 1.0;
    double height = 1.0;
    // Made with the default values; the values reach it on the next request.
    ParticleSystem system{1.0, 0.25, 5, 0.75, 1.0, 1.0};
    // The frame the simulation was last advanced to, by either path.
    qint64 lastFrame = 0;

    // Passes every value on each call; the system finds out itself what changed, so a call with
    // unchanged values does not respawn the field.
    void update(ParticleEffect& owner, const QRectF& area)
    {
        system.updateParams(density, angle, velocity, size, jitter, decay, fade, height, area, owner.getColors());
    }
};

ParticleEffect::ParticleEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Particle Effect")), d(new Impl)
{
    setBackgroundColor(QStringLiteral("#000000"));
    setHasRepeat(false);
}

// Defined here because unique_ptr needs the complete Impl to delete it.
ParticleEffect::~ParticleEffect() = default;

void ParticleEffect::setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    d->system.setRandomSource(std::move(source));
}

bool ParticleEffect::getTransparentFg() const { return d->transparentFg; }
qreal ParticleEffect::getDensity() const { return d->density; }
qreal ParticleEffect::getAngle() const { return d->angle; }
qreal ParticleEffect::getVelocity() const { return d->velocity; }
qreal ParticleEffect::getSize() const { return d->size; }
int ParticleEffect::getJitter() const { return d->jitter; }
qreal ParticleEffect::getDecay() const { return d->decay; }
qreal ParticleEffect::getFade() const { return d->fade; }
qreal ParticleEffect::getHeight() const { return d->height; }

const ParticleSystem& ParticleEffect::particleSystem() const { return d->system; }

// A scaled side of 120.3 becomes 121. Without a group the rectangle is null; prepareFrame and
// paintMapImage_impl check the group before they ask.
QRectF ParticleEffect::particleArea() const
{
    Group* g = group();
    if (!g)
        return QRectF();
    IPanAndScale* map = panAndScale();
    return QRectF(0.0, 0.0, ceilToInt(map->scale(g->width())), ceilToInt(map->scale(g->height())));
}

void ParticleEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void ParticleEffect::setDensity(qreal density)
{
    // A file, a paste or a script may hold any number; the field is sized
    // from it, so it stays within what the editor offers.
    const double held = std::isnan(density) ? 0.0 : qBound(0.0, double(density), 1.0);
    // Compared after the limit is applied, so setting 3 while the density is 1 counts as unchanged
    // and sends no signal.
    if (held == d->density)
        return;
    d->density = held;
    emit propertiesChanged();
    emit needsRepaint();
}

void ParticleEffect::setAngle(qreal angle)
{
    d->angle = angle;
    emit propertiesChanged();
}

void ParticleEffect::setVelocity(qreal velocity)
{
    d->velocity = qMin(double(velocity), kMaxVelocity);
    emit propertiesChanged();
}

void ParticleEffect::setSize(qreal size)
{
    d->size = size;
    emit propertiesChanged();
}

void ParticleEffect::setJitter(int jitter)
{
    d->jitter = qMin(jitter, kMaxJitter);
    emit propertiesChanged();
}

void ParticleEffect::setDecay(qreal decay)
{
    // A new decay reaches a particle when it next spawns, as its factor is drawn there; fade is
    // read at every step instead.
    d->decay = decay;
    emit propertiesChanged();
}

void ParticleEffect::setFade(qreal fade)
{
    d->fade = fade;
    emit propertiesChanged();
}

void ParticleEffect::setHeight(qreal height)
{
    d->height = qMin(double(height), kMaxHeight);
    emit propertiesChanged();
}

// The effect sizes its own picture.
void ParticleEffect::ensureImageSize(const QRectF&) {}

// A step here is one recalc however far the frame jumped: going from 10 to 50 moves the particles
// once, while the map picture can run 40 steps for the same jump. Asking again for the same frame
// leaves the field as it stands, so all points of one frame see the same state.
bool ParticleEffect::prepareFrame(qint64 frame, ZqColor& background)
{
    if (numColors() == 0 || !group())
        return false;
    // Every new frame, forwards or back, is one step.
    if (frame != d->lastFrame) {
        d->lastFrame = frame;
        d->update(*this, particleArea());
        d->system.recalc();
    }
    background = ZqColorLibrary::Instance()->get(getBackgroundColor());
    return true;
}

ZqColor ParticleEffect::colourAt(const ZqColor& c, const ZqColor& under, const ZqColor& bg) const
{
    // The background is mixed with the colour beneath before the particles come in. With
    // transparentFg the particle gives only its alpha: 0.75 leaves the result at 0.25.
    ZqColor result = ZqColor::mix(bg, under);
    if (!d->transparentFg)
        return ZqColor::mix(c, result);
    // The background turns transparent where particles are, so the blending
    // of the frame shows the colour under the effect there.
    result.setAlphaF(1.0 - c.alphaF());
    return result;
}

ZqColor ParticleEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    // One point goes through the batch path, so single and batched requests step and mix alike.
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void ParticleEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor* under,
                                         int count, ZqColor* out)
{
    ZqColor bg;
    const bool ready = prepareFrame(frame, bg);
    // The particles' colours at every point first, transparent where none is.
    std::vector<ZqColor> particles(ready ? std::size_t(count) : 0, ZqColor(Qt::transparent));
    // The system writes only the points a particle covers, hence the transparent prefill. The list
    // is empty when the frame is not ready, so the callback below may run only for a ready frame.
    if (ready)
        d->system.colorsAtPoints(points, count, particles.data());
    fillPointColours(ready, ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(particles[std::size_t(i)], under[i], bg); });
}

void ParticleEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                        QPainter* painter)
{
    if (numColors() == 0 || !group())
        return;

    // The picture is laid out from the group's corner; the caller's painter
    // is moved there instead of the path, so the field keeps the nodes' area.
    const bool direct = painter && !d->transparentFg;
    // Cutting holes straight on the caller's painter would also erase what the canvas already
    // shows, so transparentFg works in the map image, which is copied over at the end.
    QImage& image = mapImage();
    std::unique_ptr<QPainter> own;
    QPainter* p = nullptr;
    if (direct) {
        p = painter;
        p->save();
        if (offset)
            p->translate(*offset);
    } else {
        // A box that rounds to no width or height makes a null image; then p stays null and
        // nothing is drawn, yet the simulation still advances.
        const QRectF box = outline.boundingRect();
        const QSize size(qRound(box.width()), qRound(box.height()));
        if (image.size() != size || image.format() != QImage::Format_ARGB32_Premultiplied) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        if (!image.isNull()) {
            own.reset(new QPainter(&image));
            p = own.get();
        }
    }

    // A backward jump repeats the picture until the frames move on.
    qint64 steps = 0;
    // Steps follow the frames passed: with start 100 and end 200, going from 150 to 160 runs 10
    // steps, and from 160 back to 150 none. A last frame before the start also gives none.
    const qint64 start = startFrame();
    if (d->lastFrame >= start && frame >= d->lastFrame)
        steps = frame - d->lastFrame < endFrame() - start ? frame - d->lastFrame : frame - start;
    // Stored after a backward jump too, so the next forward frame counts from here.
    d->lastFrame = frame;

    if (p)
        p->fillPath(outline, QBrush(ZqColorLibrary::Instance()->getQColor(getBackgroundColor())));
    // Properties and area go in before the steps, which then run with the new values.
    d->update(*this, particleArea());
    if (d->height > 0.0) {
        for (qint64 i = 0; i < steps; ++i)
            d->system.recalc();
        if (p) {
            p->setClipPath(outline, Qt::ReplaceClip);
            // DestinationOut removes background in proportion to the particle's alpha: where that
            // is 0.75, a quarter of the background stays, as in colourAt.
            p->setCompositionMode(d->transparentFg ? QPainter::CompositionMode_DestinationOut
                                                   : QPainter::CompositionMode_SourceOver);
            d->system.render(*p);
        }
    }

    if (direct) {
        // Undoes the move, the clip and the composition mode together.
        p->restore();
        return;
    }
    // The painter on the image must end before the image is read as a source.
    own.reset();
    if (painter && d->height > 0.0) {
        // The offset is cut to whole pixels, 7.8 to 7; without one the picture goes to the origin.
        const QPoint at = offset ? QPoint(int(offset->x()), int(offset->y())) : QPoint();
        painter->drawImage(at, image);
    }
}

void ParticleEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> ParticleEffect::propertyList_impl()
{
    using SweepProperties::entry;
    // The angle has no entry here; needsRotateWidget_impl asks for the rotate widget instead.
    return {entry("density", 2, ":/effectIcons/changeParticleDensityIcon.svg", tr("Particle Density"), d->density),
            SweepProperties::toggleEntry("transparentFg", ":/effectIcons/transparentForeground.svg",
                                         ":/effectIcons/transparentBackground.svg", tr("FG Is Color Under Effect"),
                                         d->transparentFg),
            entry("velocity", 5, ":/effectIcons/changeParticleVelocityIcon.svg", tr("Particle Velocity"),
                  d->velocity),
            entry("size", 2, ":/effectIcons/changeParticleSizeIcon.svg", tr("Particle Size"), d->size),
            entry("jitter", 3, ":/effectIcons/changeParticleJitterIcon.svg", tr("Particle Jitter"), d->jitter),
            entry("decay", 2, ":/effectIcons/changeParticleDecayIcon.svg", tr("Particle Decay"), d->decay),
            entry("fade", 2, ":/effectIcons/changeParticleFadeIcon.svg", tr("Particle Fade"), d->fade),
            entry("height", 5, ":/effectIcons/changeEffectHeightIcon.svg", tr("Effect Height"), d->height)};
}

QString ParticleEffect::displayNameForProperty(const QString& name)
{
    // The table holds only marked source texts and tr runs at each call, so a change of language
    // shows although the table is static.
    static const char* const kNames[][2] = {
        {"transparentFg", QT_TR_NOOP("FG Is Color Under Effect")},
        {"density", QT_TR_NOOP("Density")},
        {"angle", QT_TR_NOOP("Angle (deg)")},
        {"velocity", QT_TR_NOOP("Velocity")},
        {"size", QT_TR_NOOP("Particle Size")},
        {"jitter", QT_TR_NOOP("Jitter")},
        {"decay", QT_TR_NOOP("Decay")},
        {"fade", QT_TR_NOOP("Fade")},
        {"height", QT_TR_NOOP("Effect Height")}};
    for (const auto& row : kNames) {
        if (name == QLatin1String(row[0]))
            return tr(row[1]);
    }
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString ParticleEffect::toolTipForProperty(const QString& name)
{
    static const char* const kTips[][2] = {
        {"transparentFg", QT_TR_NOOP("When set to true, the foreground of the effect is replaced by the color under "
                                     "the effect and is then  mixed with the background color.")},
        {"density", QT_TR_NOOP("Controls the quantity of particles produced by the effect.")},
        {"angle", QT_TR_NOOP("The apparent angle and direction in which the particles move across the\n"
                             "background color.")},
        {"velocity", QT_TR_NOOP("Velocity mulitplier for movement of the particles.")},
        {"size", QT_TR_NOOP("The relative size of individual particles.")},
        {"jitter", QT_TR_NOOP("Jitter creates random oscillations as particles move along their path.")},
        {"decay", QT_TR_NOOP("The relative change in particle size over the duration of the effect.")},
        {"fade", QT_TR_NOOP("The degree to which the particles fade as they traverse the background.")},
        {"height", QT_TR_NOOP("The relative height of the effect.")}};
    for (const auto& row : kTips) {
        if (name == QLatin1String(row[0]))
            return tr(row[1]);
    }
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum ParticleEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("transparentFg"))
        return EditDefault;
    if (name == QLatin1String("density") || name == QLatin1String("size") || name == QLatin1String("decay")
        || name == QLatin1String("fade"))
        return EditPercentageValue;
    if (name == QLatin1String("angle"))
        return EditAngleValue;
    if (name == QLatin1String("velocity") || name == QLatin1String("height"))
        return EditPositiveFloatAndZero;
    if (name == QLatin1String("jitter"))
        return EditPositiveIntegerAndZero;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}

QVariant ParticleEffect::maxValueForProperty(const QString& name)
{
    if (name == QLatin1String("jitter"))
        return kMaxJitter;
    if (name == QLatin1String("velocity"))
        return int(kMaxVelocity);
    if (name == QLatin1String("height"))
        return int(kMaxHeight);
    return ColorListWithBGEffect::maxValueForProperty(name);
}
