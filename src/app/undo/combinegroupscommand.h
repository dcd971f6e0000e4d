#pragma once

#include "undo/makeactiveshowdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;
class GroupLayer;

// Replaces groups with one group whose outline joins theirs. The replaced
// groups stay alive in the model's deleted list and in the combined group.
// It counts as a modification but stamps no show: the effects of the rows it
// hides are deleted by the commands that travel with it.
class CombineGroupsCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    CombineGroupsCommand(QList<Group*>& groups, QObject* parent, GroupLayer* layer);

    Group* combinedGroup() const { return m_combined; }

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    GroupLayer* m_layer;
    QList<Group*> m_groups;
    // Where undo puts each group back, in their order, to give the list as
    // it was before the combine.
    QList<int> m_rows;
    QPointer<Group> m_combined;
};
