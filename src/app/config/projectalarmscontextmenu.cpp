/*
 * Builds the right-click menu of the project's alarm list, where each action emits one of the
 * class's signals and does no work itself.
 */
#include "projectalarmscontextmenu.h"

ProjectAlarmsContextMenu::ProjectAlarmsContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy Selected Alarms to Controller"), QStringLiteral(":/buttons/BlueRightArrow.png"),
                     NeedsConnection | NeedsSelection | Shared, &ProjectAlarmsContextMenu::copySelectedRight);
    appendMenuAction(tr("Copy All Alarms to Controller"), QStringLiteral(":/buttons/BlueDoubleRightArrow.png"),
                     NeedsConnection | Shared, &ProjectAlarmsContextMenu::copyAllRight);
    addSeparator();
    // Needs no connection, as the slot belongs to the project; the copies above do.
    appendMenuAction(tr("Delete Alarm"), QStringLiteral(":/buttons/deleteGroupButton.png"), NeedsSelection,
                     &ProjectAlarmsContextMenu::remove);
    addToWidget(parent);
}
