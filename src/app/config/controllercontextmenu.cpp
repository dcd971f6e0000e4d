#include "controllercontextmenu.h"

#include <QAction>

struct ControllerContextMenu::Impl
{
    QList<QAction*> needConnection;
    QList<QAction*> needSelection;
    QList<QAction*> shared;
};

ControllerContextMenu::ControllerContextMenu(QWidget* parent)
    : ContextMenu(parent),
      d(std::make_unique<Impl>())
{
}

ControllerContextMenu::~ControllerContextMenu() = default;

void ControllerContextMenu::appendAction(QAction* action, bool needsConnection, bool needsSelection, bool shared)
{
    ContextMenu::appendAction(action);
    if (needsConnection)
        d->needConnection.append(action);
    if (needsSelection)
        d->needSelection.append(action);
    if (shared)
        d->shared.append(action);
}

void ControllerContextMenu::setState(bool connected, int selectionCount)
{
    for (QAction* action : actions()) {
        if (!connected && d->needConnection.contains(action))
            action->setEnabled(false);
        else
            action->setEnabled(selectionCount != 0 || !d->needSelection.contains(action));
    }
}

QList<QAction*> ControllerContextMenu::sharedActions() const
{
    return d->shared;
}
