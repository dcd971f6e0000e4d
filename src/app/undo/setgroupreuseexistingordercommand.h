#pragma once

#include "makeallshowsdirtycommand.h"

#include "groups/group.h"

#include <QPointer>

// Switches whether a group keeps the numbers given by hand to the same nodes.
// Switched off, the group numbers its nodes again: undo and redo give back
// its whole node order as it stood before and after, with the switch.
class SetGroupReuseExistingOrderCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupReuseExistingOrderCommand(QObject* parent, Group* group, bool reuse);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    bool m_reuse;
    Group::NodeOrderState m_before;
    Group::NodeOrderState m_after;
};
