/*
 * Shows one full-height bar per palette colour over a background, each at a random place and width
 * until its life runs out. The palette signals keep the list of bars in step with the colours, and
 * advance ages, replaces and sorts them, widest first. Node colours reach it through prepareFrame,
 * the map picture calls it directly, and both work on the same bars and last frame. What a frame
 * shows therefore depends on the frames asked for before it, not on its number alone.
 */
#include "effects/coloredbarseffect.h"

#include "effects/coloredbarseffect_p.h"
#include "effects/mappainter.h"
#include "effects/simulationmath.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "map/ipanandscale.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;
using Bar = ColoredBarsEffect::Impl::Bar;

void ColoredBarsEffect::Impl::advance(double f, double width, double height)
{
    double delta = std::fabs(f - lastFrame);
    // A jump of a whole effect length or more counts from the effect's start.
    const double start = double(owner->startFrame());
    // With an effect from 100 to 300, going from frame 350 to 130 is a jump of 220, more than the
    // length of 200, so delta becomes 130 - 100 = 30. Shorter steps backwards age the bars by
    // their distance.
    if (delta >= double(owner->endFrame()) - start)
        delta = f - start;
    lastFrame = f;
    for (Bar& bar : bars) {
        if (bar.life < 1) {
            // The draws are separate statements, so life, x1 and x2 take their numbers in a fixed
            // order. With a width of 400, places 300 and 100 give a bar that starts at 100 and is
            // 200 wide.
            bar.life = random->below(30);
            const double x1 = SimulationMath::steps4096(*random) * width;
            const double x2 = SimulationMath::steps4096(*random) * width;
            bar.rect = QRectF(qMin(x1, x2), 0.0, std::fabs(x1 - x2), height);
        }
        // A bar renewed just above ages in the same call.
        bar.life = SimulationMath::truncToInt(double(bar.life) - delta);
    }
    // Stable, so bars of equal width keep their order and a seed repeats exactly.
    std::stable_sort(bars.begin(), bars.end(), barWidthGreaterThan);
}

ColoredBarsEffect::ColoredBarsEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Colored Bars Effect")), d(new Impl)
{
    d->owner = this;
    d->random = ZqCommonUtils::RandomSource::create();
    setHasRepeat(false);
    connect(this, &ColorListEffect::appendedColor, this, &ColoredBarsEffect::on_this_appendedColor);
    connect(this, &ColorListEffect::gotNewColorList, this, &ColoredBarsEffect::on_this_gotNewColorList);
    // Changed properties only make the colours stale; the bars stay where they are.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, [this] { d->colors.invalidate(); });
}

ColoredBarsEffect::~ColoredBarsEffect() = default;

void ColoredBarsEffect::setRandomSource(std::unique_ptr<ZqCommonUtils::RandomSource> source)
{
    // advance uses random without a check, so a null source leaves the current one in place.
    if (source)
        d->random = std::move(source);
}

bool ColoredBarsEffect::getTransparentFg() const { return d->transparentFg; }

void ColoredBarsEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void ColoredBarsEffect::on_this_appendedColor(const QString&)
{
    Bar bar;
    // The appended colour is the palette's last, hence the old bar count. The index is kept in the
    // bar because sorting moves bars within the list.
    bar.colorIndex = int(d->bars.size());
    d->bars.append(bar);
    d->colors.invalidate();
}

void ColoredBarsEffect::on_this_gotNewColorList(const QStringList& colors)
{
    d->bars.clear();
    for (int i = 0; i < colors.size(); ++i) {
        Bar bar;
        bar.colorIndex = i;
        d->bars.append(bar);
    }
    d->colors.invalidate();
}

bool ColoredBarsEffect::prepareFrame(qint64 frame)
{
    Group* g = group();
    if (!g)
        return false;
    // The library is read once a frame, not for every node.
    d->colors.refresh(*this, frame);
    if (d->colors.count() == 0)
        return false;
    // The bars move once for a run of calls with one frame number, so points asked for singly or
    // in batches, or after the map was painted for that frame, see the same bars.
    if (double(frame) != d->lastFrame) {
        IPanAndScale* ps = panAndScale();
        d->advance(double(frame), std::ceil(ps->scale(g->width())), std::ceil(ps->scale(g->height())));
    }
    return true;
}

ZqColor ColoredBarsEffect::colourAt(const QPointF& point, const ZqColor& under) const
{
    const FramePalette& colors = d->colors;
    // The narrowest bar lies on top.
    for (int i = int(d->bars.size()) - 1; i >= 0; --i) {
        const Bar& bar = d->bars.at(i);
        // The left edge counts and the right does not: a bar from 100, 200 wide, holds 100 but not
        // 300, and one of no width holds nothing. The bars span the full height, so y is not
        // tested.
        if (bar.rect.x() <= point.x() && point.x() < bar.rect.x() + bar.rect.width())
            return ZqColor::mix(colors.color(bar.colorIndex), d->transparentFg ? under : colors.background());
    }
    return colors.background();
}

ZqColor ColoredBarsEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void ColoredBarsEffect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int*, const ZqColor* under,
                                            int count, ZqColor* out)
{
    // Without the colours under the points, none, as for any effect.
    const ZqColor none;
    fillPointColours(prepareFrame(frame), ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(points[i], under ? under[i] : none); });
}

bool ColoredBarsEffect::coloursReadUnder() { return d->transparentFg; }

void ColoredBarsEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                           QPainter* painter)
{
    if (numColors() == 0 || !group())
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    const QRectF area = map.path().controlPointRect();
    // Every paint advances, so a frame painted again moves the expired bars.
    d->advance(double(frame), area.width(), area.height());

    QPainter& p = map.painter();
    p.fillPath(map.path(), ZqColorPickerUtils::getScreenRepresentationColor(getBackgroundColor()));
    const QPointF shift = offset ? *offset : QPointF();
    // Drawn widest first, so narrower bars end up on top, matching the backward search in
    // colourAt.
    for (const Bar& bar : std::as_const(d->bars)) {
        p.save();
        p.setClipPath(map.path(), Qt::ReplaceClip);
        p.setPen(Qt::NoPen);
        ZqColor color(ZqColorPickerUtils::getScreenRepresentationColor(getColor(bar.colorIndex)));
        if (d->transparentFg)
            color = ZqColor::mix(color, ZqColor(Qt::white));
        // Bar places are counted from 0, so the offset is added only when drawing.
        p.fillRect(bar.rect.translated(shift), ZqColorPickerUtils::getScreenRepresentationColor(color));
        p.restore();
    }
}

QList<EffectPropertyEditWidget::Property> ColoredBarsEffect::propertyList_impl()
{
    return {SweepProperties::transparentFgEntry(*this, d->transparentFg)};
}

QString ColoredBarsEffect::displayNameForProperty(const QString& name)
{
    if (name == QLatin1String("transparentFg"))
        return tr("FG Mixing Ignores BG");
    return ColorListWithBGEffect::displayNameForProperty(name);
}
