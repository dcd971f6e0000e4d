/*
 * Passes its menu factory to the base list view, then allows dragging and turns off in-place
 * editing.
 */
#include "controlleralarmsview.h"

#include "controlleralarmscontextmenu.h"

ControllerAlarmsView::ControllerAlarmsView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ControllerAlarmsContextMenu>, QStringLiteral("controllerAlarmsContextMenu"))
{
    setSpacing(3);
    setDragEnabled(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}
