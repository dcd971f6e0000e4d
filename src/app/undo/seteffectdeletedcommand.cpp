/*
 * Writes an effect's deleted flag, keeping the earlier value for undo, and passes each run on to
 * MakeActiveShowDirtyCommand. Execute, undo and redo stop before any write once the QPointer to
 * the effect is null, and the base is then not called either.
 */
#include "undo/seteffectdeletedcommand.h"

SetEffectDeletedCommand::SetEffectDeletedCommand(Effect* effect, bool deleted, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effect(effect), m_new(deleted)
{
}

bool SetEffectDeletedCommand::execute()
{
    if (!m_effect)
        return false;
    m_old = m_effect->deleted();
    m_effect->setDeleted(m_new);
    setDescription(tr("Delete Effect"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectDeletedCommand::undo()
{
    if (!m_effect)
        return;
    m_effect->setDeleted(m_old);
    MakeActiveShowDirtyCommand::undo();
}

void SetEffectDeletedCommand::redo()
{
    if (!m_effect)
        return;
    m_effect->setDeleted(m_new);
    MakeActiveShowDirtyCommand::redo();
}
