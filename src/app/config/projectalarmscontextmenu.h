#pragma once

#include "controllercontextmenu.h"

// The project alarm list's menu.
class ProjectAlarmsContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ProjectAlarmsContextMenu(QWidget* parent);

signals:
    void copySelectedRight();
    void copyAllRight();
    void remove();
};
