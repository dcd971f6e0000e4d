/*
 * Builds a menu with one entry and passes its trigger on as add().
 */
#include "groupcontextmenu.h"

#include <QAction>

GroupContextMenu::GroupContextMenu(QWidget* parent) : ContextMenu(parent)
{
    connect(appendAddAction(tr("Add to Map")), &QAction::triggered, this, &GroupContextMenu::add);
    addToWidget(parent);
}
