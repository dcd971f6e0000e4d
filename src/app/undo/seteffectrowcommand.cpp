/*
 * Moves an effect to another row, testing the placement only once the row is written and putting
 * the old row back if the test fails. A refused move is not recorded and does not reach the base
 * command. Undo and redo write their row without a new test.
 */
#include "undo/seteffectrowcommand.h"

#include "effects/effect.h"

// The row arrives as qint64 but is kept as int, so callers must pass a value within int range.
SetEffectRowCommand::SetEffectRowCommand(Effect* effect, qint64 row, QObject* parent)
    : EffectCommand(effect, parent), m_new(int(row))
{
    setDescription(tr("Set Effect Row"));
}

bool SetEffectRowCommand::execute()
{
    Effect* e = effect();
    if (!e)
        return false;
    m_old = e->row();
    e->setRow(m_new);
    if (!placementValid()) {
        refuse(tr("Invalid effect row.          "),
               tr("The entered row causes this effect to overlap another effect's time frame. Please enter a "
                  "different value."));
        e->setRow(m_old);
        return false;
    }
    setDescription(tr("Set Effect Row"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetEffectRowCommand::undo()
{
    if (Effect* e = effect()) {
        e->setRow(m_old);
        MakeActiveShowDirtyCommand::undo();
    }
}

void SetEffectRowCommand::redo()
{
    if (Effect* e = effect()) {
        e->setRow(m_new);
        MakeActiveShowDirtyCommand::redo();
    }
}
