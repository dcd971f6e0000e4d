/*
 * Deletes an effect by setting its deleted flag, and clears the flag for undo. The effect is
 * looked up again by uid on each run, and that lookup finds deleted effects too, which undo relies
 * on.
 */
#include "undo/deleteeffectcommand.h"

DeleteEffectCommand::DeleteEffectCommand(const QString& showUid, const QString& effectUid, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effectUid(effectUid), m_showUid(showUid)
{
    setDescription(tr("Delete Effect"));
}

bool DeleteEffectCommand::execute()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return false;
    effect->setDeleted(true);
    // Scrolls to where the effect was, so the user sees what changed.
    ensureEffectPartVisible(m_showUid, *effect, Effect::WholeEffect);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void DeleteEffectCommand::undo()
{
    // With the show or effect gone, neither the flag nor the show's change stamp is touched.
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid)) {
        effect->setDeleted(false);
        ensureEffectPartVisible(m_showUid, *effect, Effect::WholeEffect);
        MakeActiveShowDirtyCommand::undo();
    }
}

void DeleteEffectCommand::redo()
{
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid)) {
        effect->setDeleted(true);
        ensureEffectPartVisible(m_showUid, *effect, Effect::WholeEffect);
        MakeActiveShowDirtyCommand::redo();
    }
}
