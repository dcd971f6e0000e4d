/*
 * Runs a group's move or resize as a macro and sets the group's coverage whole afterwards: the
 * state from before on undo, the state from after on redo.
 */
#include "groupcoveragemacrocommand.h"

GroupCoverageMacroCommand::GroupCoverageMacroCommand(QObject* parent, bool addToUndoManager, Group* group,
                                                     const Group::Coverage& before)
    : MacroCommand(parent, addToUndoManager), m_group(group), m_before(before)
{
    Q_ASSERT(group);
}

bool GroupCoverageMacroCommand::execute()
{
    if (!executeChildren())
        return false;
    // Taken once all children have run, so it holds their combined result.
    if (m_group)
        m_after = m_group->coverage();
    addToUndoManager();
    return true;
}

void GroupCoverageMacroCommand::undo()
{
    MacroCommand::undo();
    // Must follow the children's undo, which can disturb the order restored here.
    if (m_group)
        m_group->restoreCoverage(m_before);
}

void GroupCoverageMacroCommand::redo()
{
    MacroCommand::redo();
    if (m_group)
        m_group->restoreCoverage(m_after);
}
