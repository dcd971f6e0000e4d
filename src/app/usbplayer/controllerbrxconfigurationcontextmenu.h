#pragma once

#include "config/controllercontextmenu.h"

// The player configuration table's menu: one action, shared with the page's
// tool bar, that copies the player's configuration into the project.
class ControllerBrxConfigurationContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    explicit ControllerBrxConfigurationContextMenu(QWidget* parent);

signals:
    void copyLeft();
};
