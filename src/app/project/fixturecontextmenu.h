#pragma once

#include "shell/contextmenu.h"

// The element picker's menu for a fixture model: one action that adds the
// model to the map.
class FixtureContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit FixtureContextMenu(QWidget* parent);

signals:
    void add();
};
