/*
 * Changes an effect's duration by writing first and checking afterwards: the zero and placement
 * tests look at the effect as it then stands, and a refusal writes the old duration back. Only an
 * accepted change scrolls to the effect's end, is recorded and reaches the base command; undo and
 * redo write without checking again.
 */
#include "undo/seteffectdurationcommand.h"

#include "effects/effect.h"

// The right-resizing state is sampled here, so execute uses the value from construction even if
// the effect's flag changes in between.
SetEffectDurationCommand::SetEffectDurationCommand(Effect* effect, qint64 frames, QObject* parent)
    : EffectCommand(effect, parent), m_rightResizing(effect->rightResizing()), m_new(frames)
{
    setDescription(tr("Set Effect Duration"));
}

bool SetEffectDurationCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_old = e->duration();
    e->setDuration(m_new);
    // Tests the duration read back from the effect, not m_new, so what the setter stored is what
    // counts.
    if (e->duration() == 0) {
        refuse(tr("Invalid duration value.          "),
               tr("The duration cannot be 0. Please enter a different value."));
        e->setDuration(m_old);
        return false;
    }
    if (!m_rightResizing && m_preventOverlap && !placementValid()) {
        refuse(tr("Invalid effect duration.          "),
               tr("The entered duration causes this effect to overlap another effect's time frame. Please enter a "
                  "different value."));
        e->setDuration(m_old);
        return false;
    }
    scrollTo(*e, Effect::EffectEnd);
    setDescription(tr("Set Effect Duration"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectDurationCommand::undo()
{
    if (Effect* e = effect()) {
        e->setDuration(m_old);
        scrollTo(*e, Effect::EffectEnd);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectDurationCommand::redo()
{
    if (Effect* e = effect()) {
        e->setDuration(m_new);
        scrollTo(*e, Effect::EffectEnd);
        MakeActiveShowDirtyCommand::redo();
    }
}
