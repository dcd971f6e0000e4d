/*
 * Builds the alarm list's menu by registering each action with its enabling rules and the signal
 * it emits, then attaches the menu to the view. The two copy actions are shared with the tool bar;
 * deletion is not.
 */
#include "controlleralarmscontextmenu.h"

ControllerAlarmsContextMenu::ControllerAlarmsContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy Selected Alarms to Project"), QStringLiteral(":/buttons/BlueLeftArrow.png"),
                     NeedsConnection | NeedsSelection | Shared, &ControllerAlarmsContextMenu::copySelectedLeft);
    appendMenuAction(tr("Copy All Alarms to Project"), QStringLiteral(":/buttons/BlueDoubleLeftArrow.png"),
                     NeedsConnection | Shared, &ControllerAlarmsContextMenu::copyAllLeft);
    addSeparator();
    appendMenuAction(tr("Delete Alarm"), QStringLiteral(":/buttons/deleteGroupButton.png"),
                     NeedsConnection | NeedsSelection, &ControllerAlarmsContextMenu::remove);
    addToWidget(parent);
}
