#include "setgroupnodeordercommand.h"

#include "groups/group.h"

SetGroupNodeOrderCommand::SetGroupNodeOrderCommand(QObject* parent, Group* group, int curIndex, int orderNumber,
                                                   bool sorted, bool ctrlMode, bool rowColumn)
    : MakeAllShowsDirtyCommand(parent),
      m_group(group),
      m_index(curIndex),
      m_oldOrderNumber(orderNumber),
      m_sortedAtConstruction(sorted),
      m_ctrlMode(ctrlMode),
      m_rowColumn(rowColumn)
{
}

bool SetGroupNodeOrderCommand::execute()
{
    Q_ASSERT(m_group);
    const int n = m_group->curNodeNum();
    m_reuse = m_group->reuseExistingOrder();
    m_rowColumnAtExecute = m_group->rowColumnMode();
    if (m_ctrlMode || n < m_group->numberOfPossibleNodes()) {
        m_nodeNumberBefore = n;
        m_nodeNumberAfter = n + 1;
        if (n < m_group->coveredNodes().size()) {
            m_group->setNodeOrder(m_index, n, false);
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
    if (m_group) {
        if (m_reuse) {
            m_group->setReuseExistingOrder(true);
            m_group->setNodeOrder(m_index, m_oldOrderNumber - 1, m_sortedAtConstruction);
        } else {
            m_group->setNodeOrder(m_nodeNumberBefore, m_rowColumnAtExecute ? m_oldOrderNumber - 1 : m_index,
                                  m_sortedAtConstruction);
        }
        m_group->setCurNodeNum(m_nodeNumberBefore);
    }
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupNodeOrderCommand::redo()
{
    if (m_group) {
        if (m_ctrlMode)
            m_group->setReuseExistingOrder(true);
        m_group->setNodeOrder(m_index, m_nodeNumberBefore, false);
        m_group->setCurNodeNum(m_nodeNumberAfter);
    }
    MakeAllShowsDirtyCommand::redo();
}
