/*
 * Declares an edit that holds both the new and the former exclusion list whole, so undo and redo
 * set a list and work out no differences.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;
class OrderedNode;

// Replaces a group's list of excluded nodes.
class ExcludeNodesCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    ExcludeNodesCommand(QObject* parent, Group* group, const QList<OrderedNode*>& nodes);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    QList<OrderedNode*> m_nodes;
    // Empty until execute() fills it.
    QList<OrderedNode*> m_old;
};
