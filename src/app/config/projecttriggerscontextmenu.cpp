/*
 * Builds the right-click menu of the project's trigger list: copies to the controller, a delete,
 * and loading or saving a file. Each action emits its own signal and leaves the work to what is
 * connected.
 */
#include "projecttriggerscontextmenu.h"

ProjectTriggersContextMenu::ProjectTriggersContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy Selected Triggers to Controller"), QStringLiteral(":/buttons/BlueRightArrow.png"),
                     NeedsConnection | NeedsSelection | Shared, &ProjectTriggersContextMenu::copySelectedRight);
    appendMenuAction(tr("Copy All Triggers to Controller"), QStringLiteral(":/buttons/BlueDoubleRightArrow.png"),
                     NeedsConnection | Shared, &ProjectTriggersContextMenu::copyAllRight);
    addSeparator();
    appendMenuAction(tr("Delete Trigger"), QStringLiteral(":/buttons/deleteGroupButton.png"), NeedsSelection,
                     &ProjectTriggersContextMenu::remove);
    addSeparator();
    // Loading and saving concern the whole list, so both are offered without a selection or a
    // connection.
    appendMenuAction(tr("Load Triggers from File"), QStringLiteral(":/buttons/fileFolder.svg"), Always,
                     &ProjectTriggersContextMenu::importTriggers);
    appendMenuAction(tr("Save Triggers to File"), QStringLiteral(":/buttons/floppyDisk.svg"), Always,
                     &ProjectTriggersContextMenu::exportTriggers);
    addToWidget(parent);
}
