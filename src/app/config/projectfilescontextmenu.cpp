/*
 * Builds the right-click menu of the project's show list, with each action emitting a signal for
 * others to act on.
 */
#include "projectfilescontextmenu.h"

ProjectFilesContextMenu::ProjectFilesContextMenu(QWidget* parent)
    : ControllerContextMenu(parent)
{
    appendMenuAction(tr("Copy Selected Shows to Controller"), QStringLiteral(":/buttons/BlueRightArrow.png"),
                     NeedsConnection | NeedsSelection | Shared, &ProjectFilesContextMenu::copyRemote);
    addSeparator();
    // Rendering and saving need only a selection, while the copy needs a connected controller too.
    appendMenuAction(tr("Render Selected Shows"), QString(), NeedsSelection, &ProjectFilesContextMenu::renderSelectedShows);
    addSeparator();
    appendMenuAction(tr("Save..."), QStringLiteral(":/buttons/floppyDisk.svg"), NeedsSelection,
                     &ProjectFilesContextMenu::saveToDisk);
    addToWidget(parent);
}
