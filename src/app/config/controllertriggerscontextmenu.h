#pragma once

#include "controllercontextmenu.h"

// The connected controller's trigger list menu: every action needs the
// connection.
class ControllerTriggersContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ControllerTriggersContextMenu(QWidget* parent);

signals:
    void copySelectedLeft();
    void copyAllLeft();
    void remove();
};
