/*
 * Replaces several groups with the one the layer combines from them, and on undo puts the
 * originals back in their former places. The rows are worked out while the originals are still
 * listed, and undo() must add the groups in the order of m_groups, since each row counts on that
 * order.
 */
#include "undo/combinegroupscommand.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"

CombineGroupsCommand::CombineGroupsCommand(QList<Group*>& groups, QObject* parent, GroupLayer* layer)
    : MakeActiveShowDirtyCommand(parent), m_layer(layer), m_groups(groups)
{
}

// The row each group goes back to when the groups are put back one after
// another in their order, so that the list is again as it is now.
static QList<int> rowsToPutBack(const QList<Group*>& list, const QList<Group*>& groups)
{
    // With the list A B C D and the groups C, A, the row of C is 1, as A is not back yet, and that
    // of A is 0. Putting them into B D gives B C D, then A B C D.
    QList<int> rows;
    rows.reserve(groups.size());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QList<Group*> later = groups.mid(i + 1);
        const qsizetype at = list.indexOf(groups.at(i));
        // A group that is not in the list gets -1.
        int row = at < 0 ? -1 : 0;
        for (qsizetype k = 0; k < at; ++k) {
            if (!later.contains(list.at(k)))
                ++row;
        }
        rows.append(row);
    }
    return rows;
}

bool CombineGroupsCommand::execute()
{
    // Nothing is recorded for an empty list, and m_combined stays null, so undo() and redo() do
    // nothing.
    if (m_groups.isEmpty())
        return true;
    m_rows = rowsToPutBack(GroupListModel::Instance()->groupList(), m_groups);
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
    // The combined group leaves first, because the rows were counted without it.
    m_layer->removeGroup(m_combined);
    for (qsizetype i = 0; i < m_groups.size(); ++i)
        m_layer->addGroup(m_groups.at(i), m_rows.value(i, -1));
}

void CombineGroupsCommand::redo()
{
    if (!m_combined)
        return;
    // Counted again from the list as it stands now, before the groups are removed, so the next
    // undo() matches it.
    m_rows = rowsToPutBack(GroupListModel::Instance()->groupList(), m_groups);
    for (Group* group : m_groups)
        m_layer->removeGroup(group);
    m_layer->addGroup(m_combined);
    m_layer->prepare_SetCurrentGroup(m_combined->uid());
}
