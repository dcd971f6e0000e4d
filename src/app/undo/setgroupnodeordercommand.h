#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;

// One step of numbering nodes by hand: the node at an index of the group's
// node order gets the group's current node number, which then moves on.
class SetGroupNodeOrderCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupNodeOrderCommand(QObject* parent, Group* group, int curIndex, int orderNumber, bool sorted,
                             bool ctrlMode, bool rowColumn);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    int m_index;
    int m_nodeNumberBefore = 0;
    int m_nodeNumberAfter = 1;
    int m_oldOrderNumber;
    bool m_sortedAtConstruction;
    bool m_ctrlMode;
    bool m_reuse = false;
    bool m_rowColumnAtExecute = false;
    bool m_rowColumn;
};
