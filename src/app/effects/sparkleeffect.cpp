/*
 * Runs a random simulation of lit nodes and turns its state into one colour per node ordinal. Node
 * colours come through prepareFrame and the map picture through paintMapImage_impl; each keeps its
 * own last frame, yet both step the same SparkleSystem, so steps taken for one show in the other.
 * Both follow one order: updateParams, updateNodeCount, recalc once per step, then a render. The
 * property signals also lead to updateParams, which restarts the simulation when density or
 * lifetime differ and otherwise lets the running sparkles finish.
 */
#include "effects/sparkleeffect.h"

#include "effects/mappainter.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/randomsource.h"

#include <QDebug>
#include <QPainter>

#include <cmath>
#include <vector>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// Takes a colour to its screen form and back into a ZqColor, so that it can be blended again.
ZqColor screenOf(const ZqColor& c) { return ZqColor(ZqColorPickerUtils::getScreenRepresentationColor(c)); }
} // namespace

struct SparkleEffect::Impl
{
    // The delay runs out first while life stays at its full value; only then does life count down.
    // A sparkle with delay 3 and life 15 is therefore over 18 steps after the one that lit it.
    struct Sparkle
    {
        ZqColor color;
        int delay = 0; // steps still to wait
        int life = 0;  // steps still to run; 0 or below is dark
    };

    // One sparkle per covered node, by ordinal; the lit ones stand in the
    // active list in the order they were lit.
    class SparkleSystem
    {
    public:
        bool updateParams(const QStringList& names, const QString& background, double density, int lifetime);
        bool updateNodeCount(int count);
        void recalc();
        void render(QList<ZqColor>& out, bool transparentFg) const;
        void renderForDisplay(QList<ZqColor>& out, bool transparentFg) const;
        ZqColor randomColor();
        QImage* createThumbnailImage(int width, int height);

        std::vector<Sparkle> sparkles;
        // Holds indexes into sparkles, so it must be emptied whenever that vector is resized.
        QList<int> active;
        QStringList colorNames;
        QString backgroundColor = QStringLiteral("#000000");
        int lifetime = 15;
        // Stays 0 until updateNodeCount meets a group large enough for at least one whole lit
        // node.
        int maxDelay = 0;
        // Differs from the effect's own default of 0.25, so the first updateParams call carries
        // that value in.
        double density = 0.0;
        std::unique_ptr<ZqCommonUtils::RandomSource> random = ZqCommonUtils::RandomSource::create();

    private:
        // Gives 0 to 0.999 in steps of a thousandth. As 1 is never reached, a product with a count
        // cut to an int stays below the count.
        double r1000() { return double(random->below(1000)) / 1000.0; }
        void reset();
        // Sparkle colour c at the point of its life, over or beside bg.
        ZqColor shade(const Sparkle& s, const ZqColor& c, const ZqColor& bg, bool transparentFg) const;
    };

    SparkleEffect* owner = nullptr;
    SparkleSystem system;
    double density = 0.25;
    int fade = 15;
    bool transparentFg = true;
    QList<ZqColor> colorList;
    // No frame has been asked for yet; frame 0 then counts as one step on from here.
    qint64 lastFrame = -1;
    qint64 lastMapFrame = -1;
    // Built when the timeline is first painted and dropped when density, lifetime, colours or
    // background change.
    std::unique_ptr<QImage> thumbnail;

    // Hands the effect's current settings to the simulation. Needs owner to be set, and may be
    // called at any time, since equal values change nothing.
    bool updateParams()
    {
        const bool changed =
            system.updateParams(owner->getColors(), owner->getBackgroundColor(), density, fade);
        if (changed)
            thumbnail.reset();
        return changed;
    }

    // The steps a path takes from its last frame to this one, at most the
    // frames from the effect's start.
    qint64 stepsFrom(qint64 last, qint64 frame) const
    {
        const qint64 distance = frame - last;
        return distance < owner->endFrame() - owner->startFrame() ? distance : frame - owner->startFrame();
    }
};

// ---------------------------------------------------------------- simulation

bool SparkleEffect::Impl::SparkleSystem::updateParams(const QStringList& names, const QString& background,
                                                      double newDensity, int newLifetime)
{
    bool changed = false;
    bool mustReset = false;
    // New names or a new background do not restart anything: a lit sparkle keeps the colour it was
    // given, and new names count from the next pick.
    if (names != colorNames) {
        colorNames = names;
        changed = true;
    }
    if (background != backgroundColor) {
        backgroundColor = background;
        changed = true;
    }
    // The number to keep lit and the divisor of each life depend on these two values, so sparkles
    // begun under the old ones are dropped.
    if (newDensity != density) {
        density = newDensity;
        changed = mustReset = true;
    }
    // A lifetime of 0 or below (only from a file or a script) runs as 1 and
    // differs from it at every update.
    if (newLifetime != lifetime) {
        lifetime = newLifetime > 0 ? newLifetime : 1;
        changed = mustReset = true;
    }
    if (mustReset)
        reset();
    return changed;
}

void SparkleEffect::Impl::SparkleSystem::reset()
{
    // The list and the lives must be cleared together: a node with life left but no entry in the
    // list would never be stepped again and would stay lit. Colour and delay can stay, as lighting
    // a node overwrites them.
    active.clear();
    for (Sparkle& s : sparkles)
        s.life = 0;
}

bool SparkleEffect::Impl::SparkleSystem::updateNodeCount(int count)
{
    bool rebuilt = false;
    // Another node count makes the old indexes meaningless, perhaps past the end, so everything
    // starts dark. A negative count is held at 0.
    if (count != int(sparkles.size())) {
        active.clear();
        sparkles.assign(size_t(qMax(count, 0)), Sparkle());
        rebuilt = true;
    }
    // With 3 nodes at density 0.25 the product 0.75 cuts to 0 and the delay bound is left as it
    // was; with 8 nodes it is 2 and delays may run up to the lifetime.
    if (int(count * density) > 0)
        maxDelay = lifetime;
    return rebuilt;
}

// One step of the simulation: age every entry of the active list, then light new nodes until the
// density is met again. Expects updateNodeCount to have sized the vector for the group.
void SparkleEffect::Impl::SparkleSystem::recalc()
{
    // Loops over a copy because removeOne below changes the active list.
    const QList<int> entries = active;
    for (int index : entries) {
        Sparkle& s = sparkles[size_t(index)];
        // Compares before counting down: a delay of 2 skips two steps, and the third starts on the
        // life.
        if (s.delay-- > 0)
            continue;
        // The entry leaves in the step that takes life from 1 to 0. A node listed twice is aged
        // twice a step, and each of its entries removes one, so none is left behind.
        if (s.life-- <= 1)
            active.removeOne(index);
    }
    // A node picked again while lit restarts and stands in the list twice.
    const double count = double(sparkles.size());
    // Fills up to the product rounded up: 10 nodes at 0.25 give 2.5, so entries are added until
    // there are 3. With no nodes the condition is 0 > 0, and no index is drawn into the empty
    // vector.
    while (count * density > double(active.size())) {
        const int index = int(count * r1000());
        Sparkle& s = sparkles[size_t(index)];
        // The draws come in the order node, colour, delay; another order would give another
        // pattern from the same random source.
        s.color = randomColor();
        // With a bound of 15 the delay is 0 to 14, which spreads out sparkles that are lit in the
        // same step.
        s.delay = int(r1000() * maxDelay);
        s.life = lifetime;
        active.append(index);
    }
}

ZqColor SparkleEffect::Impl::SparkleSystem::randomColor()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    // Without a palette there is no index to draw, so the background colour stands in. The map
    // picture and the thumbnail can get here with an empty list.
    if (colorNames.isEmpty())
        return library->get(backgroundColor);
    return library->get(colorNames.at(random->below(int(colorNames.size()))));
}

ZqColor SparkleEffect::Impl::SparkleSystem::shade(const Sparkle& s, const ZqColor& c, const ZqColor& bg,
                                                  bool transparentFg) const
{
    // At lifetime 15 the weight is 1 while the sparkle waits, 14/15 after its first step and 1/15
    // in its last lit one. The lifetime is held at 1 or more, so the division is sound.
    const double t = qBound(0.0, double(s.life) / double(lifetime), 1.0);
    const ZqColor shaded = ZqColor::unpremultiply(ZqColor::blend(c, bg, t));
    // With the flag off, the blended colour is mixed with the background once more.
    return transparentFg ? shaded : ZqColor::mix(shaded, bg);
}

void SparkleEffect::Impl::SparkleSystem::render(QList<ZqColor>& out, bool transparentFg) const
{
    // Appends one colour per sparkle in vector order, so that a place in the list is the node's
    // ordinal; colourAt looks nodes up that way.
    const ZqColor bg = ZqColorLibrary::Instance()->get(backgroundColor);
    out.reserve(out.size() + int(sparkles.size()));
    for (const Sparkle& s : sparkles) {
        // A sparkle picked twice runs its life below 0 when it goes out: dark too.
        if (s.life <= 0)
            out.append(bg);
        else
            out.append(shade(s, s.color, bg, transparentFg));
    }
}

void SparkleEffect::Impl::SparkleSystem::renderForDisplay(QList<ZqColor>& out, bool transparentFg) const
{
    // Both colours are converted before the blend and the result after it, so the map blends in
    // screen colours, unlike render.
    const ZqColor bg = screenOf(ZqColorLibrary::Instance()->get(backgroundColor));
    out.reserve(out.size() + int(sparkles.size()));
    for (const Sparkle& s : sparkles) {
        if (s.life <= 0)
            out.append(bg);
        else
            out.append(screenOf(shade(s, screenOf(s.color), bg, transparentFg)));
    }
}

// Draws a still sample of the effect; the caller owns the image. It takes its numbers from the
// simulation's own source, so making a thumbnail changes which sparkles are picked next.
QImage* SparkleEffect::Impl::SparkleSystem::createThumbnailImage(int width, int height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* image = new QImage(width, height, QImage::Format_ARGB32);
    image->fill(ZqColorPickerUtils::getScreenRepresentationColor(backgroundColor));
    // One mark per 4 by 4 cell, times the density: 250 by 40 gives 10 * 62 = 620 cells, and 155
    // marks at 0.25. A height below 4 gives none and leaves the plain background.
    const int fromDensity = int(double((height / 4) * (width / 4)) * density);
    const int count = qMax(0, qMin(fromDensity, ((width / 4) * height) / 4));
    QPainter painter(image);
    for (int i = 0; i < count; ++i) {
        const int x = int(r1000() * (width - 1));
        const int y = int(r1000() * (height - 1));
        const ZqColor c = randomColor();
        // A random share of the alpha makes the marks look caught at different points of their
        // lives.
        const double k = r1000();
        QColor paint;
        if (ZqColorPickerUtils::isxyColor(c)) {
            paint = ZqColorPickerUtils::getScreenRepresentationColor(c);
            paint.setAlphaF(paint.alphaF() * k);
        } else {
            paint = c.getQColor();
            paint.setAlphaF(c.alphaF() * k);
        }
        painter.fillRect(QRect(x, y, 4, 4), paint);
    }
    return image;
}

// ---------------------------------------------------------------- effect

SparkleEffect::SparkleEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Sparkle Effect")), d(new Impl)
{
    // Must come before updateParams, which reads the colours through the owner.
    d->owner = this;
    setHasRepeat(false);
    d->updateParams();
    connect(this, &ColorListEffect::gotNewColorList, this, &SparkleEffect::on_this_gotNewColorList);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &SparkleEffect::handlePropertiesChanged);
}

SparkleEffect::~SparkleEffect() = default;

void SparkleEffect::setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    // A null source is ignored because each draw uses the pointer without a check.
    if (source)
        d->system.random = std::move(source);
}

qreal SparkleEffect::getDensity() const { return d->density; }
int SparkleEffect::getFade() const { return d->fade; }
bool SparkleEffect::getTransparentFg() const { return d->transparentFg; }
int SparkleEffect::activeCount() const { return int(d->system.active.size()); }

void SparkleEffect::setDensity(qreal density)
{
    // A file, a paste or a script may hold any number; the refill picks up to
    // nodes × density sparkles a step, so it stays within what the editor offers.
    const double held = std::isnan(density) ? 0.0 : qBound(0.0, double(density), 1.0);
    // Compared after the value is held, so setting 1.5 when 1.0 is stored emits nothing.
    if (held == d->density)
        return;
    d->density = held;
    // The simulation takes the value before the signals go out, so whoever answers them already
    // finds it in place.
    d->updateParams();
    d->thumbnail.reset();
    emit propertiesChanged();
    emit needsRepaint();
}

void SparkleEffect::setFade(int fade)
{
    if (fade == d->fade)
        return;
    d->fade = fade;
    d->updateParams();
    d->thumbnail.reset();
    emit propertiesChanged();
    emit needsRepaint();
}

void SparkleEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void SparkleEffect::on_this_gotNewColorList(const QStringList&) { d->updateParams(); }

void SparkleEffect::handlePropertiesChanged() { d->updateParams(); }

bool SparkleEffect::prepareFrame(qint64 frame, ZqColor& blank)
{
    if (numColors() == 0) {
        blank = ZqColor(Qt::black);
        return false;
    }
    Group* g = group();
    if (!g) {
        blank = ZqColor(Qt::transparent);
        return false;
    }
    // A second call for the same frame reuses the colours already rendered; otherwise asking node
    // by node would move the simulation on with every node.
    if (frame != d->lastFrame) {
        // A jump either way advances; a long one costs at most two lifetimes.
        const qint64 distance = qAbs(frame - d->lastFrame);
        // A jump as long as the effect or longer counts from its start instead: for an effect from
        // 100 to 200, going from -1 to 110 is 111 frames, so 10 steps are taken.
        const qint64 across = distance < endFrame() - startFrame() ? distance : frame - startFrame();
        // Two lifetimes are enough to replace what was lit before: at lifetime 15 a sparkle waits
        // at most 14 steps and runs 15, which is 29 of the 30.
        const qint64 steps = qMin(across, 2 * qint64(d->fade));
        d->lastFrame = frame;
        d->updateParams();
        const int n = g->numberOfNodes();
        d->system.updateNodeCount(n);
        if (n > 0) {
            for (qint64 i = 0; i < steps; ++i)
                d->system.recalc();
            // render appends, so the colours of the previous frame have to go first.
            d->colorList.clear();
            d->system.render(d->colorList, d->transparentFg);
        }
    }
    return true;
}

ZqColor SparkleEffect::colourAt(qint64 frame, int ordinal) const
{
    // The list is as long as the group was when it was last rendered; an ordinal beyond it is
    // logged and shown black.
    if (ordinal >= 0 && ordinal < d->colorList.size())
        return d->colorList.at(ordinal);
    qDebug().nospace() << "SparkleEffect::colorAtPoint_impl nodeOrdinal= " << ordinal
                       << " pi->colorList.count()=" << d->colorList.size() << " frame=" << frame;
    return ZqColor(Qt::black);
}

// Asks for a batch of one, so single nodes and batches cannot differ.
ZqColor SparkleEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void SparkleEffect::colorsAtPoints_impl(qint64 frame, const QPointF*, const int* ordinals, const ZqColor*, int count,
                                        ZqColor* out)
{
    ZqColor blank;
    fillPointColours(prepareFrame(frame, blank), blank, count, out,
                     [&](int i) { return colourAt(frame, ordinals[i]); });
}

void SparkleEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                       QPainter* painter)
{
    Group* g = group();
    if (!g)
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    // A backward jump advances nothing on this path.
    qint64 steps = 0;
    if (d->lastMapFrame >= startFrame() && frame >= d->lastMapFrame)
        steps = d->stepsFrom(d->lastMapFrame, frame);
    // Recorded even when no step is taken, so that after a backward jump the next picture counts
    // from here.
    d->lastMapFrame = frame;
    d->updateParams();
    const int n = g->numberOfNodes();
    d->system.updateNodeCount(n);
    if (n <= 0)
        return;
    for (qint64 i = 0; i < steps; ++i)
        d->system.recalc();
    QList<ZqColor> colors;
    d->system.renderForDisplay(colors, d->transparentFg);
    // Checked last, so the simulation has advanced even when there is nothing to paint on.
    if (map.isValid())
        g->paintFromColorList(map.painter(), colors, map.path());
}

void SparkleEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    const QRectF rect = effectRectangle(info);
    if (!d->thumbnail)
        d->thumbnail.reset(d->system.createThumbnailImage(250, int(rect.height())));
    // A bar without height has nothing to show.
    if (!d->thumbnail)
        return;
    painter.save();
    // The thumbnail is a repeating texture; moving the brush origin starts it at the bar's corner,
    // and bars wider than 250 repeat it.
    painter.setBrushOrigin(rect.topLeft());
    painter.fillRect(rect, QBrush(*d->thumbnail));
    painter.restore();
}

void SparkleEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> SparkleEffect::propertyList_impl()
{
    using SweepProperties::entry;
    return {entry("density", 2, ":/effectIcons/changeParticleDensityIcon.svg", tr("Sparkle Density"), d->density),
            entry("fade", 4, ":/effectIcons/changeParticleFadeIcon.svg", tr("Lifetime"), d->fade),
            SweepProperties::transparentFgEntry(*this, d->transparentFg)};
}

// The names compared are those of the Q_PROPERTY declarations; the one called fade is shown to the
// user as a lifetime.
QString SparkleEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("density"))
        return tr("Density");
    if (name == QLatin1String("fade"))
        return tr("Lifetime");
    if (name == QLatin1String("transparentFg"))
        return tr("FG Mixing Ignores BG");
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString SparkleEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("density"))
        return tr("The number of sparkles per time period, from 0.00 \n(no sparkles) to 1.00 (the maximum number of "
                  "sparkles).");
    if (name == QLatin1String("fade"))
        return tr("The duration of each sparkle, from initial flash through fade-out, in frames.");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum SparkleEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("density"))
        return EditPercentageValue;
    if (name == QLatin1String("fade"))
        return EditPositiveInteger;
    if (name == QLatin1String("transparentFg"))
        return EditDefault;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}
