/*
 * Passes the triggering of its single action on as the add() signal.
 */
#include "annotationcontextmenu.h"

#include <QAction>

AnnotationContextMenu::AnnotationContextMenu(QWidget* parent) : ContextMenu(parent)
{
    connect(appendAddAction(tr("Add to Map")), &QAction::triggered, this, &AnnotationContextMenu::add);
    addToWidget(parent);
}
