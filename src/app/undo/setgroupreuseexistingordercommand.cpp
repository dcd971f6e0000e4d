#include "setgroupreuseexistingordercommand.h"

SetGroupReuseExistingOrderCommand::SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse)
    : GroupNodeOrderCommand(parent, group), m_reuse(reuse)
{
}

bool SetGroupReuseExistingOrderCommand::execute()
{
    Q_ASSERT(m_group);
    m_before = m_group->nodeOrderState();
    // Numbered under the switch now, so that redo gives back the order the
    // step gave.
    m_group->switchReuseExistingOrder(m_reuse);
    m_after = m_group->nodeOrderState();
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}
