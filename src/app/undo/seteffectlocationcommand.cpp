/*
 * Writes a start frame and a row to an effect as one undo step, reading both old values just
 * before. Undo puts the old pair back and redo writes the new pair again; when effect() yields
 * null, nothing is written and the base command is not run.
 */
#include "undo/seteffectlocationcommand.h"

#include "effects/effect.h"

SetEffectLocationCommand::SetEffectLocationCommand(Effect* effect, qint64 startFrame, int row, QObject* parent)
    : EffectCommand(effect, parent), m_newStart(startFrame), m_newRow(row)
{
    setDescription(tr("Move Effect"));
}

bool SetEffectLocationCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_oldStart = e->startFrame();
    m_oldRow = e->row();
    e->setStartFrame(m_newStart);
    e->setRow(m_newRow);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectLocationCommand::undo()
{
    if (Effect* e = effect()) {
        e->setStartFrame(m_oldStart);
        e->setRow(m_oldRow);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectLocationCommand::redo()
{
    if (Effect* e = effect()) {
        e->setStartFrame(m_newStart);
        e->setRow(m_newRow);
        MakeActiveShowDirtyCommand::redo();
    }
}
