#pragma once

#include "controllercontextmenu.h"

// The connected controller's file list menu. "Extract Project..." is further
// ruled by the view: only files that carry their project offer it.
class ControllerFilesContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ControllerFilesContextMenu(QWidget* parent);

signals:
    void add();
    void remove();
    void saveToDisk();
    void extractProject();
};
