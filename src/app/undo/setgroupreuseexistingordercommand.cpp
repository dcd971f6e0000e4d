#include "setgroupreuseexistingordercommand.h"

SetGroupReuseExistingOrderCommand::SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_reuse(reuse)
{
}

bool SetGroupReuseExistingOrderCommand::execute()
{
    Q_ASSERT(m_group);
    m_before = m_group->nodeOrderState();
    m_group->setReuseExistingOrder(m_reuse);
    // Numbered under the switch now, not at the next frame, so that redo
    // has the order the step gave.
    m_group->clearCache();
    m_group->coveredNodes();
    m_after = m_group->nodeOrderState();
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupReuseExistingOrderCommand::undo()
{
    if (m_group)
        m_group->restoreNodeOrderState(m_before);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupReuseExistingOrderCommand::redo()
{
    if (m_group)
        m_group->restoreNodeOrderState(m_after);
    MakeAllShowsDirtyCommand::redo();
}
