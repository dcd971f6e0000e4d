/*
 * Sets up the project's trigger list with its menu factory, free item movement, and rows that can
 * be dragged and dropped.
 */
#include "projecttriggersview.h"

#include "projecttriggerscontextmenu.h"

ProjectTriggersView::ProjectTriggersView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ProjectTriggersContextMenu>, QStringLiteral("projectTriggersContextMenu"))
{
    setSpacing(3);
    setMovement(QListView::Free);
    setDragEnabled(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
}
