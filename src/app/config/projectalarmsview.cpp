/*
 * Sets up the project's alarm list with its menu factory and lets rows be both dragged and
 * dropped.
 */
#include "projectalarmsview.h"

#include "projectalarmscontextmenu.h"

ProjectAlarmsView::ProjectAlarmsView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ProjectAlarmsContextMenu>, QStringLiteral("projectAlarmsContextMenu"))
{
    setSpacing(3);
    setDragEnabled(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(true);
}
