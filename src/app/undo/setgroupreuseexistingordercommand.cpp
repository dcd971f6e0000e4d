#include "setgroupreuseexistingordercommand.h"

SetGroupReuseExistingOrderCommand::SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse)
    : GroupNodeOrderCommand(parent, group), m_reuse(reuse)
{
}

bool SetGroupReuseExistingOrderCommand::execute()
{
    Q_ASSERT(m_group);
    m_before = m_group->nodeOrderState();
    m_group->coveredNodes();
    Group::NodeOrderState state = m_group->nodeOrderState();
    // Switched on, the group keeps the numbers its nodes have now: the
    // switch alone renumbers nothing, whatever numbers it kept before.
    if (m_reuse && !state.reuseExistingOrder)
        state.sameIndexOrder = state.order;
    state.reuseExistingOrder = m_reuse;
    m_group->restoreNodeOrderState(state);
    // Numbered under the switch now, not at the next frame, so that redo
    // gives back the order the step gave.
    m_group->coveredNodes();
    m_after = m_group->nodeOrderState();
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}
