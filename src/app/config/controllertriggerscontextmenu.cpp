/*
 * Builds the right-click menu of the controller's trigger list from two copy actions and a delete.
 * Choosing an action only emits the signal it was given, so the copying or deleting belongs to
 * whatever is connected.
 */
#include "controllertriggerscontextmenu.h"

ControllerTriggersContextMenu::ControllerTriggersContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy Selected Triggers to Project"), QStringLiteral(":/buttons/BlueLeftArrow.png"),
                     NeedsConnection | NeedsSelection | Shared, &ControllerTriggersContextMenu::copySelectedLeft);
    appendMenuAction(tr("Copy All Triggers to Project"), QStringLiteral(":/buttons/BlueDoubleLeftArrow.png"),
                     NeedsConnection | Shared, &ControllerTriggersContextMenu::copyAllLeft);
    addSeparator();
    // Unlike the project lists' deletes, this needs the connection as well as a selection.
    appendMenuAction(tr("Delete Trigger"), QStringLiteral(":/buttons/deleteGroupButton.png"),
                     NeedsConnection | NeedsSelection, &ControllerTriggersContextMenu::remove);
    addToWidget(parent);
}
