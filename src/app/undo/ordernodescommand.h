#pragma once

#include "makeallshowsdirtycommand.h"

#include <QList>
#include <QPointer>

class Group;
class OrderedNode;

// Orders a group's nodes automatically by a layout, raster flag and mode.
class OrderNodesCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    OrderNodesCommand(QObject* parent, Group* group, int layout, bool raster, int mode, bool sorted,
                      bool reuseExistingOrder);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    QList<OrderedNode*> m_oldOrder;
    int m_mode;
    int m_oldMode = 0;
    int m_layout;
    int m_oldLayout = 0;
    bool m_raster;
    bool m_oldRaster = false;
    bool m_sorted;
    bool m_reuse;
    bool m_oldReuse = false;
};
