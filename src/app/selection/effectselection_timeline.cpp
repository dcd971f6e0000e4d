// The live timeline edits of the selected effects and their commits: each
// gesture ends in one undoable step, or in none when it ends somewhere invalid.
#include "effectselection.h"

#include "effects/effect.h"
#include "shows/show.h"
#include "undo/macrocommand.h"
#include "undo/seteffectdurationcommand.h"

#include <algorithm>

// Carries the live edits of the selected effects and turns their end state into commands. A
// gesture is switched on, which clears m_lastLocationValid; each delta call then sets the flag,
// and a failed collision check clears it again. The matching setLastValid method reads the flag
// and the live deltas and runs one macro, or does nothing if the flag is clear. Growing and fading
// do not use the flag and build their macros directly. Macros go through runMacro, which drops
// those left empty.
QList<Effect*> EffectSelection::sortedSelection() const
{
    QList<Effect*> sorted = m_selected;
    // A stable sort keeps effects with the same start frame in the order of the selection.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Effect* a, const Effect* b) { return a->startFrame() < b->startFrame(); });
    return sorted;
}

// Judges the whole show, not single effects, so one collision marks every selected effect as
// invalid. It only ever clears m_lastLocationValid; the delta methods set it before they call
// this.
bool EffectSelection::checkLiveLocation()
{
    // Without a show there is nothing to collide with.
    if (!m_show || m_show->effectsInValidLocations())
        return true;
    m_lastLocationValid = false;
    markSelected(false);
    return false;
}

void EffectSelection::markSelected(bool valid)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setValidDragLocation(valid);
}

// ---------------------------------------------------------------- dragging

void EffectSelection::setDragging(bool on)
{
    // A press without any movement leaves the flag clear, so the commit adds no undo step.
    if (on)
        m_lastLocationValid = false;
    for (Effect* effect : std::as_const(m_selected)) {
        // Runs at both ends of the gesture, so an invalid mark from the last check does not
        // outlive it.
        effect->setValidDragLocation(true);
        effect->setDragging(on);
    }
}

bool EffectSelection::setDraggingDelta(qint64 frames, int rows, bool noSnap, bool check, double scale)
{
    m_lastLocationValid = true;
    // The editable effect snaps; the others follow its snapped delta.
    Effect* editable = editableEffect();
    if (editable)
        editable->setDraggingDelta(frames, rows, noSnap, scale);
    for (Effect* effect : std::as_const(m_selected)) {
        // Snapping is off for the followers; each snapping on its own could change the distances
        // between the selected effects.
        if (effect != editable)
            effect->setDraggingDelta(frames, rows, true, scale);
    }
    markSelected(true);
    // Without the check the flag stays set, and the commit will take the position as it is.
    return !check || checkLiveLocation();
}

bool EffectSelection::setLastValidDragLocation()
{
    // An invalid end position counts as handled: the result is true and nothing is recorded.
    if (!m_lastLocationValid || m_selected.isEmpty())
        return true;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        qint64 frames = 0;
        int rows = 0;
        effect->getDraggingDelta(frames, rows);
        if (frames == 0 && rows == 0)
            continue;
        // Start and row stop at 0: an effect at frame 10 dragged by -15 frames would land at -5
        // and is put at 0.
        macro->addCommand(effect->createSetEffectLocationCommand(this, std::max<qint64>(0, effect->startFrame() + frames),
                                                                 std::max(0, effect->row() + rows)));
    }
    return runMacro(macro, macro->commandCount() == 1 ? tr("Move Selected Effect") : tr("Move Selected Effects"));
}

// ---------------------------------------------------------------- right edge

void EffectSelection::setRightResizing(bool on, double scale)
{
    if (on)
        m_lastLocationValid = false;
    for (Effect* effect : std::as_const(m_selected)) {
        effect->setValidDragLocation(true);
        effect->setRightResizing(on, scale);
    }
}

bool EffectSelection::setRightResizingDelta(qint64 frames, bool noSnap, double scale, bool push)
{
    m_lastLocationValid = true;
    for (Effect* effect : sortedSelection()) {
        effect->setRightResizingDelta(frames, noSnap, scale, push);
        // An edge dragged past the other one leaves the last frame.
        if (effect->currentDuration() + effect->getRightResizingDelta() < 1)
            effect->setRightResizeDelta(1 - effect->currentDuration());
        effect->setValidDragLocation(true);
    }
    return checkLiveLocation();
}

bool EffectSelection::setLastValidRightResizingLocation(double scale)
{
    Q_UNUSED(scale)
    if (!m_lastLocationValid || m_selected.isEmpty())
        return true;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        // Made for each effect even if its own edge did not move. The caller owns the result, so
        // an empty one is deleted below.
        MacroCommand* pushes = effect->createPushEffectsRightCommand();
        const qint64 delta = effect->getRightResizingDelta();
        if (delta != 0) {
            qint64 frames = effect->duration() + delta;
            if (frames <= 0)
                frames = 1;
            // The unchecked cast relies on the effect returning exactly this command type.
            auto* duration =
                static_cast<SetEffectDurationCommand*>(effect->createSetEffectDurationCommand(this, frames));
            // The longer duration runs before the pushes that make room for it, so it must not be
            // refused for the overlap in between.
            duration->setPreventOverlap(false);
            macro->addCommand(duration);
        }
        if (pushes->commandCount() > 0)
            macro->addCommand(pushes);
        else
            delete pushes;
    }
    return runMacro(macro,
                    macro->commandCount() == 1 ? tr("Resize Selected Effect") : tr("Resize Selected Effects"));
}

// ---------------------------------------------------------------- left edge

void EffectSelection::setLeftResizing(bool on, double scale)
{
    if (on)
        m_lastLocationValid = false;
    for (Effect* effect : std::as_const(m_selected)) {
        effect->setValidDragLocation(true);
        effect->setLeftResizing(on, scale);
    }
}

bool EffectSelection::setLeftResizingDelta(qint64 frames, bool noSnap, double scale)
{
    m_lastLocationValid = true;
    for (Effect* effect : std::as_const(m_selected)) {
        effect->setLeftResizingDelta(frames, noSnap, scale);
        // A positive delta moves the start to the right and shortens the effect. With a current
        // duration of 10 and a delta of 12, the delta is cut to 9 and one frame remains.
        if (effect->currentDuration() - effect->getLeftResizingDelta() < 1)
            effect->setLeftResizeDelta(effect->currentDuration() - 1);
        effect->setValidDragLocation(true);
    }
    return checkLiveLocation();
}

bool EffectSelection::setLastValidLeftResizingLocation(double scale)
{
    Q_UNUSED(scale)
    if (!m_lastLocationValid || m_selected.isEmpty())
        return true;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        const qint64 d = effect->getLeftResizingDelta();
        // An edge that ends where it was changes nothing.
        if (d == 0)
            continue;
        // The start moves by d and the duration shrinks by d, so the end stays put: start 20,
        // duration 10 and d = 4 give start 24, duration 6 and still end 30.
        qint64 frames = effect->duration() - d;
        if (frames <= 0)
            frames = 1;
        macro->addCommand(
            effect->createSetEffectLocationCommand(this, std::max<qint64>(0, effect->startFrame() + d), effect->row()));
        macro->addCommand(effect->createSetEffectDurationCommand(this, frames));
    }
    // Each changed effect adds two commands, location and duration, so a count of 2 means one
    // effect.
    return runMacro(macro,
                    macro->commandCount() == 2 ? tr("Resize Selected Effect") : tr("Resize Selected Effects"));
}

// ---------------------------------------------------------------- growing

void EffectSelection::growSelectionToRight()
{
    if (m_selected.isEmpty())
        return;
    auto* macro = new MacroCommand(this, true);
    int grown = 0;
    for (Effect* effect : std::as_const(m_selected)) {
        const qint64 gap = effect->framesToRightNeighbor();
        // Effects without free space are skipped; if that is all of them, the macro stays empty
        // and no undo step appears.
        if (gap <= 0)
            continue;
        macro->addCommand(effect->createSetEffectDurationCommand(this, effect->duration() + gap));
        ++grown;
    }
    runMacro(macro, grown == 1 ? tr("Expand Selected Effect") : tr("Expand Selected Effects"));
}

void EffectSelection::growSelectionToLeft()
{
    if (m_selected.isEmpty())
        return;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        const qint64 gap = effect->framesToLeftNeighbor();
        qint64 frames = effect->duration() + gap;
        if (frames <= 0)
            frames = 1;
        // The start moves before the duration grows. With start 50, duration 20 and gap 30, the
        // effect goes to 20 and then gets 50 frames, ending at 70 as before; growing first would
        // reach to 100 in between.
        macro->addCommand(effect->createSetEffectLocationCommand(
            this, std::max<qint64>(0, effect->startFrame() - gap), effect->row()));
        macro->addCommand(effect->createSetEffectDurationCommand(this, frames));
    }
    runMacro(macro, m_selected.size() == 1 ? tr("Expand Selected Effect") : tr("Expand Selected Effects"));
}

void EffectSelection::growSelection(double scale)
{
    if (m_selected.isEmpty())
        return;
    auto* macro = new MacroCommand(this, true);
    const QList<Effect*> sorted = sortedSelection();
    Q_UNUSED(scale)
    for (Effect* effect : sorted) {
        // The gaps are measured from the stored extent; the commands are made
        // while resizing, so the transient overlap of the longer duration is
        // not refused before the start moves.
        effect->setLeftResizeDelta(0);
        effect->setRightResizeDelta(0);
        effect->setLeftResizing(true);
        effect->setRightResizing(true);
        const qint64 left = effect->framesToLeftNeighbor();
        const qint64 right = effect->framesToRightNeighbor();
        const qint64 start = effect->startFrame();
        qint64 frames = effect->currentDuration() + left + right;
        if (frames <= 0)
            frames = 1;
        // An effect at 30 with 10 frames, a left gap of 10 and a right gap of 20 gets 40 frames
        // and start 20, so it ends at 60.
        macro->addCommand(effect->createSetEffectDurationCommand(this, frames));
        macro->addCommand(effect->createSetEffectLocationCommand(this, std::max<qint64>(0, start - left), effect->row()));
        // The grown extent, live, so the next effect measures its gaps against it.
        effect->setLeftResizeDelta(-left);
        effect->setRightResizeDelta(left + right);
    }
    // The live extents are reset only after all effects have been measured. Resetting each one at
    // once would let the next effect see the old extent and claim the same gap again.
    for (Effect* effect : sorted) {
        effect->setLeftResizing(false);
        effect->setRightResizing(false);
        effect->setLeftResizeDelta(0);
        effect->setRightResizeDelta(0);
    }
    runMacro(macro, m_selected.size() == 1 ? tr("Expand Selected Effect") : tr("Expand Selected Effects"));
}

// ---------------------------------------------------------------- fades

void EffectSelection::setChangingFadeIn(bool on)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setChangingFadeIn(on);
}

bool EffectSelection::setFadeInDelta(qint64 frames)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setFadeInDelta(frames);
    // A fade change moves neither start nor duration, so there is no collision to test and the
    // result is always true.
    return true;
}

void EffectSelection::setChangingFadeOut(bool on)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setChangingFadeOut(on);
}

bool EffectSelection::setFadeOutDelta(qint64 frames)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setFadeOutDelta(frames);
    return true;
}

bool EffectSelection::registerFadeInChange()
{
    if (m_selected.isEmpty())
        return true;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        qint64 fadeIn = effect->fadeIn() + effect->getFadeDelta();
        // The fade-in may fill only what the fade-out leaves. With duration 100, fade-out 30,
        // fade-in 20 and delta 60, the sum 80 is cut to 70. The lower bound is applied last, so
        // the result is never negative.
        fadeIn = std::max<qint64>(0, std::min(fadeIn, effect->duration() - effect->fadeOut()));
        macro->addCommand(effect->createSetEffectFadeCommand(this, fadeIn, effect->fadeOut()));
    }
    return runMacro(macro,
                    macro->commandCount() == 1 ? tr("Change Effect's Fade In") : tr("Change Effects' Fade In"));
}

bool EffectSelection::registerFadeOutChange()
{
    if (m_selected.isEmpty())
        return true;
    auto* macro = new MacroCommand(this, true);
    for (Effect* effect : std::as_const(m_selected)) {
        // The delta is subtracted because moving the handle to the right shortens a fade-out. With
        // duration 100, fade-in 40, fade-out 20 and delta -50, the result 70 is cut to 60.
        qint64 fadeOut = effect->fadeOut() - effect->getFadeDelta();
        fadeOut = std::max<qint64>(0, std::min(fadeOut, effect->duration() - effect->fadeIn()));
        macro->addCommand(effect->createSetEffectFadeCommand(this, effect->fadeIn(), fadeOut));
    }
    return runMacro(macro,
                    macro->commandCount() == 1 ? tr("Change Effect's Fade Out") : tr("Change Effects' Fade Out"));
}

void EffectSelection::setMayChangeFade(bool may)
{
    for (Effect* effect : std::as_const(m_selected))
        effect->setMayChangeFade(may);
}
