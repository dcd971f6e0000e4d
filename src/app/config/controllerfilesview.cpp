/*
 * Shows the files with dragging and dropping allowed, and ties the extract action to the project
 * flag of the rows just selected.
 */
#include "controllerfilesview.h"

#include "controllerfilescontextmenu.h"

#include <QAction>

ControllerFilesView::ControllerFilesView(QWidget* parent)
    : ConfigPageListView(parent, &makeMenu<ControllerFilesContextMenu>,
                         QStringLiteral("controllerFilesViewContextMenu"))
{
    setDragEnabled(true);
    setAcceptDrops(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void ControllerFilesView::setExtractProjectState(const QItemSelection& selection)
{
    bool hasProjectData = false;
    for (const QModelIndex& index : selection.indexes()) {
        if (model() && model()->data(index, Qt::UserRole).toInt() != 0) {
            hasProjectData = true;
            break;
        }
    }
    // The action is found by its shown text, not by a pointer: the first one containing this
    // translated word is set and the search stops.
    const QString extract = tr("Extract");
    for (QAction* action : menu()->actions()) {
        if (action->text().contains(extract)) {
            action->setEnabled(hasProjectData);
            break;
        }
    }
}

void ControllerFilesView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // The base runs first, so the extract state set afterwards has the last word.
    ConfigPageListView::selectionChanged(selected, deselected);
    // Only the rows this change selected count.
    setExtractProjectState(selected);
}
