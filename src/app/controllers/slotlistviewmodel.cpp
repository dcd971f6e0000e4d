#include "slotlistviewmodel.h"

SlotListViewModel::SlotListViewModel(QObject* parent, QAbstractItemModel& source)
    : QAbstractListModel(parent),
      m_source(source)
{
}

int SlotListViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_source.rowCount();
}

QVariant SlotListViewModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

void SlotListViewModel::handleModelReset()
{
    beginResetModel();
    endResetModel();
}

void SlotListViewModel::setItemDelegate(QAbstractItemDelegate* delegate)
{
    if (m_delegate)
        delete m_delegate;
    if (delegate)
        delegate->setParent(this);
    m_delegate = delegate;
}
