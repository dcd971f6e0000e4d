/*
 * Declares an undoable edit that keeps two full snapshots of a group's numbering and of its gap
 * flag.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;

// Closes the gaps of a group's hand-made numbering.
class RemoveNodeOrderGapsCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    // numbers and enabled describe the group before the edit.
    RemoveNodeOrderGapsCommand(QObject* parent, Group* group, QList<int> numbers, bool enabled);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    QList<int> m_before;
    QList<int> m_after;
    bool m_enabledBefore;
    bool m_enabledAfter = false;
};
