#pragma once

#include "config/controllercontextmenu.h"

// The project configuration table's menu: one action, shared with the page's
// tool bar, that copies the configuration to the connected player.
class ProjectBrxConfigurationContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    explicit ProjectBrxConfigurationContextMenu(QWidget* parent);

signals:
    void copyRight();
};
