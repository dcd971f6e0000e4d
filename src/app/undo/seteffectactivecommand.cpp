/*
 * Sets an effect's active flag and remembers the earlier one. The effect is looked up by show and
 * effect uid on each run, so no pointer is kept; when the lookup finds nothing, execute fails and
 * undo and redo do nothing.
 */
#include "undo/seteffectactivecommand.h"

SetEffectActiveCommand::SetEffectActiveCommand(Effect* effect, bool active, QObject* parent)
    : Command(parent, true), m_effectUid(effect->uid()), m_showUid(effect->showUid()), m_new(active)
{
    setDescription(tr("Select Effect"));
}

bool SetEffectActiveCommand::execute()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return false;
    // Read here and not in the constructor, so undo returns to the state right before the change.
    m_old = effect->active();
    effect->setActive(m_new);
    setDescription(m_new ? tr("Select Effect") : tr("Deselect Effect"));
    addToUndoManager();
    return true;
}

void SetEffectActiveCommand::undo()
{
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid))
        effect->setActive(m_old);
}

void SetEffectActiveCommand::redo()
{
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid))
        effect->setActive(m_new);
}
