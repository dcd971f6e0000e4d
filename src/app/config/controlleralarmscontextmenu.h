#pragma once

#include "controllercontextmenu.h"

// The connected controller's alarm list menu: every action needs the
// connection.
class ControllerAlarmsContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ControllerAlarmsContextMenu(QWidget* parent);

signals:
    void copySelectedLeft();
    void copyAllLeft();
    void remove();
};
