#pragma once

#include "shell/contextmenu.h"

// The element picker's menu on an effect type: "Add to Timeline".
class EffectContextMenu : public ContextMenu
{
    Q_OBJECT
public:
    explicit EffectContextMenu(QWidget* parent);

signals:
    void add();
};
