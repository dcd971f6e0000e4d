#pragma once

#include "makeallshowsdirtycommand.h"

#include "groups/group.h"

#include <QPointer>

// Moves one entry of a group's node order (or gives it another number where
// the group numbers by hand), keeping the order as it was for undo.
class MoveNodeOrderEntryCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    MoveNodeOrderEntryCommand(QObject* parent, Group* group, int curIndex, int newIndex, bool sorted);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    int m_curIndex;
    int m_newIndex;
    bool m_sorted;
    Group::NodeOrderState m_before;
    Group::NodeOrderState m_after;
};
