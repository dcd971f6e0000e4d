/*
 * Builds a context menu with three actions for creating, deleting and renaming a show, and
 * forwards their triggers as its own signals; acting on them is left to whoever connects.
 */
#include "shows/showtabcontextmenu.h"

#include <QAction>

struct ShowTabContextMenu::Impl
{
    QAction* add = nullptr;
    QAction* remove = nullptr;
    QAction* rename = nullptr;
};

ShowTabContextMenu::ShowTabContextMenu(QWidget* widget) : ContextMenu(widget), d(std::make_unique<Impl>())
{
    d->add = new QAction(tr("&New Show"), this);
    d->remove = new QAction(tr("&Delete"), this);
    d->rename = new QAction(tr("&Rename"), this);
    connect(d->add, &QAction::triggered, this, &ShowTabContextMenu::add);
    connect(d->remove, &QAction::triggered, this, &ShowTabContextMenu::remove);
    connect(d->rename, &QAction::triggered, this, &ShowTabContextMenu::rename);
    appendAction(d->add);
    appendAction(d->remove);
    appendAction(d->rename);
    addToWidget(widget);
}

// Defined here because the unique_ptr can only delete Impl where its full definition is visible.
ShowTabContextMenu::~ShowTabContextMenu() = default;

void ShowTabContextMenu::setEnableDeleteAction(bool enabled) { d->remove->setEnabled(enabled); }
