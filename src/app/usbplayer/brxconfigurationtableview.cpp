/*
 * Gives both configuration tables their common look and ties their menu to the connection. The
 * menu is made by a function the derived class passes in and starts disabled. The connection state
 * is remembered here, so that switching the menu off and on again can restore what it allowed.
 */
#include "brxconfigurationtableview.h"

#include "config/controllercontextmenu.h"

#include <QHeaderView>

struct BrxConfigurationTableView::Impl
{
    ControllerContextMenu* menu = nullptr;
    bool connected = false;
};

BrxConfigurationTableView::BrxConfigurationTableView(QWidget* parent,
                                                     ControllerContextMenu* (*makeMenu)(QWidget* view))
    : QTableView(parent),
      d(std::make_unique<Impl>())
{
    // The derived part of the view does not exist yet at this point, so makeMenu may use the view
    // only as the plain widget it is given.
    d->menu = makeMenu(this);
    d->menu->disable();
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSortIndicatorShown(false);
}

BrxConfigurationTableView::~BrxConfigurationTableView() = default;

int BrxConfigurationTableView::sizeHintForColumn(int column) const
{
    return column == 1 ? 100 : QTableView::sizeHintForColumn(column);
}

void BrxConfigurationTableView::setModel(QAbstractItemModel* model)
{
    // The base class goes first: the header must know the model's columns before one can be set to
    // stretch. With two columns that is section 1; a null or empty model has none.
    QTableView::setModel(model);
    if (model && model->columnCount() > 0)
        horizontalHeader()->setSectionResizeMode(model->columnCount() - 1, QHeaderView::Stretch);
}

void BrxConfigurationTableView::setConnected(bool connected)
{
    d->connected = connected;
    d->menu->setState(connected, 0);
}

bool BrxConfigurationTableView::isConnected() const
{
    return d->connected;
}

void BrxConfigurationTableView::setMenusEnabled(bool enabled)
{
    if (enabled) {
        d->menu->enable();
        // Enabling everything would offer a copy to a player that is gone.
        d->menu->setState(d->connected, 0);
    } else {
        d->menu->disable();
    }
}

QList<QAction*> BrxConfigurationTableView::sharedActions() const
{
    return d->menu->sharedActions();
}

ControllerContextMenu* BrxConfigurationTableView::menu() const
{
    return d->menu;
}
