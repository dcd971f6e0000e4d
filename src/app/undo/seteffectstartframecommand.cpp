/*
 * Writes a new start frame to an effect, then checks the placement and scrolls to the effect's
 * start. With m_preventOverlap on, an invalid placement is refused and the old start written back;
 * with it off, the check is skipped. The switch is read only in execute, so it must be set before
 * that call.
 */
#include "undo/seteffectstartframecommand.h"

#include "effects/effect.h"

SetEffectStartFrameCommand::SetEffectStartFrameCommand(Effect* effect, qint64 startFrame, QObject* parent)
    : EffectCommand(effect, parent), m_new(startFrame)
{
    setDescription(tr("Set Effect Start"));
}

bool SetEffectStartFrameCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_old = e->startFrame();
    e->setStartFrame(m_new);
    // The check follows the write because placementValid is given no proposed start and so judges
    // the one already set.
    if (m_preventOverlap && !placementValid()) {
        refuse(tr("Invalid effect start time.           "),
               tr("The entered start time causes this effect to overlap another effect's time frame. Please enter "
                  "a different value."));
        e->setStartFrame(m_old);
        return false;
    }
    scrollTo(*e, Effect::EffectStart);
    setDescription(tr("Set Effect Start"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectStartFrameCommand::undo()
{
    if (Effect* e = effect()) {
        e->setStartFrame(m_old);
        scrollTo(*e, Effect::EffectStart);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectStartFrameCommand::redo()
{
    if (Effect* e = effect()) {
        e->setStartFrame(m_new);
        scrollTo(*e, Effect::EffectStart);
        MakeActiveShowDirtyCommand::redo();
    }
}
