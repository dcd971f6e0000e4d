#pragma once

#include "groups/group.h"
#include "macrocommand.h"

#include <QPointer>

// A group's resize: the outline's point moves and the position, order and
// exclusion changes. Its children, undone one after another, put the order
// back while the outline is still at the other size, where the group may
// cover none of its nodes, and a sorted group orders itself there; so once
// they all have run, the group's node order and excluded nodes are put back
// whole as they stood at that size, hand-made numbers included.
class GroupResizeMacroCommand : public MacroCommand
{
    Q_OBJECT
public:
    // before: the group's coverage when the resize began.
    GroupResizeMacroCommand(QObject* parent, bool addToUndoManager, Group* group, const Group::Coverage& before);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    Group::Coverage m_before;
    Group::Coverage m_after;
};
