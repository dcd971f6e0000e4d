/*
 * Writes a new end frame to an effect, then checks the result and puts the old end back if it is
 * refused. The end must lie after the start frame and, unless the effect was being right-resized
 * at construction, the placement must be valid. Undo and redo repeat the write and the scroll to
 * the end, but not the checks.
 */
#include "undo/seteffectdurationendcommand.h"

#include "effects/effect.h"

SetEffectDurationEndCommand::SetEffectDurationEndCommand(Effect* effect, qint64 end, QObject* parent)
    : EffectCommand(effect, parent), m_rightResizing(effect->rightResizing()), m_new(end)
{
    setDescription(tr("Set Effect Duration"));
}

bool SetEffectDurationEndCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_old = e->durationEnd();
    e->setDurationEnd(quint64(m_new));
    // The end is exclusive, so an effect starting at frame 100 needs an end of at least 101; an
    // end of 100 would leave it no frames and is refused.
    if (e->startFrame() >= e->durationEnd()) {
        // The old end goes back before refuse is called, so the effect is already restored while
        // the refusal is handled.
        e->setDurationEnd(quint64(m_old));
        refuse(tr("Invalid effect end time.             "),
               tr("The end time should be larger than the start time. Please enter a different end value."));
        return false;
    }
    if (!m_rightResizing && !placementValid()) {
        e->setDurationEnd(quint64(m_old));
        refuse(tr("Invalid effect end time.          "),
               tr("The entered end time causes this effect to overlap another effect's time frame. Please enter a "
                  "different end value."));
        return false;
    }
    scrollTo(*e, Effect::EffectEnd);
    setDescription(tr("Set Effect Duration"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectDurationEndCommand::undo()
{
    if (Effect* e = effect()) {
        e->setDurationEnd(quint64(m_old));
        scrollTo(*e, Effect::EffectEnd);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectDurationEndCommand::redo()
{
    if (Effect* e = effect()) {
        e->setDurationEnd(quint64(m_new));
        scrollTo(*e, Effect::EffectEnd);
        MakeActiveShowDirtyCommand::redo();
    }
}
