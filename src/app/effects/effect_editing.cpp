// How an effect follows the mouse on the timeline: snapping, pushing, handle
// hits, and the commands that commit timeline and property-table edits.
#include "effects/effect.h"

#include "shell/prompts.h"
#include "shows/activelocation.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "undo/macrocommand.h"
#include "undo/seteffectdurationcommand.h"
#include "undo/seteffectdurationendcommand.h"
#include "undo/seteffectfadecommand.h"
#include "undo/seteffectlocationcommand.h"
#include "undo/seteffectrepeatcommand.h"
#include "undo/seteffectrowcommand.h"
#include "undo/seteffectstartframecommand.h"

#include <QApplication>

#include <algorithm>
#include <cmath>

namespace {

// Grid steps in seconds, from one second up to 1000 days.
const double kGridSteps[] = {1,       5,        15,       30,       60,       90,       120,      300,     600,
                             1800,    3600,     7200,     14400,    21600,    43200,    86400,    432000,  864000,
                             4320000, 8640000,  17280000, 25920000, 34560000, 43200000, 86400000};
// A step is used only when it is wider than this on screen. At 10 pixels per second, 5 s gives 50
// pixels and is passed over, while 15 s gives 150 and is taken.
const double kGridMinPixels = 75.0;

// The gap may have either sign. Zero is left out because such an edge already touches its target
// and needs no correction, so the callers go on to their next snap target.
bool nearSnap(double pixels)
{
    return pixels != 0.0 && pixels > -Effect::kSnapPixels && pixels < Effect::kSnapPixels;
}

// The frames that 10 pixels cover at this zoom.
qint64 handleFrames(const ActiveLocation& location)
{
    // Adding 0.5 before truncating rounds to the nearest frame: at 4 pixels per frame, 10 / 4 +
    // 0.5 = 3.0 gives 3 frames. Above 20 pixels per frame the result is 0, and the hit zones
    // shrink to the frames at the edge itself.
    return location.pixelsPerFrame > 0.0 ? qint64(std::trunc(Effect::kHandlePixels / location.pixelsPerFrame + 0.5))
                                         : 0;
}

// How far a resize zone reaches in from its edge: a handle's width, but never
// past a third of the block, so that a block barely wider than its two
// handles keeps a middle that a press selects and drags.
qint64 resizeZoneFrames(qint64 handle, qint64 duration)
{
    // With a handle of 10 frames and a block of 24, frames 0 to 23, the zone is min(10, 8) = 8.
    // The left zone then covers 0 to 8 and the right one starts at 15, which leaves 9 to 14 for
    // dragging.
    return std::min(handle, duration / 3);
}

} // namespace

// Returns 0 when the effect belongs to no show. Callers must test for that before dividing by the
// rate.
double Effect::showFrameRate() const
{
    Show* s = show();
    return s ? s->frameRate() : 0.0;
}

// Without a usable frame rate the result is 0, which nearSnap rejects, so snapping to neighbours
// is then off. For example, 12 frames at 24 fps and 100 pixels per second are 50 pixels.
double Effect::framesToPixels(qint64 frames, double pixelsPerSecond) const
{
    const double fps = showFrameRate();
    return fps > 0.0 ? double(frames) / fps * pixelsPerSecond : 0.0;
}

// Finds the grid lines on either side of t, in seconds, using the finest step that is wide enough
// at this zoom. At 10 pixels per second and t = 37 the step is 15, so before is 30 and after is
// 45. When even the largest step is too narrow, it returns false and leaves both outputs
// untouched.
bool Effect::findInterestingTimes(double& before, double& after, double t, double pixelsPerSecond)
{
    for (double step : kGridSteps) {
        if (step * pixelsPerSecond > kGridMinPixels) {
            // The floor keeps before at or below t for negative times too: with a step of 15, t =
            // -4 lies between -15 and 0. A t that is exactly on a line gets that line as before.
            const double n = std::floor(t / step);
            before = step * n;
            after = step * (n + 1.0);
            return true;
        }
    }
    return false;
}

// measuredFrame decides whether a grid line is close enough, and edgeFrame is the frame that is
// put on that line; they differ for the end of a block. The result in snapped is a complete new
// delta that replaces the old one, not a correction to add to it. It is written only when the
// method returns true.
bool Effect::snapToGrid(qint64 measuredFrame, qint64 edgeFrame, qint64 delta, double pixelsPerSecond,
                        qint64& snapped) const
{
    const double fps = showFrameRate();
    if (fps <= 0.0)
        return false;
    const double t = double(measuredFrame) / fps;
    double before = 0.0;
    double after = 0.0;
    if (!findInterestingTimes(before, after, t, pixelsPerSecond))
        return false;
    // The earlier line is tested first and so wins if both are in reach. The difference can't be
    // negative, since before is never later than t.
    if (t * pixelsPerSecond - before * pixelsPerSecond < kSnapPixels) {
        // Takes off the distance by which the edge is past the line. At 24 fps with the line at 30
        // s, which is frame 720, an edge at 730 and a delta of 40 give 40 - 10 = 30. With a
        // fractional frame rate the line can fall between frames, and the truncation drops the
        // fraction of the delta.
        snapped = qint64(std::trunc(double(delta) - (double(edgeFrame) - fps * before)));
        return true;
    }
    if (after * pixelsPerSecond - t * pixelsPerSecond < kSnapPixels) {
        snapped = qint64(std::trunc(fps * after - double(edgeFrame) + double(delta)));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- neighbours

namespace {
// The row the neighbours are looked for on: the row dragged to while dragging across rows.
ShowGroup* searchRow(const Effect& effect)
{
    // The effect's own group is used until the drag has a row offset; from then on the group is
    // looked up by row number. The result can be null, which both neighbour methods handle.
    if (effect.dragging() && effect.dragRowDelta() != 0) {
        Show* show = effect.show();
        return show ? show->showGroupAtRow(effect.row()) : nullptr;
    }
    return effect.showGroup();
}
} // namespace

// The gap is cleared first, so a caller that ignores the returned pointer still reads a defined 0
// when there is no row to search.
Effect* Effect::leftNeighbor(qint64& gap) const
{
    gap = 0;
    ShowGroup* r = searchRow(*this);
    return r ? r->leftNeighbor(this, gap) : nullptr;
}

Effect* Effect::rightNeighbor(qint64& gap) const
{
    gap = 0;
    ShowGroup* r = searchRow(*this);
    return r ? r->rightNeighbor(this, gap) : nullptr;
}

// Returns the gap even when no neighbour came back, so a gap that the row reports without an
// effect still counts. framesToRightNeighbor differs here: without a neighbour on the right it
// returns 0.
qint64 Effect::framesToLeftNeighbor() const
{
    qint64 gap = 0;
    leftNeighbor(gap);
    return gap;
}

qint64 Effect::framesToRightNeighbor() const
{
    qint64 gap = 0;
    return rightNeighbor(gap) ? gap : 0;
}

// ---------------------------------------------------------------- live edits

void Effect::setDraggingDelta(qint64& frames, int rows, bool noSnap, double pixelsPerSecond)
{
    // The raw delta is stored before anything is measured, because the neighbour search depends on
    // the current drag state. When no snap applies, this value stands.
    setDraggingDelta(frames, rows);
    // An effect that is being pushed takes its place from the push, so it must not snap to
    // something by itself.
    if (pushing() || noSnap || !showGroup())
        return;
    qint64 gap = 0;
    leftNeighbor(gap);
    if (nearSnap(framesToPixels(gap, pixelsPerSecond))) {
        // The snapped value also goes back through frames, so the caller learns the delta really
        // in use. With a delta of 50 and a left gap of 3 it becomes 47; a right gap of 3 gives 53.
        // Neighbours come before the grid, and the left one before the right.
        frames = dragFrameDelta() - gap;
        setDraggingDelta(frames, rows);
        return;
    }
    if (rightNeighbor(gap) && nearSnap(framesToPixels(gap, pixelsPerSecond))) {
        frames = dragFrameDelta() + gap;
        setDraggingDelta(frames, rows);
        return;
    }
    // For the end, a last frame of 719 with a grid line at frame 720 is already in place: the edge
    // passed in is 720, so the delta stays as it is.
    qint64 snapped = 0;
    // The start first, then the frame after the last one.
    // The start first; then the end, measured from the last frame, puts the
    // frame after it on the grid.
    if (snapToGrid(startFrame(), startFrame(), dragFrameDelta(), pixelsPerSecond, snapped)
        || snapToGrid(endFrame(), endFrame() + 1, dragFrameDelta(), pixelsPerSecond, snapped)) {
        frames = snapped;
        setDraggingDelta(frames, rows);
    }
}

void Effect::getDraggingDelta(qint64& frames, int& rows) const
{
    frames = dragFrameDelta();
    rows = dragRowDelta();
}

// Without a row this returns before the flag is set, so such an effect never enters the resizing
// state here. Switching off ends the pushing of later effects but does not itself reset their drag
// deltas; only switching on does that.
void Effect::setRightResizing(bool on, double pixelsPerSecond)
{
    Q_UNUSED(pixelsPerSecond)
    ShowGroup* r = showGroup();
    if (!r)
        return;
    if (on) {
        setRightResizeDelta(0);
        // Deltas left from an earlier push must not move anything now.
        for (Effect* later : r->sortedPresentEffects(startFrame() + 1))
            later->setDraggingDelta(0, 0);
    } else {
        r->setPushingAfter(this, false);
    }
    setRightResizing(on);
}

// Stores the raw delta first, then tries to snap the end, first to the right neighbour and then to
// the grid, and last brings the later effects into line with the result. Snapping is skipped while
// pushing, because the neighbour moves out of the way instead of being a target.
void Effect::setRightResizingDelta(qint64 frames, bool noSnap, double pixelsPerSecond, bool push)
{
    setRightResizeDelta(frames);
    ShowGroup* r = showGroup();
    if (!r)
        return;
    if (!noSnap && !push) {
        qint64 gap = 0;
        // Adding the gap brings the end up to the neighbour. The grid is tried only when no
        // neighbour is near enough, or when the gap is already 0.
        if (rightNeighbor(gap) && nearSnap(framesToPixels(gap, pixelsPerSecond))) {
            setRightResizeDelta(rightResizeDelta() + gap);
        } else {
            qint64 snapped = 0;
            if (snapToGrid(endFrame(), endFrame() + 1, rightResizeDelta(), pixelsPerSecond, snapped)) {
                setRightResizeDelta(snapped);
                // Released pushes must not be committed with the resize.
                r->setPushingAfter(this, false);
                for (Effect* later : r->sortedPresentEffects(startFrame() + 1))
                    later->setDraggingDelta(0, 0);
                return;
            }
        }
    }
    // Each move starts from the stored places: a shorter push, or none, leaves
    // no effect moved by an earlier one.
    for (Effect* later : r->sortedPresentEffects(startFrame()))
        later->setDraggingDelta(0, 0);
    // The effects are marked as pushed before the push is worked out, and their deltas have just
    // been set to 0, so pushAfter starts from a clean state on each mouse move.
    if (push) {
        r->setPushingAfter(this, true);
        r->pushAfter(this);
    } else {
        r->setPushingAfter(this, false);
    }
}

// Switching on clears the delta before the flag is set, so no old offset applies when the resize
// begins. Switching off leaves the last delta in place.
void Effect::setLeftResizing(bool on, double pixelsPerSecond)
{
    Q_UNUSED(pixelsPerSecond)
    // No snap at the press: a start near a target snaps once the mouse moves,
    // so a click without motion leaves the effect as it was.
    if (on)
        setLeftResizeDelta(0);
    setLeftResizing(on);
}

// The delta is an offset of the start, so a negative one makes the block longer to the left. There
// is no push variant here: the left neighbour is only a snap target.
void Effect::setLeftResizingDelta(qint64 frames, bool noSnap, double pixelsPerSecond)
{
    setLeftResizeDelta(frames);
    if (noSnap || !showGroup())
        return;
    qint64 gap = 0;
    leftNeighbor(gap);
    if (nearSnap(framesToPixels(gap, pixelsPerSecond))) {
        // Subtracting the gap moves the start back to the left neighbour: a delta of 20 with a gap
        // of 4 becomes 16.
        setLeftResizeDelta(leftResizeDelta() - gap);
        return;
    }
    qint64 snapped = 0;
    if (snapToGrid(startFrame(), startFrame(), leftResizeDelta(), pixelsPerSecond, snapped))
        setLeftResizeDelta(snapped);
}

// Turns the live push deltas of the later effects into location commands, so it must run before
// those deltas are cleared. It never returns null: with no row, or nothing pushed, the macro is
// empty.
MacroCommand* Effect::createPushEffectsRightCommand()
{
    auto* macro = new MacroCommand(this, true);
    ShowGroup* r = showGroup();
    if (!r)
        return macro;
    for (Effect* later : r->sortedPresentEffects(startFrame() + 1)) {
        // The list is in time order, and the first effect that was not pushed ends the chain.
        // Later effects at 100 and 150 with deltas of 20 and 0 give a single command, which moves
        // the first to 120.
        if (later->dragFrameDelta() == 0)
            break;
        macro->addCommand(
            new SetEffectLocationCommand(later, later->startFrame() + later->dragFrameDelta(), later->row(), this));
    }
    return macro;
}

// ---------------------------------------------------------------- hit tests

bool Effect::intersectsLeftResizeHandle(qint64 frame, int row, const ActiveLocation& location) const
{
    // When two handles would fill the block there are no resize zones at all, and a press anywhere
    // on it can drag it. The other three hit tests use the same condition, so all the handles
    // disappear together.
    const qint64 h = handleFrames(location);
    if (row != this->row() || 2 * h >= duration())
        return false;
    return frame >= startFrame() && frame <= startFrame() + resizeZoneFrames(h, duration());
}

bool Effect::intersectsRightResizeHandle(qint64 frame, int row, const ActiveLocation& location) const
{
    const qint64 h = handleFrames(location);
    if (row != this->row() || 2 * h >= duration())
        return false;
    // The zone includes the frame after the last one, so a press right on the end edge still
    // counts. With a last frame of 159, a duration of 60 and a handle of 10 it covers 149 to 160.
    return frame >= endFrame() - resizeZoneFrames(h, duration()) && frame <= endFrame() + 1;
}

bool Effect::intersectsFadeIn(qint64 frame, int row, const ActiveLocation& location) const
{
    const qint64 h = handleFrames(location);
    if (row != this->row() || 2 * h >= duration())
        return false;
    // The zone starts where the fade ends and reaches a full handle width to the right. With no
    // fade-in it lies over the left resize zone, so a press there can match both tests and the
    // caller's order decides.
    const qint64 at = startFrame() + fadeIn();
    return frame >= at && frame <= at + h;
}

bool Effect::intersectsFadeOut(qint64 frame, int row, const ActiveLocation& location) const
{
    const qint64 h = handleFrames(location);
    if (row != this->row() || 2 * h >= duration())
        return false;
    // The mirror of the fade-in zone: it reaches back a handle width from the start of the
    // fade-out and one frame beyond it.
    const qint64 at = endFrame() - fadeOut();
    return frame >= at - h && frame <= at + 1;
}

// ---------------------------------------------------------------- commands

Command* Effect::createSetEffectLocationCommand(QObject* parent, qint64 start, int row)
{
    return new SetEffectLocationCommand(this, start, row, parent);
}

Command* Effect::createSetEffectStartFrameCommand(QObject* parent, qint64 start)
{
    return new SetEffectStartFrameCommand(this, start, parent);
}

Command* Effect::createSetEffectDurationCommand(QObject* parent, qint64 frames)
{
    return new SetEffectDurationCommand(this, frames, parent);
}

Command* Effect::createSetEffectDurationEndCommand(QObject* parent, qint64 end)
{
    return new SetEffectDurationEndCommand(this, end, parent);
}

Command* Effect::createSetEffectRepeatCommand(QObject* parent, int repeat)
{
    return new SetEffectRepeatCommand(this, repeat, parent);
}

Command* Effect::createSetEffectRowCommand(QObject* parent, int row)
{
    return new SetEffectRowCommand(this, qint64(row), parent);
}

Command* Effect::createSetEffectFadeCommand(QObject* parent, qint64 fadeIn, qint64 fadeOut)
{
    // The fade command carries both lengths and both colours. The variants below fill in the
    // values they don't change from the effect's state at the time of the call, so a command built
    // early keeps those older values.
    return new SetEffectFadeCommand(this, fadeIn, fadeOut, fadeInColor(), fadeOutColor(), parent);
}

Command* Effect::createSetEffectFadeInCommand(QObject* parent, qint64 fadeIn)
{
    // The parameter hides the method of the same name, so here fadeIn is the new length while
    // fadeOut() reads the current one.
    return new SetEffectFadeCommand(this, fadeIn, fadeOut(), fadeInColor(), fadeOutColor(), parent);
}

Command* Effect::createSetEffectFadeOutCommand(QObject* parent, qint64 fadeOut)
{
    return new SetEffectFadeCommand(this, fadeIn(), fadeOut, fadeInColor(), fadeOutColor(), parent);
}

Command* Effect::createSetEffectFadeInColorCommand(QObject* parent, const QString& color)
{
    return new SetEffectFadeCommand(this, fadeIn(), fadeOut(), color, fadeOutColor(), parent);
}

Command* Effect::createSetEffectFadeOutColorCommand(QObject* parent, const QString& color)
{
    return new SetEffectFadeCommand(this, fadeIn(), fadeOut(), fadeInColor(), color, parent);
}

// Returns the plain command if the new value fits or the effect has no row, a macro that also
// moves the later effects if the user agrees, and nullptr if the user declines. Callers must be
// ready for nullptr.
Command* Effect::pushingCommand(QObject* parent, qint64 newValue, bool isStart)
{
    auto plain = [&]() -> Command* {
        return isStart ? createSetEffectStartFrameCommand(parent, newValue)
                       : createSetEffectDurationCommand(parent, newValue);
    };
    const qint64 old = isStart ? startFrame() : duration();
    // Try the value on the effect itself, then put it back.
    auto apply = [&](qint64 value) {
        if (isStart)
            setStartFrame(value);
        else
            setDuration(value);
    };
    // This writes to the effect directly, outside the undo commands, so each path out of the
    // method must call apply(old) before it returns.
    apply(newValue);
    Show* s = show();
    // The check covers the whole show, not just this row. Without a show there is nothing to
    // overlap, and the value counts as fitting.
    const bool fits = !s || s->effectsInValidLocations();
    if (fits) {
        // The old value goes back before the command is built, so that the command is created
        // against the unchanged effect.
        apply(old);
        return plain();
    }
    PromptRequest box;
    box.icon = QMessageBox::Warning;
    box.title = tr("Effect Overlap");
    box.text = isStart ? tr("This change will cause this effect to overlap another effect's time frame. Would you "
                            "like to push all subsequent effects over to make space for the new start frame?")
                       : tr("This change will cause this effect to overlap another effect's time frame. Would you "
                            "like to push all subsequent effects over to make space for the new duration?");
    box.buttons = QMessageBox::Yes | QMessageBox::Cancel;
    box.defaultButton = QMessageBox::NoButton;
    box.parent = QApplication::activeWindow();
    // The effect still holds the trial value while the prompt is open; it is restored straight
    // afterwards, whatever the answer was.
    const PromptAnswer answer = Prompts::instance()->messageBox(box);
    apply(old);
    if (answer.button != QMessageBox::Yes)
        return nullptr;
    ShowGroup* r = showGroup();
    if (!r)
        return plain();
    auto* macro = new MacroCommand(this, true);
    // All later effects in the row shift by this same amount, so the gaps between them stay as
    // they were. Changing a duration from 100 to 130 moves an effect at 250 to 280.
    const qint64 difference = newValue - old;
    // The later effects move first, so the effect's own change finds the room free.
    for (Effect* later : r->sortedPresentEffects(startFrame() + 1))
        macro->addCommand(new SetEffectLocationCommand(later, later->startFrame() + difference, later->row(), this));
    macro->addCommand(plain());
    macro->setDescription(isStart ? tr("Set Effect Start") : tr("Set Effect Duration"));
    return macro;
}

Command* Effect::createSetEffectStartFrameWithPushingCommand(QObject* parent, qint64 start)
{
    return pushingCommand(parent, start, true);
}

Command* Effect::createSetEffectDurationWithPushingCommand(QObject* parent, qint64 frames)
{
    // A duration of 0 goes straight to the plain command, without the trial or the prompt.
    if (frames == 0)
        return createSetEffectDurationCommand(parent, frames);
    return pushingCommand(parent, frames, false);
}

Command* Effect::createSetEffectDurationEndWithPushingCommand(QObject* parent, qint64 end)
{
    // The end is exclusive here: a start of 100 and an end of 160 give 60 frames. An end equal to
    // the start gives 0 and takes the path without a prompt.
    return createSetEffectDurationWithPushingCommand(parent, end - startFrame());
}
