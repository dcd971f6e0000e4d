/*
 * Pairs the wanted selection state with the earlier one, which the caller must supply.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;
class GroupLayer;

// Selects or deselects a group on the group layer.
class SetGroupActiveCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupActiveCommand(GroupLayer* layer, Group* group, bool active, bool previous);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    // QPointers turn null when their object is deleted; undo and redo then skip the selection.
    QPointer<GroupLayer> m_layer;
    QPointer<Group> m_group;
    bool m_active;
    bool m_previous;
};
