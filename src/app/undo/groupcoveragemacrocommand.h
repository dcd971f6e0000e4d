#pragma once

#include "groups/group.h"
#include "macrocommand.h"

#include <QPointer>

// A group's move or resize: the outline's position (and, for a resize, its
// points) and the order and exclusion changes. Its children, undone one after
// another, put the order back while the outline is still where the step left
// it, where the group may cover none of its nodes or others, and a sorted
// group orders itself there and drops the numbers it keeps by hand; so once
// they all have run, the group's node order and excluded nodes are put back
// whole as they stood, hand-made numbers included. A move that only sets the
// position leaves the order to follow the outline; undone, the group takes
// the numbers it had back the same way.
class GroupCoverageMacroCommand : public MacroCommand
{
    Q_OBJECT
public:
    // before: the group's coverage when the move or resize began.
    GroupCoverageMacroCommand(QObject* parent, bool addToUndoManager, Group* group, const Group::Coverage& before);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    Group::Coverage m_before;
    Group::Coverage m_after;
};
