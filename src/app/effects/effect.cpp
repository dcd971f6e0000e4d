/*
 * Holds one timeline effect and turns it into colours. The public colour calls check the group and
 * the frame, ask an _impl method for the raw colour and then blend in the fade at either end.
 * Timing is read through getters that add the deltas of a running drag, resize or fade gesture to
 * the stored values, so a live edit shows in colours and painting before it is committed. The edit
 * widget on the map runs through a small set of states driven by mouse moves and two timers, and
 * its edits end as one undo macro. Loading passes attributes through the setters and child
 * elements through Qt properties.
 */
#include "effects/effect.h"

#include "colorlib/paletteeditor.h"
#include "project/xmltree.h"
#include "colorlib/palettelibrary.h"
#include "undo/seteffectpropertycommand.h"
#include "groups/group.h"
#include "project/orderednode.h"
#include "script/scriptinterpreter.h"
#include "selection/selectionmanager.h"
#include "map/ipanandscale.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"
#include "undo/uidgenerator.h"
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolorpicker/zqcolorpickerutils.h"
#include "zqcommon/clock.h"
#include "zqcommon/domtext.h"
#include "zqcommon/enumcheck.h"

#include <QDebug>
#include <QJSEngine>
#include <QJSValue>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
// The opening widget grows by one step per tick; hiding is done on the first tick.
constexpr int kAnimateIntervalMs = 20;
// How long the pointer may stay off the hotspot before the widget closes; coming back sooner
// cancels it.
constexpr int kHideDelayMs = 500;
// The limit an effect starts with, and the one a cross fade gets when it turns into a colour wash.
constexpr int kMaxColors = 65535;

// A real frame count as an int, held at the ends of the int range so that a
// frame far past the end cannot overflow the conversion.
int frameCountToInt(double v)
{
    // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
    if (std::isnan(v))
        return 0;
    // Both int bounds are exact as doubles, so whatever passes these two tests truncates to a
    // value an int can hold.
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= double(INT_MIN))
        return INT_MIN;
    return int(v);
}

// Reads a base 10 integer. A missing attribute takes the fallback text, but unreadable text gives
// 0, not the fallback.
qint64 attributeFrames(const XmlElement& element, const QString& name, const QString& fallback)
{
    bool ok = false;
    const qint64 v = element.attribute(name, fallback).toLongLong(&ok, 10);
    return ok ? v : 0;
}

// For fades and values read from a file, where a negative count has no meaning: -5 becomes 0.
qint64 boundFrames(qint64 frames)
{
    return qBound<qint64>(0, frames, Effect::kMaxFrames);
}

// A start or duration an edit asks for: a negative one is kept for the
// show's placement rules, which refuse it with their own message.
qint64 boundEditedFrames(qint64 frames)
{
    return qBound<qint64>(-Effect::kMaxFrames, frames, Effect::kMaxFrames);
}

// Stores value when it differs; whether it did.
template <typename T>
bool assignChanged(T& field, const T& value)
{
    // The result lets a setter stay silent when nothing changed, so setting the same value again
    // causes no signals and no repaint.
    if (field == value)
        return false;
    field = value;
    return true;
}

// On for any non-zero integer. A missing attribute is off, and so is text that is no number, such
// as "true".
bool attributeFlag(const XmlElement& element, const QString& name)
{
    bool ok = false;
    const int v = element.attribute(name, QStringLiteral("0")).toInt(&ok, 10);
    return ok && v != 0;
}
// A fade colour given by value resolves to the same colour for good, so its
// premultiplied form is kept instead of being resolved for every node.
struct FadeColor
{
    // What the colour below was resolved from; a different reference makes the entry stale.
    QString reference;
    ZqColor premultiplied;
    // False before the first lookup and after each lookup by uid, which forces the next one to
    // resolve again.
    bool valid = false;
};

// The result lives in the cache entry, and a later call with the same entry may overwrite it, so
// use it before asking again.
const ZqColor& premultipliedFade(const QString& reference, FadeColor& cache)
{
    // A closing brace marks the reference as a uid. An empty reference does not count as a value
    // either and is resolved on each call.
    const bool byValue = !reference.isEmpty() && !reference.contains(QLatin1Char('}'));
    if (!byValue || !cache.valid || cache.reference != reference) {
        cache.premultiplied = ZqColor::premultiply(ZqColorLibrary::Instance()->get(reference));
        cache.reference = reference;
        // A uid names a library colour that may change: resolve it again next time.
        cache.valid = byValue;
    }
    return cache.premultiplied;
}
} // namespace

// The start, duration and fades hold committed values. The gesture fields further down are added
// on reading, so clearing a gesture's flag brings the committed timing back.
struct Effect::Impl
{
    IPanAndScale* panAndScale = nullptr;
    QString uid;
    QString showUid;
    // Becomes null by itself when the show is destroyed; the frame rate then falls back to a
    // default and canvas requests do nothing.
    QPointer<Show> show;
    QString typeName;
    qint64 start = 0;
    qint64 duration = 30;
    int repeat = 1;
    qint64 fadeIn = 0;
    QString fadeInColor = QStringLiteral("#000000");
    qint64 fadeOut = 0;
    QString fadeOutColor = QStringLiteral("#000000");
    bool active = false;
    bool editable = false;
    bool idle = false;
    bool deleted = false;
    int maxColors = kMaxColors;
    int minColors = 1;
    // The group and the row number are both read through this pointer. Without it the effect has
    // no group and its colours are black.
    QPointer<ShowGroup> row;
    bool isModifier = false;
    bool hasRepeat = true;
    // True numbers the nodes by their place in the list even where the group keeps an order of its
    // own.
    bool ordinalFromListIndex = true;
    QRectF renderBounds;
    // Reused from paint to paint and allocated again when the outline's size changes.
    QImage mapImage;
    qint64 clockStartMs = -1; // -1: the preview clock was never started
    int editWidgetState = Effect::Open;
    QTimer* animateEditWidgetTimer = nullptr;
    QTimer* hideEditWidgetTimer = nullptr;
    // Values noted when an edit gesture starts, by property name, so that the end of the gesture
    // can put them back before it builds the undo step.
    QMap<QString, QVariant> oldProperties;

    // Filled from const methods through the d pointer. Each end has its own entry, so going from
    // one fade to the other does not throw a colour away.
    FadeColor fadeInCache;
    FadeColor fadeOutCache;

    // Live timeline edit.
    bool dragging = false;
    // Offset in frames from the stored start, shared by dragging and pushing.
    qint64 dragFrameDelta = 0;
    int dragRowDelta = 0;
    bool pushing = false;
    bool validDragLocation = true;
    bool marqueeing = false;
    bool marqueeSelected = false;
    bool mayResize = false;
    bool rightResizing = false;
    // Positive lengthens the effect; the start stays where it is.
    qint64 rightResizeDelta = 0;
    bool leftResizing = false;
    // Positive moves the start later and shortens the duration by as much, so the end stays: start
    // 10 and duration 30 with a delta of 5 read as 15 and 25, and both end at frame 39.
    qint64 leftResizeDelta = 0;
    bool mayChangeFade = false;
    bool changingFadeIn = false;
    bool changingFadeOut = false;
    // One delta serves both fades; the changing flags decide which of them it counts for.
    qint64 fadeDelta = 0;
};

Effect::Effect(QObject* parent, IPanAndScale* panAndScale) : QObject(parent), d(new Impl)
{
    // A new effect gets a uid of its own; loadElement replaces it with the one in the file.
    d->uid = UidGenerator::Instance()->createUid();
    d->showUid = tr("Not set");
    d->typeName = tr("Generic Effect (ERROR - not set)");
    Q_ASSERT_X(panAndScale != nullptr, "Effect", "panAndScale != NULL");
    d->panAndScale = panAndScale;
    // Both timers are children of this object, so Qt deletes them with it.
    d->animateEditWidgetTimer = new QTimer(this);
    d->hideEditWidgetTimer = new QTimer(this);
    // Leaving the hotspot hides once, while the animation timer repeats until a change of state
    // stops it.
    d->hideEditWidgetTimer->setSingleShot(true);
    connect(d->animateEditWidgetTimer, &QTimer::timeout, this, &Effect::doAnimateEditWidget);
    connect(d->hideEditWidgetTimer, &QTimer::timeout, this, &Effect::doHideEditWidget);
    // setDeleted drops this connection and makes it again, so a deleted effect does not react to
    // palette changes.
    connect(PaletteLibrary::Instance(), &PaletteLibrary::paletteChanged, this, &Effect::handlePaletteChanged);
}

Effect::~Effect() = default;

// ---------------------------------------------------------------- identity

QString Effect::uid() const { return d->uid; }
void Effect::setUid(const QString& uid) { d->uid = uid; }
QString Effect::showUid() const { return d->showUid; }
Show* Effect::show() const { return d->show; }
QString Effect::effectTypeName() const { return d->typeName; }
void Effect::setEffectTypeName(const QString& name) { d->typeName = name; }
IPanAndScale* Effect::panAndScale() const { return d->panAndScale; }

// The show is looked up only here. One that is added under this uid later goes unnoticed until the
// uid is set again.
void Effect::setShowUid(const QString& uid)
{
    d->show = ShowModel::Instance()->getShowByUid(uid);
    d->showUid = uid;
}

// ---------------------------------------------------------------- timing

qint64 Effect::startFrame() const
{
    // The start as shown. A drag, a push or a left resize shifts it, and the end, progress and
    // fades that are computed from it follow.
    qint64 s = d->start;
    if (d->dragging || d->pushing)
        s += d->dragFrameDelta;
    if (d->leftResizing)
        s += d->leftResizeDelta;
    return s;
}

// The duration as shown. Right resizing is tested first, and a left resize takes away what
// startFrame() adds to the start.
qint64 Effect::duration() const
{
    if (d->rightResizing)
        return d->duration + d->rightResizeDelta;
    if (d->leftResizing)
        return d->duration - d->leftResizeDelta;
    return d->duration;
}

// The stored duration, without a resize in progress.
qint64 Effect::currentDuration() const { return d->duration; }

// The last frame is inclusive: start 10 and duration 30 end at 39. A duration of zero or less ends
// at the start, not before it.
qint64 Effect::endFrame() const
{
    const qint64 s = startFrame();
    return qMax(s, s + duration() - 1);
}

// One past the last frame. Unlike endFrame() it is not held at the start, so a negative duration
// gives a frame before it.
qint64 Effect::durationEnd() const { return startFrame() + duration(); }

// With a canvas of 100 frames an end at 99 fits, and an end at 100 asks for more.
void Effect::requestCanvasIfNeeded()
{
    if (!d->show)
        return;
    const qint64 e = endFrame();
    if (e >= d->show->canvasLengthInFrames())
        d->show->requestMoreCanvasLength(e);
}

void Effect::notifyChanged()
{
    emit propertiesChanged();
    emit needsRepaint();
}

// Reads a frame count and brings it into 0 to kMaxFrames. A missing attribute gives the fallback
// and text that is no number gives 0, both without a note. A number out of range is clamped and
// its name added to the list, so the caller can report all of them together.
qint64 Effect::framesFromElement(const XmlElement& element, const QString& name, qint64 fallback,
                                 QStringList& clamped)
{
    const QString text = element.attribute(name).trimmed();
    if (!element.hasAttribute(name))
        return boundFrames(fallback);
    bool ok = false;
    qint64 frames = text.toLongLong(&ok, 10);
    if (!ok) {
        // Digits beyond 64 bits are still a number, far outside the range;
        // anything else reads as 0, as it always has.
        static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
        if (!integer.match(text).hasMatch())
            return 0;
        // Any value just outside the bound will do: the test below clamps it and notes the name.
        frames = text.startsWith(QLatin1Char('-')) ? -1 : kMaxFrames + 1;
    }
    if (frames < 0 || frames > kMaxFrames) {
        clamped.append(name);
        return boundFrames(frames);
    }
    return frames;
}

// Writes one log line for all clamped attributes of an element, and none when the list is empty.
void Effect::warnClampedFrames(const QStringList& clamped) const
{
    if (clamped.isEmpty())
        return;
    qWarning().noquote() << tr("Effect %1 (%2): %3 outside 0 to %4 frames, clamped into that range.")
                                .arg(uid(), effectTypeName(), clamped.join(QStringLiteral(", ")))
                                .arg(kMaxFrames);
}

// The canvas is asked for before the signals go out, so listeners that redraw find the request
// already made.
void Effect::setStartFrame(qint64 frame)
{
    frame = boundEditedFrames(frame);
    if (!assignChanged(d->start, frame))
        return;
    requestCanvasIfNeeded();
    notifyChanged();
}

// The end depends on the duration as well as on the start, so this setter may need a longer canvas
// too.
void Effect::setDuration(qint64 frames)
{
    frames = boundEditedFrames(frames);
    if (!assignChanged(d->duration, frames))
        return;
    requestCanvasIfNeeded();
    notifyChanged();
}

// Takes the exclusive end, as durationEnd() returns it: with the start at 10, an end of 40 sets a
// duration of 30.
void Effect::setDurationEnd(quint64 frame)
{
    // Bounded while still unsigned, since a huge value could turn negative in the cast. Twice
    // kMaxFrames leaves room for the latest start plus the longest duration.
    setDuration(qint64(std::min<quint64>(frame, quint64(kMaxFrames) * 2)) - startFrame());
}

int Effect::effectRepeat() const { return d->repeat; }

void Effect::setEffectRepeat(int repeat)
{
    // The span is cut into this many segments; a count below one from a file,
    // a script or an edit would divide by zero.
    if (repeat < 1)
        ScriptInterpreter::refuseValue(tr("An effect repeats at least once, not %1 times.").arg(repeat));
    // Where refuseValue returns, the count is still held: 0 and -3 both become 1. Unlike the
    // setters around it, this one notifies even when the count stays the same.
    d->repeat = qMax(1, repeat);
    notifyChanged();
}

// The live delta counts with opposite signs, as a handle moved to the right lengthens the first
// fade and shortens the second: with +5, a fade in of 10 reads 15 and a fade out of 10 reads 5.
qint64 Effect::fadeIn() const { return d->fadeIn + (d->changingFadeIn ? d->fadeDelta : 0); }
qint64 Effect::fadeOut() const { return d->fadeOut - (d->changingFadeOut ? d->fadeDelta : 0); }
QString Effect::fadeInColor() const { return d->fadeInColor; }
QString Effect::fadeOutColor() const { return d->fadeOutColor; }

// A negative fade becomes 0 at once; only the start and duration keep a negative edit for the
// placement rules.
void Effect::setFadeIn(qint64 frames)
{
    if (assignChanged(d->fadeIn, boundFrames(frames)))
        notifyChanged();
}

void Effect::setFadeOut(qint64 frames)
{
    if (assignChanged(d->fadeOut, boundFrames(frames)))
        notifyChanged();
}

// The colour is stored as given, by value or by uid, and resolved when it is drawn. The fade cache
// notices the new reference at its next lookup, so nothing has to be cleared here.
void Effect::setFadeInColor(const QString& color)
{
    if (assignChanged(d->fadeInColor, color))
        notifyChanged();
}

void Effect::setFadeOutColor(const QString& color)
{
    if (assignChanged(d->fadeOutColor, color))
        notifyChanged();
}

int Effect::row() const
{
    // Without a row this gives 0, which is below the lowest row number the property allows. A drag
    // or push then shifts the number as it shifts the start.
    int r = d->row ? d->row->row() : 0;
    if (d->dragging || d->pushing)
        r += d->dragRowDelta;
    return r;
}

void Effect::setRow(int row)
{
    // Compared with the stored row and not with row(), which would include the shift of a running
    // drag.
    if (!d->row || row == d->row->row())
        return;
    if (!d->row->moveEffect(this, row)) {
        // The row logged it; a script that asked hears it as its error.
        ScriptInterpreter::throwScriptError(QJSValue::RangeError, tr("The show has no row %1.").arg(row));
        return;
    }
    notifyChanged();
}

Group* Effect::group() const { return d->row ? d->row->group() : nullptr; }

// Only notes the row; unlike setRow it moves nothing and emits nothing.
void Effect::setShowGroup(ShowGroup* row) { d->row = row; }
ShowGroup* Effect::showGroup() const { return d->row; }

// ---------------------------------------------------------------- flags

bool Effect::active() const { return d->marqueeing ? d->marqueeSelected : d->active; }
// During a marquee an effect is neither editable nor idle, and active() tells whether the marquee
// has selected it. The stored flags show again once the marquee ends.
bool Effect::editable() const { return d->marqueeing ? false : d->editable; }
bool Effect::idle() const { return d->marqueeing ? false : d->idle; }
bool Effect::deleted() const { return d->deleted; }

// Compares with the stored flag and not with active(), which answers for the marquee while one is
// running.
void Effect::setActive(bool active)
{
    if (active == d->active)
        return;
    d->active = active;
    emit needsRepaint();
    emit activationChanged(d->uid, active);
}

void Effect::setIdle(bool idle)
{
    if (idle == d->idle)
        return;
    d->idle = idle;
    emit needsRepaint();
}

// Any change, on or off, closes the map widget outright and starts the preview again from the
// effect's first frame.
void Effect::setEditable(bool editable)
{
    if (editable == d->editable)
        return;
    d->editable = editable;
    restartMapAnimationClock();
    if (QWidget* w = mapEditWidget())
        w->setVisible(false);
    // The widget may be bound to another effect next; it must stop talking to this one.
    connectEditWidget(false);
    // Set directly and not through doHideEditWidget(), which would start the animation timer
    // again.
    d->editWidgetState = Hidden;
    d->animateEditWidgetTimer->stop();
    d->hideEditWidgetTimer->stop();
    emit needsRepaint();
}

// Only marks the effect. The object lives on and can be marked as existing again, so whatever is
// undone here must be restored in the other branch.
void Effect::setDeleted(bool deleted)
{
    if (deleted == d->deleted)
        return;
    if (deleted) {
        disconnect(PaletteLibrary::Instance(), &PaletteLibrary::paletteChanged, this, &Effect::handlePaletteChanged);
        if (d->editWidgetState == Opening)
            doHideEditWidget();
    } else {
        // A unique connection is refused when it exists already, so one palette change cannot
        // arrive twice.
        connect(PaletteLibrary::Instance(), &PaletteLibrary::paletteChanged, this, &Effect::handlePaletteChanged,
                Qt::UniqueConnection);
    }
    // Stored before the signals and the selection update, so that whatever they trigger reads the
    // new state.
    d->deleted = deleted;
    emit needsRepaint();
    emit doubleCheckSelection(deleted);
    // Cut, Copy and Delete follow the effects that exist.
    SelectionManager::Instance()->updateSelectionState();
}

int Effect::maxColors() const { return d->maxColors; }
void Effect::setMaxColors(int count) { d->maxColors = count; }
int Effect::minColors() const { return d->minColors; }
void Effect::setMinColors(int count) { d->minColors = count; }
bool Effect::isModifierEffect() const { return d->isModifier; }
bool Effect::hasRepeat() const { return d->hasRepeat; }
bool Effect::ordinalFromListIndex() const { return d->ordinalFromListIndex; }
void Effect::setIsModifierEffect(bool modifier) { d->isModifier = modifier; }
void Effect::setHasRepeat(bool hasRepeat) { d->hasRepeat = hasRepeat; }
void Effect::setOrdinalFromListIndex(bool fromIndex) { d->ordinalFromListIndex = fromIndex; }
QRectF Effect::renderBounds() const { return d->renderBounds; }
void Effect::setRenderBounds(const QRectF& bounds) { d->renderBounds = bounds; }

// ---------------------------------------------------------------- live timeline edit

bool Effect::dragging() const { return d->dragging; }

// A new drag starts from zero and counts as valid. Ending one leaves the deltas readable, but they
// no longer shift anything once pushing is off too.
void Effect::setDragging(bool dragging)
{
    d->dragging = dragging;
    if (dragging) {
        d->dragFrameDelta = 0;
        d->dragRowDelta = 0;
        d->validDragLocation = true;
    }
}

qint64 Effect::dragFrameDelta() const { return d->dragFrameDelta; }
int Effect::dragRowDelta() const { return d->dragRowDelta; }

// Replaces the offset from where the drag began; it is not added to the last one.
void Effect::setDraggingDelta(qint64 frames, int rows)
{
    d->dragFrameDelta = frames;
    d->dragRowDelta = rows;
}

bool Effect::pushing() const { return d->pushing; }
// Unlike setDragging this does not clear the deltas, so the last ones apply until setDraggingDelta
// replaces them.
void Effect::setPushing(bool pushing) { d->pushing = pushing; }
bool Effect::validDragLocation() const { return d->validDragLocation; }
void Effect::setValidDragLocation(bool valid) { d->validDragLocation = valid; }
bool Effect::marqueeing() const { return d->marqueeing; }

void Effect::setMarqueeing(bool marqueeing)
{
    d->marqueeing = marqueeing;
    // Each marquee starts with nothing selected, whatever the last one covered.
    if (marqueeing)
        d->marqueeSelected = false;
}

bool Effect::marqueeSelected() const { return d->marqueeSelected; }
void Effect::setMarqueeSelected(bool selected) { d->marqueeSelected = selected; }
bool Effect::mayResize() const { return d->mayResize; }
void Effect::setMayResize(bool may) { d->mayResize = may; }
bool Effect::rightResizing() const { return d->rightResizing; }
// The delta is not cleared with the flag. Set it as well when a resize begins, or the last one
// counts at once.
void Effect::setRightResizing(bool resizing) { d->rightResizing = resizing; }
qint64 Effect::rightResizeDelta() const { return d->rightResizeDelta; }
void Effect::setRightResizeDelta(qint64 frames) { d->rightResizeDelta = frames; }
bool Effect::leftResizing() const { return d->leftResizing; }
// As with right resizing, the delta has to be set separately.
void Effect::setLeftResizing(bool resizing) { d->leftResizing = resizing; }
qint64 Effect::leftResizeDelta() const { return d->leftResizeDelta; }
void Effect::setLeftResizeDelta(qint64 frames) { d->leftResizeDelta = frames; }
bool Effect::mayChangeFade() const { return d->mayChangeFade; }
void Effect::setMayChangeFade(bool may) { d->mayChangeFade = may; }
bool Effect::changingFadeIn() const { return d->changingFadeIn; }
void Effect::setChangingFadeIn(bool changing)
{
    // A new fade gesture starts from the stored length.
    if (changing)
        d->fadeDelta = 0;
    d->changingFadeIn = changing;
}
bool Effect::changingFadeOut() const { return d->changingFadeOut; }
void Effect::setChangingFadeOut(bool changing)
{
    // The delta is shared, so one left over from the other fade would count here.
    if (changing)
        d->fadeDelta = 0;
    d->changingFadeOut = changing;
}
qint64 Effect::getFadeDelta() const { return d->fadeDelta; }
// Both setters write the same delta, so the matching changing flag must be on for it to show.
void Effect::setFadeInDelta(qint64 frames) { d->fadeDelta = frames; }
void Effect::setFadeOutDelta(qint64 frames) { d->fadeDelta = frames; }

// ---------------------------------------------------------------- time model

int Effect::repeatNumber(qint64 frame)
{
    // Index of the repeat the frame lies in, from 0. Frames 0 to 29 in 3 repeats make segments of
    // 10 frames, so frame 25 gives 25 / 10, cut to 2.
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    // Frames at or before the start belong to the first repeat, and so does everything in an
    // effect of one frame.
    if (e - s <= 0 || frame - s <= 0)
        return 0;
    // The end is inclusive, hence the added 1. A segment may be fractional: 10 frames in 3 repeats
    // give 3.33 each.
    const double segment = (double(e) - double(s) + 1.0) / double(effectRepeat());
    if (segment == 0.0)
        return 0;
    // A frame past the end is not held at the last repeat: in an effect of 30 frames with 3
    // repeats, frame 35 gives 3.
    return frameCountToInt(std::trunc((double(frame) - double(s)) / segment));
}

// Position within the current repeat, from 0 at its first frame to 1 at its last. With frames 0 to
// 29 and 3 repeats, frame 25 lies in the segment from 20 to 29 and gives 5 / 9, about 0.56.
double Effect::progress(qint64 frame)
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    if (e - s <= 0)
        return 0.0;
    const double segment = (double(e) - double(s) + 1.0) / double(effectRepeat());
    const double n = repeatNumber(frame);
    const double a = n * segment + double(s);
    // The last frame of the segment and not the first of the next, so that a repeat reaches 1
    // before the next one starts at 0.
    const double b = (n + 1.0) * segment + double(s) - 1.0;
    const double p = (double(frame) - a) / (b - a);
    // In a segment of one frame a equals b, and 0 / 0 is not a number; it counts as the start of
    // the repeat.
    if (std::isnan(p))
        return 0.0;
    // Fractional segments can put a frame past b. With 10 frames in 3 repeats, frame 3 still
    // belongs to the first segment, which ends at 2.33; that gives about 1.29 and is held at 1.
    return qMax(0.0, qMin(1.0, p));
}

// ---------------------------------------------------------------- colour evaluation

bool Effect::frameIsValid(qint64 frame, const char* what) const
{
    const qint64 s = startFrame();
    const qint64 e = endFrame();
    if (s <= frame && frame <= e && s != e)
        return true;
    // The name passed in serves only this log line. Callers answer an invalid frame with black or
    // leave the image as it is.
    qDebug().noquote() << tr("%1: invalid frame %2 (%3 - %4)")
                              .arg(QLatin1String(what))
                              .arg(frame)
                              .arg(s)
                              .arg(e);
    return false;
}

// Finds the fade a frame lies in and how far the blend has gone from the fade colour to the
// effect's own. With a fade in of 10 frames the first frame gives 0, the sixth 0.5 and the
// eleventh no fade. When the result is false, the outputs are left as they were.
bool Effect::fadeAt(qint64 frame, const ZqColor** fadeColor, double* weight) const
{
    const qint64 in = fadeIn();
    const qint64 t = frame - startFrame();
    // Tested first, so the fade in wins where the two overlap. For a frame inside the effect t is
    // at least 0, so a length of 0 fails the test and the division below is never by zero.
    if (t < in) {
        *fadeColor = &premultipliedFade(d->fadeInColor, d->fadeInCache);
        *weight = double(t) / double(in);
        return true;
    }
    const qint64 out = fadeOut();
    // Counted back from the inclusive last frame, which gets weight 0 just as the first frame of a
    // fade in does.
    const qint64 u = endFrame() - frame;
    if (u < out) {
        *fadeColor = &premultipliedFade(d->fadeOutColor, d->fadeOutCache);
        *weight = double(u) / double(out);
        return true;
    }
    return false;
}

// Fades a single colour. The list methods call fadeAt once themselves, since the fade is the same
// for all points of a frame.
ZqColor Effect::withFadeAt(qint64 frame, const ZqColor& color) const
{
    const ZqColor* fade = nullptr;
    double w = 0.0;
    if (!fadeAt(frame, &fade, &w))
        return color;
    return ZqColor::unpremultiply(ZqColor::blend(*fade, color, w));
}

// Checks, then formula, then fade. An effect without a group or outside its frames gives black,
// and neither the formula nor the fade runs.
ZqColor Effect::colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const ZqColor& under)
{
    if (!group())
        return ZqColor(Qt::black);
    if (!frameIsValid(frame, "colorAtPoint"))
        return ZqColor(Qt::black);
    return withFadeAt(frame, colorAtPoint_impl(frame, ordinal, point, under));
}

QColor Effect::colorAtPoint(qint64 frame, int ordinal, const QPointF& point, const QColor& under)
{
    qDebug("8-bit alert: Calling Effect::colorAtPoint(qint64 frame, int nodeOrdinal, const QPointF &pt, "
           "const QColor &bgColor)");
    if (!group())
        return QColor(Qt::black);
    if (!frameIsValid(frame, "colorAtPoint"))
        return QColor(Qt::black);
    // The 8-bit formula is separate from the ZqColor one, so a subclass used both ways has to
    // supply both.
    const QColor c = colorAtPoint_impl(frame, ordinal, point, under);
    const ZqColor* fade = nullptr;
    double w = 0.0;
    if (!fadeAt(frame, &fade, &w))
        return c;
    // The blend itself is made in ZqColor; its result is turned back into a QColor at the end.
    return ZqColor::unpremultiply(ZqColor::blend(*fade, ZqColor(c), w)).getQColor(true);
}

// The list asked of an effect without a list formula: one node at a time, each
// with its own checks and fades. Nodes are numbered by their place in the list
// unless the group keeps an order of its own and the effect follows it.
template <typename Color>
static QVector<Color> colorsNodeByNode(Effect& effect, qint64 frame, const QVector<QPointF>& points,
                                       const QVector<Color>& under, const QList<OrderedNode*>& nodes)
{
    QVector<Color> result;
    result.reserve(points.size());
    Group* g = effect.group();
    const bool byOrder = g && (g->rowColumnMode() || g->reuseExistingOrder()) && !effect.ordinalFromListIndex();
    for (int i = 0; i < points.size(); ++i) {
        // Order numbers count from 1 and ordinals from 0, hence the subtraction. Points beyond the
        // end of the node list use their index.
        const int ordinal = byOrder && i < nodes.size() ? nodes.at(i)->getOrderNumber() - 1 : i;
        // value(i) gives a default colour where the list of colours beneath is shorter than the
        // points; at(i) must stay inside its list.
        result.append(effect.colorAtPoint(frame, ordinal, points.at(i), under.value(i)));
    }
    return result;
}

QVector<ZqColor> Effect::colorAtPointList(qint64 frame, const QVector<QPointF>& points,
                                          const QVector<ZqColor>& under, const QList<OrderedNode*>& nodes)
{
    if (!supportsColorAtPointList())
        return colorsNodeByNode(*this, frame, points, under, nodes);
    // The uniform colour comes back with its checks and fade applied. It also answers black for a
    // missing group or an invalid frame, so the code below it can rely on both and has only the
    // fade left to add.
    if (const std::optional<ZqColor> one = uniformColor(frame))
        return QVector<ZqColor>(points.size(), *one);
    QVector<ZqColor> list = colorAtPointList_impl(frame, points, under);
    const ZqColor* fade = nullptr;
    double w = 0.0;
    if (fadeAt(frame, &fade, &w)) {
        for (ZqColor& c : list)
            c = ZqColor::unpremultiply(ZqColor::blend(*fade, c, w));
    }
    return list;
}

// The arrays for points, ordinals and results must each hold count entries; under may be null.
// Group and frame are checked once for the whole batch, which turns black throughout when either
// fails.
void Effect::colorsAtPoints(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                            int count, ZqColor* out)
{
    if (!group() || !frameIsValid(frame, "colorAtPoint")) {
        std::fill(out, out + count, ZqColor(Qt::black));
        return;
    }
    colorsAtPoints_impl(frame, points, ordinals, under, count, out);
    const ZqColor* fade = nullptr;
    double w = 0.0;
    // The formula writes unfaded colours; the fade is looked up once and applied in place.
    if (fadeAt(frame, &fade, &w)) {
        for (int i = 0; i < count; ++i)
            out[i] = ZqColor::unpremultiply(ZqColor::blend(*fade, out[i], w));
    }
}

void Effect::colorsAtPoints_impl(qint64 frame, const QPointF* points, const int* ordinals, const ZqColor* under,
                                 int count, ZqColor* out)
{
    // The null test is made once for the batch, and the points then share one empty colour beneath
    // them.
    if (!under) {
        const ZqColor none;
        for (int i = 0; i < count; ++i)
            out[i] = colorAtPoint_impl(frame, ordinals[i], points[i], none);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = colorAtPoint_impl(frame, ordinals[i], points[i], under[i]);
}

// A value means that all points of this frame have that colour, with checks and fade included. No
// value means the colours differ or are not known to be equal, and the caller has to work them
// out.
std::optional<ZqColor> Effect::uniformColor(qint64 frame)
{
    if (!supportsColorAtPointList())
        return std::nullopt;
    // Without a group or outside its frames every point of a list effect is black.
    if (!group() || !frameIsValid(frame, "colorAtPointList"))
        return ZqColor(Qt::black);
    // The fade does not depend on the point, so a uniform colour is still uniform after it.
    if (const std::optional<ZqColor> one = uniformColor_impl(frame))
        return withFadeAt(frame, *one);
    return std::nullopt;
}

QVector<QColor> Effect::colorAtPointList(qint64 frame, const QVector<QPointF>& points, const QVector<QColor>& under,
                                         const QList<OrderedNode*>& nodes)
{
    qDebug("8-bit alert: Calling Effect::colorAtPointList(qint64, const QVector<QPointF> &, "
           "const QVector<QColor> &, const QList<OrderedNode*>)");
    if (!supportsColorAtPointList())
        return colorsNodeByNode(*this, frame, points, under, nodes);
    // This overload does not ask uniformColor, so it makes the group and frame checks itself.
    if (!group() || !frameIsValid(frame, "colorAtPointList"))
        return QVector<QColor>(points.size(), QColor(Qt::black));
    QVector<QColor> list = colorAtPointList_impl(frame, points, under);
    const ZqColor* fade = nullptr;
    double w = 0.0;
    if (fadeAt(frame, &fade, &w)) {
        // The fade colour is turned into a QColor first, once for the whole list, so that both
        // sides of the blend come from QColor values.
        const ZqColor premultiplied(fade->getQColor(true));
        for (QColor& c : list)
            c = ZqColor::unpremultiply(ZqColor::blend(premultiplied, ZqColor(c), w)).getQColor(true);
    }
    return list;
}

// This default and the three below it give black, so an effect shows colours only through the
// overloads it overrides.
ZqColor Effect::colorAtPoint_impl(qint64, int, const QPointF&, const ZqColor&)
{
    return ZqColor(Qt::black);
}

QColor Effect::colorAtPoint_impl(qint64, int, const QPointF&, const QColor&)
{
    qDebug("8-bit alert: Calling Effect::colorAtPoint_impl(qint64, int, const QPointF &, const QColor &)");
    return QColor(Qt::black);
}

// The callers return this list without checking its size, so an override has to give one colour
// for each point.
QVector<ZqColor> Effect::colorAtPointList_impl(qint64, const QVector<QPointF>& points, const QVector<ZqColor>&)
{
    return QVector<ZqColor>(points.size(), ZqColor(Qt::black));
}

QVector<QColor> Effect::colorAtPointList_impl(qint64, const QVector<QPointF>& points, const QVector<QColor>&)
{
    qDebug("8-bit alert: Calling Effect::colorAtPointList_impl(qint64, const QVector<QPointF> &, "
           "const QVector<QColor> &)");
    return QVector<QColor>(points.size(), QColor(Qt::black));
}

QImage& Effect::mapImage() { return d->mapImage; }

void Effect::ensureImageSize(const QRectF& rect)
{
    // Fractions are cut off: 20.9 by 10.2 gives 20 by 10. A side below one pixel gives a null
    // image, which the painting code tests for before it opens a painter.
    const QSize size(int(rect.width()), int(rect.height()));
    if (d->mapImage.size() != size)
        d->mapImage = QImage(size, QImage::Format_ARGB32);
    // Needed in both cases: a new QImage holds undefined pixels, and a reused one still holds the
    // last picture.
    d->mapImage.fill(0);
}

// Paints the effect and then its fade, into the caller's painter if there is one and otherwise
// into the kept image. The result refers to that kept image, so the next paint changes it.
QImage& Effect::paintMapImage(qint64 frame, const QPainterPath& outline, QRegion* region, QPointF* offset,
                              QPainter* painter)
{
    // Done before the frame is checked, so an invalid frame leaves a blank image here and not the
    // last picture.
    if (!region || !offset || !painter)
        ensureImageSize(outline.controlPointRect());
    if (!frameIsValid(frame, "paintMapImage_impl"))
        return d->mapImage;
    paintMapImage_impl(frame, outline, region, offset, painter);

    const qint64 s = startFrame();
    const qint64 e = endFrame();
    qint64 dist = 0;
    qint64 length = 0;
    QString color;
    // The same choice fadeAt makes, with the fade in first. In either branch the length is greater
    // than the distance, so it is above 0 and can be divided by.
    if (frame - s < fadeIn()) {
        dist = frame - s;
        length = fadeIn();
        color = d->fadeInColor;
    } else if (e - frame < fadeOut()) {
        dist = e - frame;
        length = fadeOut();
        color = d->fadeOutColor;
    } else {
        // Between the fades the effect's own picture is left as it is.
        return d->mapImage;
    }

    // The caller's offset moves the outline, and the fade has to fill the moved shape.
    const QPainterPath path = offset ? outline.translated(offset->x(), offset->y()) : outline;
    std::unique_ptr<QPainter> own;
    QPainter* p = painter;
    if (!p) {
        // A painter cannot be opened on a null image, so an outline without area ends here.
        if (d->mapImage.isNull())
            return d->mapImage;
        // Destroyed on return, which ends the painting before the caller uses the image.
        own.reset(new QPainter(&d->mapImage));
        p = own.get();
    }
    const QColor screen = ZqColorPickerLib::ZqColorPickerUtils::getScreenRepresentationColor(color);
    const qint64 a = screen.alpha();
    // The fade colour gets weaker with the distance from the effect's edge: an alpha of 200 over
    // 10 frames is 200 at the edge and 100 at distance 5.
    const qint64 a1 = a - (dist * a) / length;
    p->fillPath(path, QColor(screen.red(), screen.green(), screen.blue(), int(a1)));
    // This mode keeps the picture already there but gives it the alpha of the new fill, so the
    // black below sets the opacity and shows only where the picture was not opaque.
    p->setCompositionMode(QPainter::CompositionMode_DestinationAtop);
    // Opacity runs from the fade colour's own alpha at the edge towards 255 inside: with alpha
    // 200, distance 5 of 10 gives 200 + 275 / 10, which is 227.
    const qint64 a2 = qMin<qint64>(255, a + (dist * (255 - a)) / length);
    p->fillPath(path, QColor(0, 0, 0, int(a2)));
    return d->mapImage;
}

// A plain green shape for effects that paint no picture of their own. An override has to draw on
// the painter when given one and else on the kept image, because the fade is laid over that same
// target.
void Effect::paintMapImage_impl(qint64, const QPainterPath& outline, QRegion*, QPointF*, QPainter* painter)
{
    ensureImageSize(outline.controlPointRect());
    if (painter) {
        painter->fillPath(outline, QBrush(Qt::green));
        return;
    }
    if (d->mapImage.isNull())
        return;
    QPainter own(&d->mapImage);
    own.fillPath(outline, QBrush(Qt::green));
}

// The signal goes out before the frame is worked out, so changes a listener makes to the timing
// still count for this paint.
QImage& Effect::paintMapActiveEffect(const QPainterPath& outline, QRegion* region, QPointF* offset, QPainter* painter)
{
    emit gotPaintMapActiveEffect();
    return paintMapImage(mapFrameToPaint(), outline, region, offset, painter);
}

// Time counts from now, so the next preview frame is the effect's first.
void Effect::restartMapAnimationClock()
{
    d->clockStartMs = ZqCommonUtils::Clock::instance()->elapsedMs();
}

qint64 Effect::mapFrameToPaint()
{
    const double rate = d->show ? d->show->frameRate() : 40.0;
    // A clock that was never started counts as no time passed, so the preview stays on the first
    // frame until a restart.
    const qint64 elapsed =
        d->clockStartMs < 0 ? 0 : ZqCommonUtils::Clock::instance()->elapsedMs() - d->clockStartMs;
    // Time turned into frames: at 40 frames a second a frame lasts 25 ms, so 260 ms give 10.4 and
    // show the frame 10 after the start.
    qint64 f = qint64(std::trunc(double(elapsed) / ((1.0 / rate) * 1000.0) + double(startFrame())));
    // The preview loops. The clock is restarted together with the frame, or each later call would
    // land past the end again.
    if (f > endFrame()) {
        restartMapAnimationClock();
        f = startFrame();
    }
    return f;
}

// ---------------------------------------------------------------- property system

QList<EffectPropertyEditWidget::Property> Effect::propertyList() { return propertyList_impl(); }
bool Effect::needsRotateWidget() { return needsRotateWidget_impl(); }
bool Effect::needsCenterPointWidget() { return needsCenterPointWidget_impl(); }
bool Effect::needsFocalPointWidget() { return needsFocalPointWidget_impl(); }

// In the group's own coordinates, not the apparent ones on screen that editWidgetHotspot() uses.
QPointF Effect::groupCenter() const
{
    Group* g = group();
    if (!g)
        return QPointF(0.0, 0.0);
    return QPointF(g->x() + g->width() / 2.0, g->y() + g->height() / 2.0);
}

QString Effect::displayNameForProperty(const QString&) { return tr("Not Implemented"); }

QString Effect::toolTipForProperty(const QString& name)
{
    if (name == QLatin1String("staticEffect"))
        return tr("The same frame is displayed for the duration of the effect when this property is true.");
    if (name == QLatin1String("staticFrame"))
        return tr("The frame in the effect that is displayed when the effect is static.");
    if (name == QLatin1String("transparentFg"))
        return tr("When set to true, the foreground of the effect does not mix with the background color, \n"
                  "but it does mix with the color under the effect.");
    if (name == QLatin1String("loop"))
        return tr("If false, abruptly jumps from the last color in the sequence to the first color in \n"
                  "the sequence at the end of each repeat and at the end of the effect. If true, smoothly \n"
                  "fades from the last color in the sequence to the first color at the end of each repeat\n"
                  " and at the end of the effect.");
    if (name == QLatin1String("palette"))
        return tr("The sequence of display colors. You add, change, reorder, \n"
                  "and delete colors using the Palette Editor.");
    if (name == QLatin1String("row"))
        return tr("Timeline row to which the effect is assigned (row 1 is the topmost \nrow in the \ntimeline). "
                  "Changing the row changes the effect\u2019s priority in a \nstack, assigns the effect to a "
                  "different group, or unassigns the effect.");
    if (name == QLatin1String("bgFadePercentage"))
        return tr("The degree of fade between the background color and the first \nforeground color.");
    if (name == QLatin1String("fadePercentage"))
        return tr("The degree of fade between each foreground color.");
    if (name == QLatin1String("backgroundColor"))
        return tr("The background color across which the foreground of the effect appear to move.");
    // A property without a text here gets a null string.
    return QString();
}

Effect::EditWidgetFactoryEnum Effect::widgetFactoryForProperty(const QString& name)
{
    return name == QLatin1String("row") ? EditPositiveInteger : EditDefault;
}

// Rows count from 1. Other properties get an invalid QVariant, so no lower bound comes from here.
QVariant Effect::minValueForProperty(const QString& name)
{
    return name == QLatin1String("row") ? QVariant(int(1)) : QVariant();
}

QVariant Effect::maxValueForProperty(const QString&) { return QVariant(); }

bool Effect::hasPaletteProperty() { return !isModifierEffect(); }

QStringList Effect::usedColors() { return {fadeInColor(), fadeOutColor()}; }

// First of three steps of an edit gesture: this one notes the old values, handlePropertyChanged
// applies new ones live without undo, and handleStopChangingProperty turns the difference into one
// undo step.
void Effect::handleStartChangingProperty(const QList<QString>& properties)
{
    for (const QString& name : properties)
        d->oldProperties[name] = property(name.toLatin1().constData());
}

void Effect::handlePropertyChanged(const QList<QString>& properties, const QList<QVariant>& values)
{
    Q_ASSERT_X(properties.count() == values.count(), "Effect", "properties.count() == values.count()");
    // The assertion is gone in release builds; there a mismatch is ignored, as the loop would read
    // past the end of the shorter list.
    if (properties.count() != values.count())
        return;
    // Names must match declared properties: Qt stores an unknown name as a dynamic property, which
    // reaches no setter.
    for (int i = 0; i < properties.count(); ++i)
        setProperty(properties.at(i).toLatin1().constData(), values.at(i));
    emit propertiesChanged();
    emit propertiesChanged(properties, values);
    emit needsRepaint();
}

void Effect::handleStopChangingProperty(const QList<QString>& properties)
{
    // The values shown during the gesture go back to what they were before it;
    // the macro then applies them again as one undo step.
    auto* macro = new MacroCommand(this, true);
    for (const QString& name : properties) {
        const QByteArray key = name.toLatin1();
        // Has to be read before the old value is put back, or the new one would be lost.
        const QVariant newValue = property(key.constData());
        Q_ASSERT_X(d->oldProperties.contains(name), "Effect",
                   "m_oldProperties.contains(propName) && NULL != m_oldProperties[propName]");
        // Without a noted value there is nothing to go back to, so the property keeps its new
        // value and gets no undo step.
        if (!d->oldProperties.contains(name))
            continue;
        const QVariant oldValue = d->oldProperties.value(name);
        // A press and release without motion leaves the value as it was: no step.
        if (newValue == oldValue)
            continue;
        setProperty(key.constData(), oldValue);
        macro->addCommand(new SetEffectPropertyCommand(this, newValue, name, this));
    }
    macro->setDescription(tr("Change Effect Properties"));
    // Only an empty macro or one that failed to execute is deleted here; after a success it lives
    // on.
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

// ---------------------------------------------------------------- file element

// The order the file has always listed them in; a palette effect copied to
// the clipboard adds its colours last.
[[maybe_unused]] static const bool kEffectAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    QStringLiteral("Effect"),
    {QStringLiteral("uid"), QStringLiteral("effectType"), QStringLiteral("showUid"), QStringLiteral("startFrame"), QStringLiteral("duration"), QStringLiteral("effectRepeat"), QStringLiteral("row"), QStringLiteral("fadeIn"), QStringLiteral("fadeInColor"), QStringLiteral("fadeOut"), QStringLiteral("fadeOutColor"), QStringLiteral("active"), QStringLiteral("editable"), QStringLiteral("idle"), QStringLiteral("ColorList")});

QDomElement Effect::createElement(QDomDocument& doc, bool& ok, const QString& projectPath, bool)
{
    ok = true;
    QDomElement element = doc.createElement(QStringLiteral("Effect"));
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // Values are written through the getters, so a drag, resize or marquee in progress shows in
    // the element.
    element.setAttribute(QStringLiteral("uid"), uid());
    element.setAttribute(QStringLiteral("effectType"), effectTypeName());
    element.setAttribute(QStringLiteral("showUid"), showUid());
    element.setAttribute(QStringLiteral("startFrame"), QString::number(startFrame()));
    element.setAttribute(QStringLiteral("duration"), QString::number(duration()));
    element.setAttribute(QStringLiteral("effectRepeat"), QString::number(qint64(effectRepeat())));
    element.setAttribute(QStringLiteral("row"), QString::number(qint64(row())));
    element.setAttribute(QStringLiteral("fadeIn"), QString::number(fadeIn()));
    element.setAttribute(QStringLiteral("fadeInColor"), fadeInColor());
    element.setAttribute(QStringLiteral("fadeOut"), QString::number(fadeOut()));
    element.setAttribute(QStringLiteral("fadeOutColor"), fadeOutColor());
    element.setAttribute(QStringLiteral("active"), flag(active()));
    element.setAttribute(QStringLiteral("editable"), flag(editable()));
    element.setAttribute(QStringLiteral("idle"), flag(idle()));
    // The properties follow the attributes as child elements, and the result in ok comes from this
    // call.
    createElementInternal(doc, element, ok, projectPath);
    return element;
}

void Effect::createElementInternal(QDomDocument& doc, QDomElement& element, bool& ok, const QString&)
{
    addPropertiesAsChildNodes(doc, element, ok);
}

// Writes one child per stored property, named after it, in the form setPropertiesFromElement reads
// back: a filled list as val children, anything else as text.
void Effect::addPropertiesAsChildNodes(QDomDocument& doc, QDomElement& element, bool& ok)
{
    ok = true;
    // The most derived class first, each class's own properties in declaration order.
    for (const QMetaObject* mo = metaObject(); mo && mo != &QObject::staticMetaObject; mo = mo->superClass()) {
        // The offset skips inherited properties. The outer loop reaches those with their own
        // class, so they are not written twice.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty prop = mo->property(i);
            // Properties declared as not stored stay out of the file.
            if (!prop.isStored())
                continue;
            const QVariant value = prop.read(this);
            QDomElement child = doc.createElement(QString::fromLatin1(prop.name()));
            // Qt 6 turns a string into a list of its characters: only real
            // lists are written item by item.
            const bool isList =
                value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
            const QVariantList items = isList ? value.toList() : QVariantList();
            // An empty list goes this way too and leaves a child without val elements, which is
            // read back as plain text.
            if (items.isEmpty()) {
                child.appendChild(doc.createTextNode(value.toString()));
            } else {
                for (const QVariant& item : items) {
                    QDomElement val = doc.createElement(QStringLiteral("val"));
                    val.appendChild(doc.createTextNode(item.toString()));
                    child.appendChild(val);
                }
            }
            element.appendChild(child);
        }
    }
}

// The description is passed as a function, so its text is built only if checkedEnum asks for it.
int Effect::checkedChoice(int value, int first, int last, int fallback, const char* property) const
{
    return ZqCommonUtils::checkedEnum(value, first, last, fallback, [this, property] {
        return QStringLiteral("Effect %1 \"%2\"").arg(uid(), QLatin1String(property));
    });
}

// Unlike checkedChoice this corrects nothing: a value out of range is logged and returned as it
// is, so the caller must be able to handle it.
int Effect::notedChoice(int value, int first, int last, const char* property) const
{
    if (value < first || value > last)
        qWarning().noquote() << QStringLiteral("Effect %1 \"%2\": unknown value \"%3\", kept as read")
                                    .arg(uid(), QLatin1String(property)).arg(value);
    return value;
}

// Returns false only for an element with another tag, and then nothing has changed. A missing
// duration is filled in and noted in error while the result is still true, so error is worth
// reading after a success too.
bool Effect::loadElement(const XmlElement& element, QString& error)
{
    if (element.tagName() != QLatin1String("Effect"))
        return false;
    setUid(element.attribute(QStringLiteral("uid"), QString()));
    QStringList clamped;
    setStartFrame(framesFromElement(element, QStringLiteral("startFrame"), 0, clamped));
    if (element.hasAttribute(QStringLiteral("duration"))) {
        setDuration(framesFromElement(element, QStringLiteral("duration"), 0, clamped));
    } else {
        // A zero duration would make the whole show invalid with nothing to
        // point the user at; one frame keeps the effect visible and editable.
        setDuration(1);
        const QString note = tr("Effect %1 has no duration; it was given a duration of 1 frame.").arg(uid());
        error += error.isEmpty() ? note : QLatin1Char('\n') + note;
        qDebug().noquote() << note;
    }
    // Unreadable text gives 0 here, which the setter raises to 1.
    setEffectRepeat(int(attributeFrames(element, QStringLiteral("effectRepeat"), QStringLiteral("1"))));
    setFadeIn(framesFromElement(element, QStringLiteral("fadeIn"), 0, clamped));
    setFadeInColor(element.attribute(QStringLiteral("fadeInColor"), QStringLiteral("#000000")));
    setFadeOut(framesFromElement(element, QStringLiteral("fadeOut"), 0, clamped));
    // Has to follow the last framesFromElement call, or what that call clamps would go unreported.
    warnClampedFrames(clamped);
    setFadeOutColor(element.attribute(QStringLiteral("fadeOutColor"), QStringLiteral("#000000")));
    setActive(attributeFlag(element, QStringLiteral("active")));
    setEditable(attributeFlag(element, QStringLiteral("editable")));
    setIdle(attributeFlag(element, QStringLiteral("idle")));
    setPropertiesFromElement(element);
    return true;
}

// Fits the effect to a palette named in a file, judging by its type name and the number of
// colours. Types not named here are left alone.
void Effect::applyPaletteConversions(const QString& paletteUid)
{
    const QStringList& colors = PaletteLibrary::Instance()->get(paletteUid);
    const QString type = effectTypeName();
    if (type == tr("Cross Fade Effect")) {
        // The object already is a colour wash; with more colours than a cross
        // fade takes it simply becomes one under its own name.
        if (colors.size() > maxColors()) {
            // The limits go back to the values an effect starts with, so the extra colours are
            // within them.
            setEffectTypeName(tr("Color Wash Effect"));
            setMaxColors(kMaxColors);
            setMinColors(1);
        }
    } else if (type == tr("Fixed Color Effect") || type == tr("Random Color Effect") || type == tr("Strobe Effect")) {
        // The show saves a single-colour effect's base colour as a one-colour palette.
        if (!colors.isEmpty())
            setProperty("baseColor", colors.first());
    }
}

// Sets one property per child element, by its tag name. The palette argument replaces the uid of a
// palette child: given but empty, the current palette stays; not given, the uid from the file is
// used. An element without a palette child ignores it.
void Effect::setPropertiesFromElement(const XmlElement& element, const std::optional<QString>& palette)
{
    if (element.tagName() != QLatin1String("Effect"))
        return;
    for (XmlElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QByteArray name = child.tagName().toLatin1();
        // A val child marks a list, so a single one still gives a list with one entry.
        const XmlElement first = child.firstChildElement(QStringLiteral("val"));
        if (!first.isNull()) {
            QVariantList values;
            for (XmlElement item = first; !item.isNull(); item = item.nextSiblingElement())
                values.append(item.text());
            setProperty(name.constData(), values);
            continue;
        }
        QString text = child.text();
        if (child.tagName() == QLatin1String("palette")) {
            if (palette) {
                if (palette->isEmpty())
                    continue;
                text = *palette;
            }
            // Done before the palette property is set, so that changed colour limits already hold
            // when the new palette arrives.
            applyPaletteConversions(text);
        }
        // The value goes in as text; Qt converts it to the type of the property and leaves the
        // property alone if it cannot.
        setProperty(name.constData(), text);
    }
}

// ---------------------------------------------------------------- map editing

int Effect::editWidgetState() const { return d->editWidgetState; }

// Null without a view or when the view has no widget, so callers have to test it.
EffectPropertyEditWidget* Effect::mapEditWidget() const
{
    return d->panAndScale ? d->panAndScale->editWidget() : nullptr;
}

// Unique connections make it harmless to connect twice. Disconnecting drops all signals from the
// widget to this effect at once, including any added here later.
void Effect::connectEditWidget(bool connectIt)
{
    auto* w = mapEditWidget();
    if (!w)
        return;
    if (connectIt) {
        connect(w, &EffectPropertyEditWidget::startChangingProperty, this, &Effect::handleStartChangingProperty,
                Qt::UniqueConnection);
        connect(w, &EffectPropertyEditWidget::propertyChanged, this, &Effect::handlePropertyChanged,
                Qt::UniqueConnection);
        connect(w, &EffectPropertyEditWidget::stopChangingProperty, this, &Effect::handleStopChangingProperty,
                Qt::UniqueConnection);
        connect(w, &EffectPropertyEditWidget::gotMouseEnterEvent, this, &Effect::handleEditWidgetMouseEnter,
                Qt::UniqueConnection);
        connect(w, &EffectPropertyEditWidget::hideMe, this, &Effect::doHideEditWidget, Qt::UniqueConnection);
    } else {
        disconnect(w, nullptr, this, nullptr);
    }
}

// Opens and closes the widget by hovering. Over the hotspot, Hidden or Hiding becomes Opening; off
// it, Open becomes WaitingToHide and returns to Open if the pointer is back in time. A widget
// still opening goes on growing when the pointer leaves. False means there is nothing to edit: no
// group, no widget or, when about to open, no properties.
bool Effect::handleMouseMove(QMouseEvent* event)
{
    if (!group())
        return false;
    auto* w = mapEditWidget();
    if (!w)
        return false;
    const bool over = overEditWidgetHotspot(event->position().toPoint());
    if (over) {
        if (d->editWidgetState == Hidden || d->editWidgetState == Hiding) {
            if (propertyList_impl().isEmpty())
                return false;
            connectEditWidget(true);
            // Changed before the timer can fire again: a tick left from a pending hide then finds
            // Opening and grows the widget instead of hiding it.
            d->editWidgetState = Opening;
            // Growth is computed from the present size, so a widget still large from its last use
            // has to start again from zero.
            w->resize(0, 0);
            w->setEffect(*this);
            // The first step is taken now, so the widget does not wait for a tick to appear.
            doAnimateEditWidget();
            d->animateEditWidgetTimer->start(kAnimateIntervalMs);
        } else if (d->editWidgetState == WaitingToHide) {
            d->editWidgetState = Open;
            d->hideEditWidgetTimer->stop();
        }
    } else if (d->editWidgetState == Open) {
        d->editWidgetState = WaitingToHide;
        d->hideEditWidgetTimer->start(kHideDelayMs);
    }
    return true;
}

// Only begins the hiding; the next timer tick carries it out in doAnimateEditWidget(). The widget
// is disconnected at once, so edits from it no longer reach this effect.
void Effect::doHideEditWidget()
{
    d->hideEditWidgetTimer->stop();
    d->editWidgetState = Hiding;
    d->animateEditWidgetTimer->start(kAnimateIntervalMs);
    connectEditWidget(false);
}

// One tick of the animation timer, also called directly for the first opening step. Hiding takes a
// single tick, while opening grows the widget until it has its full size.
void Effect::doAnimateEditWidget()
{
    QWidget* w = mapEditWidget();
    if (d->editWidgetState == Hiding) {
        if (w)
            w->hide();
        // The state and the timer are settled even without a widget, or the timer would go on
        // ticking.
        d->editWidgetState = Hidden;
        d->animateEditWidgetTimer->stop();
        return;
    }
    if (d->editWidgetState != Opening || !w)
        return;
    if (!group()) {
        // The row lost its group while the widget opened: nothing to centre on.
        doHideEditWidget();
        return;
    }
    // The width grows to 125 at most, so this is true only at full size.
    if (w->width() > 124) {
        d->editWidgetState = Open;
        d->animateEditWidgetTimer->stop();
        return;
    }
    // Each step multiplies the size by 2.2 and holds it between 41 and 125: from 0 the widths
    // asked for are 41, 90 and 125.
    const double width = qMin(125.0, qMax(41.0, w->width() * 2.2));
    const double height = qMin(125.0, qMax(41.0, w->height() * 2.2));
    w->resize(int(width), int(height));
    // Placed again at each step, because a resize keeps the top left corner and the widget would
    // otherwise grow off centre.
    const QPointF hot = editWidgetHotspot();
    w->move(int(hot.x() - width * 0.5), int(hot.y() - height * 0.5));
    w->show();
}

// Entering the widget cancels a pending hide as well. At 125 across it reaches beyond the 100 by
// 100 hotspot, so the pointer can be on the widget while handleMouseMove finds it outside.
void Effect::handleEditWidgetMouseEnter()
{
    if (d->editWidgetState != WaitingToHide)
        return;
    d->editWidgetState = Open;
    d->hideEditWidgetTimer->stop();
}

PaletteEditor* Effect::picker()
{
    return PaletteEditor::PopupPaletteEditorInstance();
}

PaletteEditor* Effect::singlePicker()
{
    return PaletteEditor::PopupColorPickerInstance();
}

// Tests a square of 100 by 100 around the centre of the group on screen, however large the group
// is. Callers check for a group first.
bool Effect::overEditWidgetHotspot(const QPoint& point)
{
    Group* g = group();
    Q_ASSERT_X(g, "Effect", "group()");
    if (!g || !d->panAndScale)
        return false;
    // The position is converted with the view's offset, but the width is a length and is only
    // scaled.
    const double cx = d->panAndScale->toApparentX(g->x()) + d->panAndScale->scale(g->width()) * 0.5;
    const double cy = d->panAndScale->toApparentY(g->y()) + d->panAndScale->scale(g->height()) * 0.5;
    return QRect(int(cx - 50), int(cy - 50), 100, 100).contains(point);
}

// The point on screen the widget is centred on. It needs a group and gives a null point without
// one.
QPointF Effect::editWidgetHotspot()
{
    Group* g = group();
    Q_ASSERT_X(g, "Effect", "g");
    if (!g)
        return QPointF();
    return QPointF(g->xApparent() + g->widthApparent() * 0.5, g->yApparent() + g->heightApparent() * 0.5);
}

void Effect::paintEditDecoration(QPainter& painter, const QRectF& rect) { paintEditDecoration_impl(painter, rect); }

void Effect::paintEditDecoration_impl(QPainter& painter, const QRectF& rect)
{
    // Keeps the font set here from reaching whatever the caller draws next.
    painter.save();
    painter.setFont(QFont(QStringLiteral("Arial"), 14));
    painter.drawText(QRect(int(rect.x()), int(rect.y()), int(rect.width()), int(rect.height())),
                     Qt::AlignCenter | Qt::TextWrapAnywhere, tr("Hi, my name is Effect."));
    painter.restore();
}

// A grey disc 12 across with a white one of 10 on the same centre, hence the offsets of 6 and 1.
// The pen and brush stay set afterwards, so a caller that needs its own has to save the painter.
void Effect::paintEditDecorationCenterPoint(QPainter& painter, const QRectF& rect) const
{
    const double x = rect.x() + rect.width() * 0.5 - 6;
    const double y = rect.y() + rect.height() * 0.5 - 6;
    painter.setPen(QPen(QBrush(Qt::gray), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::gray);
    painter.drawEllipse(QRect(int(x), int(y), 12, 12));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(int(x + 1), int(y + 1), 10, 10));
}

// ---------------------------------------------------------------- scripts

QJSValue effectToScriptValue(QJSEngine* engine, Effect* const& effect)
{
    // Without this the script engine may take over an effect that has no parent and delete it
    // during garbage collection.
    QJSEngine::setObjectOwnership(effect, QJSEngine::CppOwnership);
    return engine->newQObject(effect);
}

void effectFromScriptValue(const QJSValue& value, Effect*& effect)
{
    // Gives null when the value holds no object or one that is not an Effect.
    effect = qobject_cast<Effect*>(value.toQObject());
}
