/*
 * Colours a group's nodes with a palette that travels along the node order over a background.
 * updateColorList lays the sweep out as two parallel lists, one of ZqColor values and one of
 * screen colours, each holding background, fade and palette bands in that order. Node colours read
 * the first list through lookAt and colourAt; map pictures read the second in paintMapImage_impl.
 * Both turn a node's place and the progress into a position for entryAt. A property change only
 * marks the lists dirty, so both paths call updateColorList before they read.
 */
#include "effects/sweepnodeeffect.h"

#include "effects/mappainter.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "project/orderednode.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>

#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
// A blend weight held within 0..1; a fade of no width is passed at once.
double weight(double v)
{
    if (std::isnan(v))
        return 1.0;
    // A positive distance over a width of 0 is infinite and comes out as 1 here; only 0 / 0 needs
    // the test above.
    return qBound(0.0, v, 1.0);
}

QColor screen(const ZqColor& c) { return ZqColorPickerUtils::getScreenRepresentationColor(c); }

// The screen colour of a blend, blended between what the screen shows of each end.
QColor screenBlend(const QColor& from, const QColor& to, double t)
{
    return screen(ZqColor::blend(ZqColor(from), ZqColor(to), t));
}
} // namespace

SweepNodeEffect::SweepNodeEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Sweep Node Effect"))
{
    // The setters end in propertiesChanged, and these connections carry that to the dirty flag.
    // Without them updateColorList would keep the old entries as long as the length still fits.
    connect(this, &ColorListEffect::gotNewColorList, this, &SweepNodeEffect::handlePropertiesChanged);
    connect(this, &ColorListEffect::appendedColor, this, &SweepNodeEffect::handlePropertiesChanged);
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &SweepNodeEffect::handlePropertiesChanged);
}

SweepNodeEffect::~SweepNodeEffect() = default;

void SweepNodeEffect::setBGFadePercentage(int percent)
{
    // 130 is kept as 100. The member stays in percent and is divided by 100 where it is used, so
    // 50 makes a fade half as long as the number of active nodes.
    m_bgFadePercentage = SweepProperties::clampPercentage(percent);
    emit propertiesChanged();
}

void SweepNodeEffect::setFadePercentage(int percent)
{
    // A share of one palette band, not of the whole sweep: with bands 10 entries wide, 40 gives a
    // fade of 4 entries across each boundary.
    m_fadePercentage = SweepProperties::clampPercentage(percent);
    emit propertiesChanged();
}

void SweepNodeEffect::setReverseEffect(bool reverse)
{
    // Takes effect where colourAt and paintMapImage_impl work out a position; the contents of the
    // lists do not depend on it.
    m_reverseEffect = reverse;
    emit propertiesChanged();
}

void SweepNodeEffect::setReverseColors(bool reverse)
{
    m_reverseColors = reverse;
    emit propertiesChanged();
}

void SweepNodeEffect::setTransparentFg(bool transparent)
{
    m_transparentFg = transparent;
    emit propertiesChanged();
}

// The rebuild waits for the next updateColorList, so several changes between two frames cost one
// build.
void SweepNodeEffect::handlePropertiesChanged() { m_colorListDirty = true; }

void SweepNodeEffect::updateColorList(double bgFade, double activeNodes)
{
    const double nA = activeNodes;
    const double total = (2.0 + bgFade) * nA;
    // One node more or less moves total by at least 2, so the length alone reveals it. A new fade
    // may not: with 10 nodes, fades of 0.45 and 0.5 both need 25 entries, and only the dirty flag
    // tells them apart.
    if (!m_colorListDirty && std::ceil(total) == double(m_sweepColors.size()))
        return;
    m_colorListDirty = false;
    m_colorCount = numColors();
    // Written as a negation so that a NaN total also ends here. The emptied lists tell the callers
    // that there is nothing to read.
    if (!(total > 0.0)) {
        m_sweepColors.clear();
        m_sweepScreenColors.clear();
        return;
    }

    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const ZqColor bg = lib->get(getBackgroundColor());
    const QColor bgScreen = screen(bg);
    // The palette in sweep order, over the background unless it ignores it.
    const int n = m_colorCount;
    // At least one element even for an empty palette, because the background fade reads fg[0]
    // whatever n is.
    QVector<ZqColor> fg(qMax(n, 1));
    QVector<QColor> fgScreen(fg.size());
    for (int i = 0; i < fg.size(); ++i) {
        ZqColor c = lib->get(getColor(m_reverseColors ? n - 1 - i : i));
        if (!m_transparentFg)
            c = ZqColor::mix(c, bg);
        fg[i] = c;
        fgScreen[i] = screen(c);
    }

    const int count = int(std::ceil(total));
    // Background throughout first; the fade and the bands are written over it.
    m_sweepColors.fill(bg, count);
    m_sweepScreenColors.fill(bgScreen, count);
    const double paletteStart = (1.0 + bgFade) * nA;
    const double band = n > 0 ? nA / n : nA;
    // The fade is centred on the boundary between two bands, half on each side. With 20 nodes, 2
    // colours and 40 percent, a band is 10 wide, the fade 4 and half 2, so the first colour is
    // plain from 2 to 8 and the second from 12 to 18.
    const double fadeWidth = (m_fadePercentage / 100.0) * band;
    const double half = fadeWidth / 2.0;
    for (int i = int(std::ceil(nA)); i < count; ++i) {
        const double x = i;
        if (x < paletteStart) {
            // The width cannot be 0 here, since x lies between nA and paletteStart. With 10 nodes
            // and a fade of 0.5, entries 10 to 14 get weights 0, 0.2, 0.4, 0.6 and 0.8, and the
            // palette starts at 15.
            const double t = weight((x - nA) / (bgFade * nA));
            m_sweepColors[i] = ZqColor::blend(bg, fg[0], t);
            m_sweepScreenColors[i] = screenBlend(bgScreen, fgScreen[0], t);
            continue;
        }
        const double rel = x - paletteStart;
        // Equals rel * n / nA cut to a whole number; the bound keeps rounding near the end from
        // naming a band past the last.
        const int k = n > 0 ? qBound(0, int((rel / nA) / (1.0 / n)), n - 1) : 0;
        const double bandStart = k * band;
        const double plainStart = bandStart + half;
        const double plainEnd = (k + 1) * band - half;
        if (rel >= plainStart && rel <= plainEnd) {
            m_sweepColors[i] = fg[k];
            m_sweepScreenColors[i] = fgScreen[k];
        } else if (rel > plainEnd) {
            // The first half of the fade into the next band, weights 0 to 0.5. The last band has
            // no successor and blends with itself, so it stays plain to its end.
            const int next = k + 1 < n ? k + 1 : k;
            const double t = weight((rel - plainEnd) / fadeWidth);
            m_sweepColors[i] = ZqColor::blend(fg[k], fg[next], t);
            m_sweepScreenColors[i] = screenBlend(fgScreen[k], fgScreen[next], t);
        } else if (rel >= bandStart) {
            const int previous = k > 0 ? k - 1 : k;
            // The second half of the same fade, measured from where it began in the previous band.
            // In the example above, rel = 10 gives (10 - 8) / 4 = 0.5, which continues the weight
            // reached on the other side without a jump.
            const double t = weight((rel - (bandStart - half)) / fadeWidth);
            m_sweepColors[i] = ZqColor::blend(fg[previous], fg[k], t);
            m_sweepScreenColors[i] = screenBlend(fgScreen[previous], fgScreen[k], t);
        } else {
            // Only rounding at a band boundary lands here.
            m_sweepColors[i] = m_sweepColors.at(i - 1);
            m_sweepScreenColors[i] = m_sweepScreenColors.at(i - 1);
        }
    }
}

int SweepNodeEffect::orderPlace(Group& group, bool byOrder, int index)
{
    if (!byOrder)
        return index;
    const QList<OrderedNode*>& nodes = group.coveredNodes();
    // An index outside the covered nodes is handed back as it is; entryAt then holds the resulting
    // position within the list.
    if (index < 0 || index >= nodes.size())
        return index;
    return nodes.at(index)->getOrderNumber() - 1;
}

int SweepNodeEffect::entryAt(double position) const
{
    // A node numbered outside the order reads the nearest end of the list.
    const int last = m_sweepColors.size() - 1;
    // The negated test also sends a NaN position to the first entry. The list must not be empty,
    // as last would be -1; both callers check that first.
    if (!(position >= 0.0))
        return 0;
    if (position >= double(last))
        return last;
    return int(position);
}

bool SweepNodeEffect::lookAt(qint64 frame, Look& look)
{
    Group* g = group();
    if (!g)
        return false;
    const double f = m_bgFadePercentage / 100.0;
    const double nA = g->orderNumberOfActiveNodes();
    // The palette size comes with the list: every palette change marks it for rebuilding.
    updateColorList(f, nA);
    // The emptiness test is what allows colourAt to index the list. look is left unfilled on this
    // path and must not be used after false.
    if (m_colorCount == 0 || m_sweepColors.isEmpty())
        return false;
    look.group = g;
    look.byOrder = g->rowColumnMode() || g->reuseExistingOrder();
    look.nA = nA;
    look.p = m_progress.of(*this, frame);
    // The full travel takes even the last node in sweep order past the background and the fade:
    // (nA + 1) * (f + 1) exceeds the palette's start, (f + 1) * nA, by f + 1 entries.
    look.s = (nA + 1.0) * (f + 1.0) * look.p;
    return true;
}

ZqColor SweepNodeEffect::colourAt(const Look& look, int index) const
{
    const int o = orderPlace(*look.group, look.byOrder, index);
    // The node that leads starts on the last background entry. With 10 nodes, no fade and progress
    // 0.5, s is 5.5: place 0 reads 14.5, entry 14 in the palette, while place 9 reads 5.5, still
    // background. Reversed, place 9 leads.
    double x = m_reverseEffect ? o + look.s : (look.nA - 1.0) - o + look.s;
    // The last twentieth of a repeat rounds up, so the sweep ends on its last entries.
    if (look.p >= 0.95)
        x = std::ceil(x);
    return m_sweepColors.at(entryAt(x));
}

ZqColor SweepNodeEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    // A batch of one, so that single and batched reads cannot drift apart.
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

void SweepNodeEffect::colorsAtPoints_impl(qint64 frame, const QPointF*, const int* ordinals, const ZqColor*,
                                          int count, ZqColor* out)
{
    Look look;
    // look is captured by reference and filled while the arguments are evaluated, before the
    // lambda can run.
    fillPointColours(lookAt(frame, look), ZqColor(Qt::black), count, out,
                     [&](int i) { return colourAt(look, ordinals[i]); });
}

void SweepNodeEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                         QPainter* painter)
{
    Group* g = group();
    if (!g || numColors() == 0)
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    QPainter* p = &map.painter();
    // Saved only after the early returns, so each save meets the restore at the end.
    p->save();
    const double f = m_bgFadePercentage / 100.0;
    const double nA = g->orderNumberOfActiveNodes();
    updateColorList(f, nA);
    // The picture moves by whole entries.
    const double h = std::trunc((nA + 1.0) * (f + 1.0) * progress(frame));
    const bool byOrder = g->rowColumnMode() || g->reuseExistingOrder();
    QList<ZqColor> colors;
    if (!m_sweepScreenColors.isEmpty()) {
        const int count = g->coveredNodes().size();
        colors.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int o = orderPlace(*g, byOrder, i);
            // The same position as in colourAt, but h is already whole and is not rounded up near
            // the end of a repeat.
            const double x = m_reverseEffect ? o + h : (nA - 1.0 + h) - o;
            // One colour for each covered node, in the order of coveredNodes().
            colors.append(ZqColor(m_sweepScreenColors.at(entryAt(x))));
        }
    }
    g->paintFromColorList(*p, colors, map.path());
    p->restore();
}

void SweepNodeEffect::paintTimeline_impl(QPainter& painter, PainterInfo& info)
{
    paintSwatchBlock(painter, info, m_reverseColors);
}

void SweepNodeEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

QList<EffectPropertyEditWidget::Property> SweepNodeEffect::propertyList_impl()
{
    using SweepProperties::toggleEntry;
    QList<EffectPropertyEditWidget::Property> list =
        SweepProperties::percentageEntries(*this, 11, m_bgFadePercentage, m_fadePercentage);
    // The names are those of the Q_PROPERTY declarations and of the comparisons in
    // displayNameForProperty; rename them together.
    list << toggleEntry("reverseEffect", ":/effectIcons/reverseEffectOn.svg", ":/effectIcons/reverseEffectOff.svg",
                        tr("Reverse Effect"), m_reverseEffect)
         << toggleEntry("reverseColors", ":/effectIcons/reverseColorsOn.svg", ":/effectIcons/reverseColorsOff.svg",
                        tr("Reverse Colors"), m_reverseColors)
         << SweepProperties::transparentFgEntry(*this, m_transparentFg);
    return list;
}

QString SweepNodeEffect::displayNameForProperty(const QString& name)
{
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::displayName(*this, name);
    if (name == QLatin1String("reverseEffect"))
        return tr("Reverse Direction");
    if (name == QLatin1String("reverseColors"))
        return tr("Reverse Colors");
    if (name == QLatin1String("transparentFg"))
        return tr("FG Mixing Ignores BG");
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString SweepNodeEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("reverseEffect"))
        return tr("If true, the foreground colors sweep in the opposite direction.");
    if (name == QLatin1String("reverseColors"))
        return tr("If true, the foreground colors sweep through the node pattern in the opposite order.");
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum SweepNodeEffect::widgetFactoryForProperty(const QString& name)
{
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::kPercentageEditor;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}

QVariant SweepNodeEffect::maxValueForProperty(const QString& name)
{
    // The same limit that clampPercentage applies in the setters.
    if (SweepProperties::isFadePercentage(name))
        return SweepProperties::kMaxPercentage;
    return Effect::maxValueForProperty(name);
}
