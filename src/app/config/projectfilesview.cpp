/*
 * Sets up the project's show list with its menu factory: it drags and accepts drops but opens no
 * editor.
 */
#include "projectfilesview.h"

#include "projectfilescontextmenu.h"

ProjectFilesView::ProjectFilesView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ProjectFilesContextMenu>, QStringLiteral("projectFilesViewContextMenu"))
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
}
