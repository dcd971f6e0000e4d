#pragma once

#include "controllercontextmenu.h"

// The project trigger list's menu: copy to the connected controller, delete a
// slot, and load or save the whole list as a file.
class ProjectTriggersContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ProjectTriggersContextMenu(QWidget* parent);

signals:
    void copySelectedRight();
    void copyAllRight();
    void remove();
    void importTriggers();
    void exportTriggers();
};
