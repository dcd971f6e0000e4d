#include "undo/combinegroupscommand.h"

#include "groups/group.h"
#include "map/grouplayer.h"

CombineGroupsCommand::CombineGroupsCommand(QList<Group*>& groups, QObject* parent, GroupLayer* layer)
    : MakeActiveShowDirtyCommand(parent), m_layer(layer), m_groups(groups)
{
}

bool CombineGroupsCommand::execute()
{
    if (m_groups.isEmpty())
        return true;
    m_combined = m_layer->combineGroups(m_groups);
    setDescription(tr("Combine Groups"));
    addToUndoManager();
    return true;
}

void CombineGroupsCommand::undo()
{
    if (!m_combined)
        return;
    m_layer->clearGroupSelection();
    m_layer->removeGroup(m_combined);
    for (Group* group : m_groups)
        m_layer->addGroup(group);
}

void CombineGroupsCommand::redo()
{
    if (!m_combined)
        return;
    for (Group* group : m_groups)
        m_layer->removeGroup(group);
    m_layer->addGroup(m_combined);
    m_layer->prepare_SetCurrentGroup(m_combined->uid());
}
