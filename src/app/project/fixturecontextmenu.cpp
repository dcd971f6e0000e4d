/*
 * Builds the menu's one action and forwards its trigger as add().
 */
#include "fixturecontextmenu.h"

#include <QAction>

FixtureContextMenu::FixtureContextMenu(QWidget* parent) : ContextMenu(parent)
{
    connect(appendAddAction(tr("Add to Map")), &QAction::triggered, this, &FixtureContextMenu::add);
    addToWidget(parent);
}
