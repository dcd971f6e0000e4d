#pragma once

#include "groupnodeordercommand.h"

// Switches whether a group keeps the numbers given by hand to the same nodes.
// Switched off, the group numbers its nodes again: undo and redo give back
// its whole node order as it stood before and after, with the switch.
class SetGroupReuseExistingOrderCommand : public GroupNodeOrderCommand
{
    Q_OBJECT
public:
    SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse);
    bool execute() override;

private:
    bool m_reuse;
};
