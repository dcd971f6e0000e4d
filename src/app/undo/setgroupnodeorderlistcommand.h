/*
 * Holds two full sets of node order, layout, raster and mode: the one to put on and the one found
 * on the group.
 */
#pragma once

#include "makeallshowsdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;
class OrderedNode;

// Puts a whole recorded node order, with its layout settings, on a group.
class SetGroupNodeOrderListCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupNodeOrderListCommand(QObject* parent, Group& group, const QList<OrderedNode*>& list, int layout,
                                 bool raster, int mode);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    // The nodes are only pointed to, so they must outlive the command for undo and redo to work.
    QList<OrderedNode*> m_list;
    int m_layout;
    bool m_raster;
    int m_mode;
    QList<OrderedNode*> m_oldList;
    int m_oldLayout = 0;
    bool m_oldRaster = false;
    int m_oldMode = 0;
};
