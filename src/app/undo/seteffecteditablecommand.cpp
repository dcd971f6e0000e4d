/*
 * Switches an effect's editable flag through a lookup by show and effect uid, made afresh in
 * execute, undo and redo. If the effect is not found, execute fails without recording a step,
 * while undo and redo change nothing.
 */
#include "undo/seteffecteditablecommand.h"

SetEffectEditableCommand::SetEffectEditableCommand(Effect* effect, bool editable, QObject* parent)
    : Command(parent, true), m_effectUid(effect->uid()), m_showUid(effect->showUid()), m_new(editable)
{
}

bool SetEffectEditableCommand::execute()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return false;
    m_old = effect->editable();
    effect->setEditable(m_new);
    setDescription(m_new ? tr("Set Effect Editable") : tr("Set Effect Uneditable"));
    addToUndoManager();
    return true;
}

void SetEffectEditableCommand::undo()
{
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid))
        effect->setEditable(m_old);
}

void SetEffectEditableCommand::redo()
{
    if (Effect* effect = getEffectByUid(m_showUid, m_effectUid))
        effect->setEditable(m_new);
}
