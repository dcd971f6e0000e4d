#pragma once

#include "makeactiveshowdirtycommand.h"

#include <QPointer>

class Group;
class GroupListModel;
class MapWidget;

// Puts a new group on the map, selected and current. Undone and then
// dropped from the redo side, it destroys the group.
class AddGroupCommand : public MakeActiveShowDirtyCommand
{
    Q_OBJECT
public:
    AddGroupCommand(QObject* parent, MapWidget* map, GroupListModel* model, Group* group);
    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;
    Group* group() const { return m_group; }

private:
    MapWidget* m_map;
    QPointer<Group> m_previousCurrent;
    QPointer<Group> m_group;
    GroupListModel* m_model;
    bool m_keepSelection = false;
};
