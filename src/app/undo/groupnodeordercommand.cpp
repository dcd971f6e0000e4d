/*
 * Swaps a group's whole node order between two snapshots, which a subclass's execute must have
 * filled, then updates the shows' modification times.
 */
#include "groupnodeordercommand.h"

GroupNodeOrderCommand::GroupNodeOrderCommand(QObject* parent, Group* group)
    : MakeAllShowsDirtyCommand(parent), m_group(group)
{
}

void GroupNodeOrderCommand::undo()
{
    if (m_group)
        m_group->restoreNodeOrderState(m_before);
    MakeAllShowsDirtyCommand::undo();
}

void GroupNodeOrderCommand::redo()
{
    if (m_group)
        m_group->restoreNodeOrderState(m_after);
    MakeAllShowsDirtyCommand::redo();
}
