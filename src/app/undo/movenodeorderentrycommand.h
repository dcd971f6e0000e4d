#pragma once

#include "groupnodeordercommand.h"

// Moves one entry of a group's node order (or gives it another number where
// the group numbers by hand), keeping the order as it was for undo.
class MoveNodeOrderEntryCommand : public GroupNodeOrderCommand
{
    Q_OBJECT
public:
    MoveNodeOrderEntryCommand(QObject* parent, Group* group, int curIndex, int newIndex, bool sorted);
    bool execute() override;

private:
    int m_curIndex;
    int m_newIndex;
    bool m_sorted;
};
