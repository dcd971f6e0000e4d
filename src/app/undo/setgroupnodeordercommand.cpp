/*
 * Numbers one node by hand and advances the group's counter. Snapshots of the node order before
 * and after serve undo and redo through the base class, while the counter is kept here.
 */
#include "setgroupnodeordercommand.h"

SetGroupNodeOrderCommand::SetGroupNodeOrderCommand(QObject* parent, Group* group, int curIndex, bool ctrlMode)
    : GroupNodeOrderCommand(parent, group), m_index(curIndex), m_ctrlMode(ctrlMode)
{
}

bool SetGroupNodeOrderCommand::execute()
{
    Q_ASSERT(m_group);
    const int n = m_group->curNodeNum();
    if (m_ctrlMode || n < m_group->numberOfPossibleNodes()) {
        m_nodeNumberBefore = n;
        m_nodeNumberAfter = n + 1;
        // With five covered nodes, number 4 is still given out; at 5 only the counter moves and no
        // order is recorded.
        if (n < m_group->coveredNodes().size()) {
            // Taken before the switch is touched, so that undo brings back its old setting too.
            m_before = m_group->nodeOrderState();
            if (m_ctrlMode && !m_before.reuseExistingOrder)
                m_group->switchReuseExistingOrder(true);
            m_group->setNodeOrder(m_index, n, false);
            m_after = m_group->nodeOrderState();
            setDescription(tr("Change Node Order"));
            addToUndoManager();
        }
    }
    m_group->setCurNodeNum(n + 1);
    // Also the step that ends the numbering succeeds and stamps the shows:
    // it is an undo step like every other.
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupNodeOrderCommand::undo()
{
    GroupNodeOrderCommand::undo();
    if (m_group)
        m_group->setCurNodeNum(m_nodeNumberBefore);
}

void SetGroupNodeOrderCommand::redo()
{
    GroupNodeOrderCommand::redo();
    if (m_group)
        m_group->setCurNodeNum(m_nodeNumberAfter);
}
