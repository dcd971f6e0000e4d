/*
 * Runs streaks of palette colours along a group's nodes, with wrapping, looping and reversal. A
 * frame becomes a progress and a repeat number, by a time model of its own when wrapping without
 * looping; build turns these into two parallel lists, library colours for the nodes and screen
 * colours for the map. Node queries rebuild the lists only when an input has changed, map painting
 * each time it draws. Setters reach the lists through propertiesChanged, which marks them dirty.
 */
#include "effects/streakeffect.h"

#include "effects/mappainter.h"
#include "effects/sweepproperties.h"
#include "effects/pointcolours.h"
#include "groups/group.h"
#include "project/orderednode.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"

#include <algorithm>
#include <climits>
#include <cmath>

using ZqColorPickerLib::ZqColorPickerUtils;

namespace {
constexpr int kMaxStreakValue = 100;

// A real as an int, held at the ends of the int range.
int toInt(double v)
{
    // NaN and values outside the int range are sorted out first, because converting them to int is
    // undefined in C++. The cast itself cuts towards zero, so -2.5 gives -2.
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

ZqColor screenOf(const ZqColor& c) { return ZqColor(ZqColorPickerUtils::getScreenRepresentationColor(c)); }

int activeNodesOf(Group* g) { return g ? g->orderNumberOfActiveNodes() : 0; }
} // namespace

// Holds the settings, the built lists and the inputs of the last build. nodeColors and
// screenColors are indexed by node, the two order lists by position in the group's order; each
// pair is filled in step.
struct StreakEffect::Impl
{
    StreakEffect* owner = nullptr;
    int streakWidth = 10;
    int streakCount = 1;
    bool wrap = false;
    QList<ZqColor> nodeColors;
    QList<ZqColor> screenColors;
    qint64 cachedFrame = -1;
    bool reverse = false;
    bool leadingEdge = true;
    bool trailingEdge = true;
    bool loop = false;
    QList<ZqColor> orderColors;
    QList<ZqColor> orderScreenColors;
    bool transparentFg = true;

    // What the last build was made from besides the frame: a property edit,
    // a new node count or new timing at an unchanged frame must reach the
    // nodes even when the group asks for no picture first.
    bool dirty = true;
    int cachedNodes = -1;
    int cachedActive = -1;
    qint64 cachedStart = 0;
    qint64 cachedEnd = 0;
    int cachedRepeat = 0;

    bool buildNeeded(qint64 frame, Group* g) const;
    // Builds the lists for a frame and remembers what they were built from.
    void build(qint64 frame, Group* g);
    void buildColorList(double p, const ZqColor& bg, int nNodes, int nA, bool reuse, Group* group, double rep);
};

// g is read without a check, so callers test it for null first. Start, end and repeat count take
// part because they move the streaks even while the frame stays the same.
bool StreakEffect::Impl::buildNeeded(qint64 frame, Group* g) const
{
    return dirty || frame != cachedFrame || g->numberOfNodes() != cachedNodes
           || g->orderNumberOfActiveNodes() != cachedActive || owner->startFrame() != cachedStart
           || owner->endFrame() != cachedEnd || owner->effectRepeat() != cachedRepeat;
}

void StreakEffect::Impl::build(qint64 frame, Group* g)
{
    // An input compared in buildNeeded but not stored here would keep differing and force a
    // rebuild on each query.
    cachedFrame = frame;
    cachedNodes = g->numberOfNodes();
    cachedActive = g->orderNumberOfActiveNodes();
    cachedStart = owner->startFrame();
    cachedEnd = owner->endFrame();
    cachedRepeat = owner->effectRepeat();
    dirty = false;
    const ZqColor bg = ZqColorLibrary::Instance()->get(owner->getBackgroundColor());
    buildColorList(owner->streakProgress(frame), bg, cachedNodes, cachedActive,
                   g->rowColumnMode() || g->reuseExistingOrder(), g, owner->repeatNumber(frame));
}

// Sets everything to the background, works out the head position, then writes each streak node by
// node. nNodes sizes the node lists, while nA is the length of the path the streaks travel.
void StreakEffect::Impl::buildColorList(double p, const ZqColor& bg, int nNodes, int nA, bool reuse, Group* group,
                                        double rep)
{
    if (nNodes < 1) {
        nodeColors.clear();
        screenColors.clear();
        return;
    }

    // Reverse runs the same path from its far end: at p = 0 the head stands at the full travel and
    // walks down to 0.
    const double pp = reverse ? 1.0 - p : p;
    const ZqColor bgS = screenOf(bg);
    // The order lists are read only where the group keeps an order of its own.
    orderColors.fill(bg, reuse ? qMax(nA, 0) : 0);
    // The size is held at 0 or above because fill reads -1 as "keep the present size".
    orderScreenColors.fill(bgS, reuse ? qMax(nA, 0) : 0);
    nodeColors.fill(bg, nNodes);
    screenColors.fill(bgS, nNodes);

    const int w = streakWidth;
    const int c = streakCount;
    const int cE = qMax(c, 1);
    // Space between streaks that share the path evenly: 20 active nodes and two streaks of 5 give
    // (20 - 10) / 2 = 5. It turns negative when the streaks need more nodes than there are, and
    // they then overlap.
    const double gap = (double(nA) - double(cE) * w) / cE;
    const int R = owner->effectRepeat();
    const int T = extraTravel(w, c, nA) + nA;

    bool loopMode = false;
    int travel = T;
    if (wrap && loop) {
        // With loop each repeat covers exactly nA positions, so its end meets the start of the
        // next.
        travel = nA;
        loopMode = true;
    } else if (wrap) {
        // Without loop one repeat must let the streaks run out: the last, or in reverse the first.
        // This choice has to agree with the time model, which gives the same repeat its extra
        // frames.
        const bool longRepeat = reverse ? rep == 0 : rep == R - 1;
        travel = longRepeat ? T : nA;
    }

    const double pos = pp * travel;
    // head is one past the foremost covered position: pos 3.25 gives head 4, and the front streak
    // ends at position 3. A forward loop adds w - 1, so it begins with the streak already laid out
    // on the path.
    const int head = toInt(std::ceil(pos)) + (loopMode && !reverse ? w - 1 : 0);
    double frac = std::fmod(pos, 1.0);
    // Reverse measures the fraction downwards: pos 3.25 gives frac 0.75, which grows as the head
    // falls towards 3. On a whole position frac is then 1, not 0, and the fading rules below allow
    // for that.
    if (reverse)
        frac = 1.0 - frac;
    const double inv = 1.0 - frac;

    // With reuse the streaks are drawn by order position and copied to the nodes at the end;
    // otherwise position and node index are the same.
    QList<ZqColor>& first = reuse ? orderColors : nodeColors;
    QList<ZqColor>& second = reuse ? orderScreenColors : screenColors;

    // Keeps the divisions by denom defined for a streak of one node.
    const int denom = w == 1 ? 1 : w - 1;
    const bool leadFlag = inv < 1.0 || (loopMode && head == w);
    const bool trailFlag = inv > 0.0 || (loopMode && head == travel);

    // The palette and its screen colours, read once.
    ZqColorLibrary* lib = ZqColorLibrary::Instance();
    const int n = owner->numColors();
    // At least one entry, so index 0 exists; the callers build nothing from an empty palette.
    QVector<ZqColor> pal(qMax(n, 1)), palS(qMax(n, 1));
    for (int i = 0; i < pal.size(); ++i) {
        pal[i] = lib->get(owner->getColor(i));
        palS[i] = screenOf(pal[i]);
    }

    // Where a position of the streak train lands among the nA positions; -1 drops it.
    auto target = [&](int i) {
        if (i < 0) {
            if (!wrap)
                return -1;
            // Positions before the start show at the far end: with nA = 20, -3 lands on 17. Going
            // forward this is the tail of the previous repeat, which the first repeat lacks; in
            // reverse it belongs to the following repeat, which the last one lacks.
            const bool write = loopMode || (!reverse && rep != 0) || (reverse && rep != R - 1);
            return write && i + nA >= 0 ? i + nA : -1;
        }
        if (i < nA)
            return i;
        if (!wrap)
            return -1;
        if (c >= 2 && !loopMode && head >= nA && rep == R - 1)
            return -1;
        // Positions past the end come back at the start, 22 on 2 for nA = 20, except in the long
        // repeat, where the streaks are to run out. A position more than one whole length away is
        // dropped, not wrapped twice.
        const bool write = loopMode || (!reverse && rep != R - 1) || (reverse && rep != 0);
        return write && i - nA < nA ? i - nA : -1;
    };

    // Streaks are drawn from the lowest positions upwards, so where two overlap the higher one
    // overwrites the other.
    for (int k = 0; k < cE; ++k) {
        // Counts back from head. With head 34, two streaks of 5 and a gap of 5, streak 1 starts at
        // 29 and streak 0 at 34 - 10 - 5 = 19, so only its lowest node is still on a path of 20.
        const int i0 = toInt((double(head) - double(cE - k) * w) - double(cE - k - 1) * gap);
        for (int j = 0; j < w; ++j) {
            const int at = target(i0 + j);
            // Besides dropped positions this catches a node list shorter than nA, as it is sized
            // by the node count.
            if (at < 0 || at >= first.size())
                continue;
            // Place 0 is the streak's leading node in its direction of travel.
            const int cpos = reverse ? j : w - 1 - j;
            ZqColor col, scr;
            // A streak no longer than the palette takes its first w colours unblended.
            if (w <= n) {
                col = pal[cpos];
                scr = palS[cpos];
            } else {
                // The palette stretched over the streak.
                const double fp = double(n - 1) * cpos / denom;
                // For w = 5 and three colours fp runs 0, 0.5, 1, 1.5, 2. At 0.5 the two neighbours
                // share equally; at 2 there is no next colour to read, hence the test on ci.
                const int ci = int(fp);
                col = pal[ci];
                scr = palS[ci];
                if (ci < n - 1) {
                    const double t = 1.0 - (fp - ci);
                    col = ZqColor::blend(pal[ci + 1], col, t);
                    scr = ZqColor::blend(palS[ci + 1], scr, t);
                }
            }

            // The leading node rises from the background and the trailing
            // one sinks into it as the head passes each whole position, so
            // the streak glides instead of jumping.
            auto fadeIn = [&](double x) {
                // x is the share of the streak's own colour, 0 leaving just the background.
                col = ZqColor::blend(bg, col, x);
                scr = ZqColor::blend(bgS, scr, x);
            };
            auto leadingRule = [&]() {
                // Forward at pos 3.25 the leading node has a share of 0.25. At pos 4 frac is 0
                // although the node has fully arrived, so inv, which is 1, steps in. In reverse a
                // whole position is where the node only comes into reach, and inv is 0 there.
                if (!reverse)
                    fadeIn(frac > 0.0 ? frac : inv);
                else
                    fadeIn(trailFlag ? frac : inv);
            };
            auto trailingRule = [&]() {
                // The counterpart of the leading rule: forward at pos 3.25 the trailing node keeps
                // 0.75, and at pos 4 it takes frac, 0, just before the streak moves off it.
                if (!reverse)
                    fadeIn(leadFlag ? inv : frac);
                else
                    fadeIn(inv > 0.0 ? inv : frac);
            };
            // Scales the place to 0..999, so 0 marks the leading node and 999 the trailing one. A
            // one-node streak has only place 0 and is counted as trailing by its width.
            const int e = int((float(cpos) / float(denom)) * 999.0f);
            const bool trailingNode = e > 998 || w == 1;
            if (leadingEdge && !trailingEdge) {
                if (e == 0)
                    leadingRule();
            } else if (!leadingEdge && trailingEdge) {
                if (trailingNode)
                    trailingRule();
            } else if (leadingEdge && trailingEdge) {
                if (trailingNode) {
                    trailingRule();
                    // A single node is both ends at once and is faded twice: forward at pos 3.25
                    // first by 0.75, then by 0.25.
                    if (w == 1)
                        fadeIn(frac);
                } else if (e == 0) {
                    leadingRule();
                }
            }

            if (!transparentFg) {
                col = ZqColor::mix(col, bg);
                scr = ZqColor::mix(scr, bgS);
            }
            first[at] = col;
            second[at] = scr;
        }
    }

    if (!reuse)
        return;
    // Order numbers count from 1, so number 1 reads position 0. Nodes that share a number get the
    // same colour.
    const QList<OrderedNode*>& nodes = group->coveredNodes();
    const int count = qMin(int(nodes.size()), nNodes);
    for (int i = 0; i < count; ++i) {
        // Nodes numbered outside the order keep the background.
        const int m = nodes.at(i)->getOrderNumber();
        if (m < 1 || m > nA)
            continue;
        nodeColors[i] = orderColors.at(m - 1);
        screenColors[i] = orderScreenColors.at(m - 1);
    }
}

// ---------------------------------------------------------------- effect

StreakEffect::StreakEffect(QObject* parent, IPanAndScale* panAndScale)
    : ColorListWithBGEffect(parent, panAndScale, tr("Streak Effect")), d(new Impl)
{
    // build reads timing and palette through owner, so it must be set before the first query.
    d->owner = this;
    // A palette taken from the library under another uid reports only its new list.
    connect(this, &ColorListEffect::gotNewColorList, this, &StreakEffect::handlePropertiesChanged);
    // A setter's propertiesChanged arrives here and causes a rebuild at the next query.
    connect(this, qOverload<>(&Effect::propertiesChanged), this, &StreakEffect::handlePropertiesChanged);
}

StreakEffect::~StreakEffect() = default;

int StreakEffect::getStreakWidth() const { return d->streakWidth; }
int StreakEffect::getStreakCount() const { return d->streakCount; }
bool StreakEffect::getWrap() const { return d->wrap; }
bool StreakEffect::getReverse() const { return d->reverse; }
bool StreakEffect::getLeadingEdge() const { return d->leadingEdge; }
bool StreakEffect::getTrailingEdge() const { return d->trailingEdge; }
bool StreakEffect::getLoop() const { return d->loop; }
bool StreakEffect::getTransparentFg() const { return d->transparentFg; }

namespace {
// Stores a changed value; whether it changed.
template <typename T>
bool store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void notifyIf(StreakEffect& effect, bool changed)
{
    if (!changed)
        return;
    // The new value is already stored, so slots read it. propertiesChanged goes first, so the
    // lists are marked dirty before a repaint is asked for.
    emit effect.propertiesChanged();
    emit effect.needsRepaint();
}
} // namespace

void StreakEffect::setStreakWidth(int width)
{
    // Clamping comes before the comparison: 250 is stored as 100, and setting 250 again sends no
    // signal.
    notifyIf(*this, store(d->streakWidth, qBound(1, width, kMaxStreakValue)));
}

void StreakEffect::setStreakCount(int count)
{
    notifyIf(*this, store(d->streakCount, qBound(1, count, kMaxStreakValue)));
}

void StreakEffect::setWrap(bool on) { notifyIf(*this, store(d->wrap, on)); }
void StreakEffect::setReverse(bool on) { notifyIf(*this, store(d->reverse, on)); }
void StreakEffect::setLeadingEdge(bool on) { notifyIf(*this, store(d->leadingEdge, on)); }
void StreakEffect::setTrailingEdge(bool on) { notifyIf(*this, store(d->trailingEdge, on)); }

void StreakEffect::setLoop(bool loop)
{
    d->loop = loop;
    emit propertiesChanged();
}

void StreakEffect::setTransparentFg(bool transparent)
{
    d->transparentFg = transparent;
    emit propertiesChanged();
}

void StreakEffect::handlePropertiesChanged() { d->dirty = true; }

// ---------------------------------------------------------------- time model

bool StreakEffect::hasUnbalancedRepeats() const { return d->wrap && !d->loop; }

// How far the head travels beyond the active nodes until the rearmost streak has run out: w - 1
// for its own length, plus width and gap for each further streak. With 20 nodes and two streaks of
// 5 that is 4 + 10 = 14. count must be at least 1, as setStreakCount ensures.
int StreakEffect::extraTravel(int width, int count, int activeNodes)
{
    const double w = width;
    const double c = count;
    return toInt((w - 1.0) + (w + (double(activeNodes) - c * w) / c) * (c - 1.0));
}

// Finds the length of a normal repeat so that the long one, which has x more positions to cover,
// runs at the same speed. With 20 active nodes, x = 14, 3 repeats and 370 frames, a normal repeat
// has 370 / 3.7 = 100 frames and the long one 170. A length of 0 tells the caller that there is no
// progress.
void StreakEffect::getRepeatAttributes(qint64 frame, bool unbalanced, int& currentRepeat, qreal& normalRepeatFrames)
{
    const qint64 s = startFrame();
    const int repeats = effectRepeat();
    const int nA = activeNodesOf(group());
    currentRepeat = 0;
    normalRepeatFrames = 0.0;
    // Without active nodes there is nothing to travel along.
    if (nA <= 0)
        return;
    const double span = double(endFrame() - s + 1);
    const double x = unbalanced ? extraTravel(d->streakWidth, d->streakCount, nA) : 0.0;
    normalRepeatFrames = span / (x / nA + repeats);
    if (normalRepeatFrames == 0.0)
        return;
    const double offset = double(frame - s);
    // The last repeat is picked by a threshold, since dividing its longer run by the normal length
    // would count too far: offset 320 in that example would give 3, where 2 is the highest.
    if (offset > (repeats - 1) * normalRepeatFrames - 1.0)
        currentRepeat = repeats - 1;
    else
        currentRepeat = toInt((offset + 1.0) / normalRepeatFrames);
}

void StreakEffect::getRepeatAttributes(qint64 frame, bool unbalanced, int& currentRepeat)
{
    qreal normal = 0.0;
    getRepeatAttributes(frame, unbalanced, currentRepeat, normal);
}

// Progress within the frame's own repeat, counted forward. The result can lie outside 0 to 1, or
// be NaN when a repeat is one frame long; progressWithUnbalancedRepeats settles both.
double StreakEffect::calcProgressWithUnbalancedRepeats(qint64 frame)
{
    int r = 0;
    qreal n = 0.0;
    getRepeatAttributes(frame, true, r, n);
    if (n == 0.0)
        return 0.0;
    const double s = double(startFrame());
    const double segStart = s + r * n;
    // The last repeat runs to the effect's real end, which gives it the extra frames.
    const double segEnd = r == effectRepeat() - 1 ? double(endFrame()) : s + (r + 1) * n - 1.0;
    return (double(frame) - segStart) / (segEnd - segStart);
}

double StreakEffect::progressWithUnbalancedRepeats(qint64 frame)
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    if (e - s <= 0 || activeNodesOf(group()) <= 0)
        return 0.0;
    Q_ASSERT_X((e - s) != 0, "StreakEffect", "(end - start) != 0");
    Q_ASSERT_X(effectRepeat() != 0, "StreakEffect", "effectRepeat() != 0");
    // Backwards, the frame is mirrored within the span, so the long repeat
    // is the first one played.
    const double v = d->reverse ? 1.0 - calcProgressWithUnbalancedRepeats(s + e - frame)
                                : calcProgressWithUnbalancedRepeats(frame);
    // NaN stems from 0 / 0 at the start of a one-frame repeat and counts as progress 0.
    if (std::isnan(v))
        return 0.0;
    return qBound(0.0, v, 1.0);
}

int StreakEffect::repeatNumberWithUnbalancedRepeats(qint64 frame)
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    if (e - s <= 0 || frame - s <= 0 || activeNodesOf(group()) <= 0)
        return 0;
    Q_ASSERT_X((e - s) != 0, "StreakEffect", "(end - start) != 0");
    Q_ASSERT_X(effectRepeat() != 0, "StreakEffect", "effectRepeat() != 0");
    int r = 0;
    if (!d->reverse) {
        getRepeatAttributes(frame, true, r);
        return r;
    }
    // The mirrored frame is counted from the front, then the number is turned round: of 3 repeats
    // the long one, 2, becomes 0, the number buildColorList expects for it in reverse.
    getRepeatAttributes(s + e - frame, true, r);
    return effectRepeat() - 1 - r;
}

// Must choose its model by the same condition as repeatNumber, because build passes both results
// on as one point in time.
double StreakEffect::streakProgress(qint64 frame)
{
    return hasUnbalancedRepeats() ? progressWithUnbalancedRepeats(frame) : Effect::progress(frame);
}

int StreakEffect::repeatNumber(qint64 frame)
{
    return hasUnbalancedRepeats() ? repeatNumberWithUnbalancedRepeats(frame) : Effect::repeatNumber(frame);
}

// ---------------------------------------------------------------- colours

QList<ZqColor> StreakEffect::nodeColors(qint64 frame)
{
    // Without a group or a palette nothing is built, and the lists of the last build are handed
    // out.
    Group* g = group();
    if (g && numColors() > 0 && d->buildNeeded(frame, g))
        d->build(frame, g);
    return d->nodeColors;
}

QList<ZqColor> StreakEffect::screenColors(qint64 frame)
{
    // Called for its side effect, which brings both lists up to date.
    nodeColors(frame);
    return d->screenColors;
}

ZqColor StreakEffect::colorAtPoint_impl(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    ZqColor colour;
    colorsAtPoints_impl(frame, &point, &ordinal, &under, 1, &colour);
    return colour;
}

// A node's colour depends on its ordinal alone, so points and under colours go unused. Black
// stands for an empty palette or an ordinal outside the list, transparent for a missing group.
void StreakEffect::colorsAtPoints_impl(qint64 frame, const QPointF*, const int* ordinals, const ZqColor*, int count,
                                       ZqColor* out)
{
    if (numColors() == 0) {
        std::fill(out, out + count, ZqColor(Qt::black));
        return;
    }
    Group* g = group();
    if (!g) {
        std::fill(out, out + count, ZqColor(Qt::transparent));
        return;
    }
    if (d->buildNeeded(frame, g))
        d->build(frame, g);
    const QList<ZqColor>& colours = d->nodeColors;
    for (int i = 0; i < count; ++i) {
        const int index = ordinals[i];
        out[i] = index < 0 || index >= colours.size() ? ZqColor(Qt::black) : colours.at(index);
    }
}

void StreakEffect::paintMapImage_impl(qint64 frame, const QPainterPath& outline, QRegion*, QPointF* offset,
                                      QPainter* painter)
{
    Group* g = group();
    if (numColors() == 0 || !g)
        return;
    MapPainter map(mapImage(), outline, offset, painter);
    if (!map.isValid())
        return;
    // Builds without asking buildNeeded; node queries for the same frame and inputs then find the
    // lists ready.
    d->build(frame, g);
    g->paintFromColorList(map.painter(), d->screenColors, map.path());
}

void StreakEffect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    ColorListWithBGEffect::paintEditDecoration_impl(painter, rect);
    paintEditDecorationCenterPoint(painter, rect);
}

// ---------------------------------------------------------------- properties

QList<EffectPropertyEditWidget::Property> StreakEffect::propertyList_impl()
{
    using SweepProperties::toggleEntry;
    auto whole = [](const char* name, const char* icon, const QString& label, int value) {
        EffectPropertyEditWidget::Property p;
        p.name = QLatin1String(name);
        p.kind = 4;
        p.icon = QLatin1String(icon);
        p.label = label;
        p.value = value;
        return p;
    };
    // The edge switches and loop have no entry here, though the name and tool tip functions below
    // answer for them.
    return {whole("streakWidth", ":/effectIcons/adjustStreakWidthIcon.svg", tr("Streak Width"), d->streakWidth),
            whole("streakCount", ":/effectIcons/changeStreakCountIcon.svg", tr("Streak Count"), d->streakCount),
            toggleEntry("wrap", ":/effectIcons/repeatIcon.svg", ":/effectIcons/noRepeatIcon.svg", tr("Wrap Around"),
                        d->wrap),
            toggleEntry("reverse", ":/effectIcons/reverseEffectOn.svg", ":/effectIcons/reverseEffectOff.svg",
                        tr("Reverse Direction"), d->reverse),
            SweepProperties::transparentFgEntry(*this, d->transparentFg)};
}

QString StreakEffect::displayNameForProperty(const QString& name)
{
    // QT_TR_NOOP only marks the literals for the translation tools; tr looks them up at each call,
    // so the static table can stay untranslated.
    static const char* const kNames[][2] = {
        {"streakWidth", QT_TR_NOOP("Streak Width")}, {"streakCount", QT_TR_NOOP("Streak Count")},
        {"wrap", QT_TR_NOOP("Wrap")},                {"reverse", QT_TR_NOOP("Reverse")},
        {"leadingEdge", QT_TR_NOOP("Leading Edge")}, {"trailingEdge", QT_TR_NOOP("Trailing Edge")},
        {"loop", QT_TR_NOOP("Loop")},                {"transparentFg", QT_TR_NOOP("FG Mixing Ignores BG")}};
    for (const auto& row : kNames) {
        if (name == QLatin1String(row[0]))
            return tr(row[1]);
    }
    return ColorListWithBGEffect::displayNameForProperty(name);
}

QString StreakEffect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("streakWidth"))
        return tr("The number of nodes each streak covers.");
    if (name == QLatin1String("streakCount"))
        return tr("The number of streaks displayed on the fixtures simultaneously.");
    if (name == QLatin1String("wrap"))
        return tr("Use Wrap when Repeat is set to 2 or greater.  If Wrap is true, \neach streak begins to reappear "
                  "at the beginning of the sequence of \nnodes as it exits the end of the sequence.");
    if (name == QLatin1String("reverse"))
        return tr("If true, the streaks move in the opposite direction.");
    if (name == QLatin1String("leadingEdge"))
        return tr("If true, the background color fades into the first streak color as it\nmoves through the node "
                  "pattern. If false, the first streak color does not fade into the\nbackground color.");
    if (name == QLatin1String("trailingEdge"))
        return tr("If true, the the last streak color fades into the background color as it\nmoves through the "
                  "node pattern. If false, the last streak color does not fade into the\nbackground color.");
    if (name == QLatin1String("loop"))
        return tr("Applies the Wrap behavior to the entire effect.  To use Loop,\nWrap must be true.");
    // transparentFg is not among the names above, so its tool tip comes from the base class.
    return Effect::toolTipForProperty(name);
}

Effect::EditWidgetFactoryEnum StreakEffect::widgetFactoryForProperty(const QString& name)
{
    if (name == QLatin1String("streakWidth") || name == QLatin1String("streakCount"))
        return EditPositiveInteger;
    return ColorListWithBGEffect::widgetFactoryForProperty(name);
}

QVariant StreakEffect::maxValueForProperty(const QString& name)
{
    // The same limit the setters clamp to, so the editor offers no value that would be cut down.
    if (name == QLatin1String("streakWidth") || name == QLatin1String("streakCount"))
        return kMaxStreakValue;
    return Effect::maxValueForProperty(name);
}
