/*
 * Swaps a group's excluded nodes for a new list and puts the former list back on undo. If the
 * group has been destroyed, undo and redo still stamp the shows.
 */
#include "excludenodescommand.h"

#include "groups/group.h"

ExcludeNodesCommand::ExcludeNodesCommand(QObject* parent, Group* group, const QList<OrderedNode*>& nodes)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_nodes(nodes)
{
}

bool ExcludeNodesCommand::execute()
{
    Q_ASSERT(m_group);
    // Must be read before the new list is set, or undo would have nothing to restore.
    m_old = m_group->excludedNodes();
    m_group->setExcludedNodes(m_nodes);
    setDescription(tr("Exclude Nodes from Group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void ExcludeNodesCommand::undo()
{
    if (m_group)
        m_group->setExcludedNodes(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void ExcludeNodesCommand::redo()
{
    if (m_group)
        m_group->setExcludedNodes(m_nodes);
    MakeAllShowsDirtyCommand::redo();
}
