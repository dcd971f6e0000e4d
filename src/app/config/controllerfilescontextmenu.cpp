/*
 * Registers the file actions with their enabling rules and signals, then attaches the menu to the
 * view; none is shared with the tool bar.
 */
#include "controllerfilescontextmenu.h"

ControllerFilesContextMenu::ControllerFilesContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Add File..."), QStringLiteral(":/buttons/plus.svg"), NeedsConnection,
                     &ControllerFilesContextMenu::add);
    appendMenuAction(tr("&Delete"), QStringLiteral(":/buttons/deleteGroupButton.png"), NeedsConnection | NeedsSelection,
                     &ControllerFilesContextMenu::remove);
    appendMenuAction(tr("Save..."), QStringLiteral(":/buttons/floppyDisk.svg"), NeedsConnection | NeedsSelection,
                     &ControllerFilesContextMenu::saveToDisk);
    // ControllerFilesView finds this action by the word "Extract" in its text, so the two wordings
    // must agree, in translations too.
    appendMenuAction(tr("Extract Project..."), QStringLiteral(":/misc/zqsoftware.png"),
                     NeedsConnection | NeedsSelection, &ControllerFilesContextMenu::extractProject);
    addToWidget(parent);
}
