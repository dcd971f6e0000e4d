/*
 * Turns changes of slots and of the connected flag into two notices: dataChanged for the whole
 * list at once, and layoutChanged later, when the single-shot timer runs out. watchItem ties a
 * slot's own signals to both, and wireViewModel hands them on to a view model.
 */
#include "slotlistmodel.h"

#include "slotlistviewmodel.h"

#include "zqcommon/timer.h"

namespace {
const int LAYOUT_DELAY_MS = 33;
}

SlotListModel::SlotListModel(QObject* parent)
    : QAbstractListModel(parent),
      m_layoutTimer(ZqCommonUtils::Timer::create(this))
{
    m_layoutTimer->setSingleShot(true);
    connect(m_layoutTimer, &ZqCommonUtils::Timer::timeout, this, &SlotListModel::layoutChanged_DPC);
}

QVariant SlotListModel::data(const QModelIndex&, int) const
{
    // The item delegates paint the slots themselves.
    return QVariant();
}

void SlotListModel::setControllerConnected(bool connected)
{
    if (connected == m_controllerConnected)
        return;
    m_controllerConnected = connected;
    emitWholeListChanged();
    handle_request_layoutChanged_DPC();
}

void SlotListModel::handle_item_propertyChanged()
{
    emitWholeListChanged();
}

void SlotListModel::handle_request_layoutChanged_DPC()
{
    m_layoutTimer->start(LAYOUT_DELAY_MS);
}

void SlotListModel::layoutChanged_DPC()
{
    emit layoutChanged();
}

void SlotListModel::wireViewModel(SlotListViewModel* viewModel)
{
    // Slots run in the order they were connected: the view model first announces layoutChanged,
    // then resets, which makes its views drop their selection. Naming viewModel as context ends
    // the connection when it is destroyed.
    connect(this, &QAbstractItemModel::layoutChanged, viewModel, [viewModel] { emit viewModel->layoutChanged(); });
    connect(this, &QAbstractItemModel::layoutChanged, viewModel, &SlotListViewModel::handleModelReset);
    connect(this, &QAbstractItemModel::dataChanged, viewModel,
            [viewModel](const QModelIndex& from, const QModelIndex& to) {
                // An index belongs to the model that made it, so only the row numbers cross over.
                emit viewModel->dataChanged(viewModel->index(from.row()), viewModel->index(to.row()));
            });
    connect(this, &QAbstractItemModel::modelReset, viewModel, &SlotListViewModel::handleModelReset);
}

void SlotListModel::emitWholeListChanged()
{
    const int rows = rowCount();
    // Three rows report 0 to 2; an empty list has no last row to name and stays silent.
    if (rows > 0)
        emit dataChanged(index(0), index(rows - 1));
}

void SlotListModel::watchItem(QObject* item, bool watch)
{
    if (watch) {
        // Connected by name, as item is a plain QObject here: a misspelt or renamed signal shows
        // up only at run time. Each connect needs its matching disconnect below, or a removed item
        // would go on refreshing the list.
        connect(item, SIGNAL(changed()), this, SLOT(handle_item_propertyChanged()));
        connect(item, SIGNAL(changed()), this, SLOT(handle_request_layoutChanged_DPC()));
        connect(item, SIGNAL(layoutChanged()), this, SLOT(handle_request_layoutChanged_DPC()));
    } else {
        disconnect(item, SIGNAL(changed()), this, SLOT(handle_item_propertyChanged()));
        disconnect(item, SIGNAL(changed()), this, SLOT(handle_request_layoutChanged_DPC()));
        disconnect(item, SIGNAL(layoutChanged()), this, SLOT(handle_request_layoutChanged_DPC()));
    }
}
