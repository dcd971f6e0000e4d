/*
 * Moves one entry in a group's node order between two snapshots, which the base class puts back on
 * undo and redo.
 */
#include "movenodeorderentrycommand.h"

MoveNodeOrderEntryCommand::MoveNodeOrderEntryCommand(QObject* parent, Group* group, int curIndex, int newIndex,
                                                     bool sorted)
    : GroupNodeOrderCommand(parent, group), m_curIndex(curIndex), m_newIndex(newIndex), m_sorted(sorted)
{
}

bool MoveNodeOrderEntryCommand::execute()
{
    // Checked before anything changes, so a refused move or a destroyed group leaves no undo step.
    if (!m_group || !m_group->canSetNodeOrder(m_curIndex, m_newIndex)) {
        setLastError(tr("The group has no node order entry to move from %1 to %2.").arg(m_curIndex).arg(m_newIndex));
        return false;
    }
    m_before = m_group->nodeOrderState();
    m_group->setNodeOrder(m_curIndex, m_newIndex, m_sorted);
    m_after = m_group->nodeOrderState();
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}
