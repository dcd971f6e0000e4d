/*
 * Builds a one-entry context menu whose action's trigger is passed on as add().
 */
#include "effectcontextmenu.h"

#include <QAction>

EffectContextMenu::EffectContextMenu(QWidget* parent) : ContextMenu(parent)
{
    connect(appendAddAction(tr("Add to Timeline")), &QAction::triggered, this, &EffectContextMenu::add);
    addToWidget(parent);
}
