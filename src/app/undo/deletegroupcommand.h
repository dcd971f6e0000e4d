#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;
class GroupListModel;
class MapWidget;

// Takes a group off the map into the model's deleted list, where it stays;
// undo brings it back at its place in the list.
class DeleteGroupCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    DeleteGroupCommand(QObject* parent, MapWidget* map, GroupListModel* model, Group* group);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    MapWidget* m_map;
    QPointer<Group> m_group;
    GroupListModel* m_model;
    // Where the group stood in the list: undo puts it back there.
    int m_row = -1;
};
