/*
 * Keeps a list view's menu in step with the connection and the selection. setConnected and
 * selectionChanged each store their own fact and then hand both to the menu's setState, so neither
 * has to know what the other last saw. The menu is made in the constructor, before either can run.
 */
#include "configpagelistview.h"

#include "controllercontextmenu.h"

struct ConfigPageListView::Impl
{
    ControllerContextMenu* menu = nullptr;
    bool connected = false;
    int selectionCount = 0;
};

ConfigPageListView::ConfigPageListView(QWidget* parent, ControllerContextMenu* (*makeMenu)(QWidget* view),
                                       const QString& menuName)
    : QListView(parent),
      d(std::make_unique<Impl>())
{
    d->menu = makeMenu(this);
    d->menu->setObjectName(menuName);
    d->menu->disable();
    setViewMode(QListView::ListMode);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
}

ConfigPageListView::~ConfigPageListView() = default;

void ConfigPageListView::setConnected(bool connected)
{
    d->connected = connected;
    d->menu->setState(connected, d->selectionCount);
}

bool ConfigPageListView::isConnected() const
{
    return d->connected;
}

QList<QAction*> ConfigPageListView::sharedActions() const
{
    return d->menu->sharedActions();
}

QWidget* ConfigPageListView::contextMenuWidget(Qt::Orientation orientation)
{
    return d->menu->createWidget(this, orientation);
}

ControllerContextMenu* ConfigPageListView::menu() const
{
    return d->menu;
}

void ConfigPageListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Ranges, not rows: only whether there is a selection matters.
    d->selectionCount = selectionModel() ? int(selectionModel()->selection().size()) : 0;
    d->menu->setState(d->connected, d->selectionCount);
    QListView::selectionChanged(selected, deselected);
}

void ConfigPageListView::setContextMenuEnabled(bool enabled)
{
    // ActionsContextMenu makes Qt build the pop-up from the actions added to the view itself.
    setContextMenuPolicy(enabled ? Qt::ActionsContextMenu : Qt::PreventContextMenu);
}
