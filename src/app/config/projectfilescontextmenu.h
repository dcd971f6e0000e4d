#pragma once

#include "controllercontextmenu.h"

// The project show list's menu: copy, render or save the selected shows.
// copyAllRemote and renderAllShows are for the page's own buttons; no
// action of the menu emits them.
class ProjectFilesContextMenu : public ControllerContextMenu
{
    Q_OBJECT
public:
    // parent is the view: the actions become its right-click menu.
    explicit ProjectFilesContextMenu(QWidget* parent);

signals:
    void copyRemote();
    void renderSelectedShows();
    void saveToDisk();
    void copyAllRemote();
    void renderAllShows();
};
