#pragma once

#include "groupnodeordercommand.h"

// Orders a group's nodes automatically by a layout, raster flag and mode.
// Undo and redo give back the group's whole node order and settings as they
// stood before and after, numbered by hand or not.
class OrderNodesCommand : public GroupNodeOrderCommand
{
    Q_OBJECT
public:
    // What undo gives back is read when the step is taken.
    OrderNodesCommand(QObject* parent, Group* group, int layout, bool raster, int mode);
    bool execute() override;

private:
    int m_mode;
    int m_layout;
    bool m_raster;
};
