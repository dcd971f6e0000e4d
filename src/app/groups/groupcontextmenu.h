#pragma once

#include "shell/contextmenu.h"

// The element picker's menu on a group type: "Add to Map".
class GroupContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit GroupContextMenu(QWidget* parent);

signals:
    void add();
};
