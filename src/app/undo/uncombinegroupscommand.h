#pragma once

#include "undo/makeallshowsdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;
class GroupLayer;

// Brings back the groups a combined group was made of, as they were when
// combined. Counts as a modification but stamps no show.
class UncombineGroupsCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    UncombineGroupsCommand(Group* combined, QObject* parent, GroupLayer& layer);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    GroupLayer& m_layer;
    QList<Group*> m_groups;
    QPointer<Group> m_combined;
    // The combined group's row in the group list, where undo puts it back.
    int m_row = -1;
};
