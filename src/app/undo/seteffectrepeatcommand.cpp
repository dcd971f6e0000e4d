/*
 * Writes a new repeat count to an effect after reading the old one, which undo writes back.
 * Execute records the step before handing over to MakeActiveShowDirtyCommand; a null effect() ends
 * each call with nothing written and the base not run.
 */
#include "undo/seteffectrepeatcommand.h"

#include "effects/effect.h"

SetEffectRepeatCommand::SetEffectRepeatCommand(Effect* effect, int count, QObject* parent)
    : EffectCommand(effect, parent), m_new(count)
{
    setDescription(tr("Set Effect Repeat"));
}

bool SetEffectRepeatCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_old = e->effectRepeat();
    e->setEffectRepeat(m_new);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectRepeatCommand::undo()
{
    if (Effect* e = effect()) {
        e->setEffectRepeat(m_old);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectRepeatCommand::redo()
{
    if (Effect* e = effect()) {
        e->setEffectRepeat(m_new);
        MakeActiveShowDirtyCommand::redo();
    }
}
