#pragma once

#include "groupnodeordercommand.h"

// One step of numbering nodes by hand: the node at an index of the group's
// node order gets the group's current node number, which then moves on.
// Given with Control held, the number is kept as given: the step switches
// the group's keep-numbers switch on, and its undo gives back the order and
// the switch as they were.
class SetGroupNodeOrderCommand : public GroupNodeOrderCommand
{
    Q_OBJECT
public:
    SetGroupNodeOrderCommand(QObject* parent, Group* group, int curIndex, bool ctrlMode);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    int m_index;
    bool m_ctrlMode;
    int m_nodeNumberBefore = 0;
    int m_nodeNumberAfter = 1;
};
