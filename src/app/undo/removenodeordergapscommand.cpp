/*
 * Lets a group close the gaps in its node order, then replays the outcome from snapshots: undo and
 * redo write back stored numbers and the stored flag instead of computing them again.
 */
#include "removenodeordergapscommand.h"

#include "groups/group.h"

RemoveNodeOrderGapsCommand::RemoveNodeOrderGapsCommand(QObject* parent, Group* group, QList<int> numbers,
                                                       bool enabled)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_before(numbers), m_after(numbers), m_enabledBefore(enabled)
{
}

bool RemoveNodeOrderGapsCommand::execute()
{
    // A live group is a precondition here; undo and redo tolerate one that has since been
    // destroyed.
    Q_ASSERT(m_group);
    m_after = m_group->handleRemoveNodeOrderGaps();
    // Read after the gaps are handled, so redo restores the flag as that call left it.
    m_enabledAfter = m_group->enableRemoveNodeOrderGaps();
    setDescription(tr("Remove Node Order Gaps"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void RemoveNodeOrderGapsCommand::undo()
{
    if (m_group) {
        m_group->enableRemoveNodeOrderGaps(m_enabledBefore);
        m_group->setNodeOrderNumbers(m_before);
    }
    MakeAllShowsDirtyCommand::undo();
}

void RemoveNodeOrderGapsCommand::redo()
{
    if (m_group) {
        m_group->enableRemoveNodeOrderGaps(m_enabledAfter);
        m_group->setNodeOrderNumbers(m_after);
    }
    MakeAllShowsDirtyCommand::redo();
}
