#pragma once

#include "makeallshowsdirtycommand.h"

#include "groups/group.h"

#include <QPointer>

// Base of the steps that change a group's node order: undo and redo give
// back the whole order as it stood before and after the step.
class GroupNodeOrderCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    void undo() override;
    void redo() override;

protected:
    GroupNodeOrderCommand(QObject* parent, Group* group);

    QPointer<Group> m_group;
    Group::NodeOrderState m_before;
    Group::NodeOrderState m_after;
};
