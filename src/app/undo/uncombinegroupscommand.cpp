/*
 * Swaps a combined group for the groups that the layer splits it into, and back, adding the same
 * group objects again each time. Once the combined group has been deleted, undo and redo do
 * nothing.
 */
#include "undo/uncombinegroupscommand.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"

UncombineGroupsCommand::UncombineGroupsCommand(Group* combined, QObject* parent, GroupLayer& layer)
    : MakeAllShowsDirtyCommand(parent), m_layer(layer), m_combined(combined)
{
}

bool UncombineGroupsCommand::execute()
{
    if (!m_combined)
        return true;
    // Taken before the split, while the group still has its row; redo takes it afresh from
    // removeGroup.
    m_row = int(GroupListModel::Instance()->groupList().indexOf(m_combined));
    m_groups = m_layer.uncombineGroups(m_combined);
    setDescription(tr("Uncombine Groups"));
    addToUndoManager();
    return true;
}

void UncombineGroupsCommand::undo()
{
    if (!m_combined)
        return;
    for (Group* group : m_groups)
        m_layer.removeGroup(group);
    m_layer.addGroup(m_combined, m_row);
    m_layer.prepare_SetCurrentGroup(m_combined->uid());
}

void UncombineGroupsCommand::redo()
{
    if (!m_combined)
        return;
    m_row = m_layer.removeGroup(m_combined);
    for (Group* group : m_groups)
        m_layer.addGroup(group);
    if (!m_groups.isEmpty())
        m_layer.setCurrentGroup(m_groups.first()->uid());
}
