#include "propertymodel.h"

PropertyModel::PropertyModel(QObject* parent) : QAbstractItemModel(parent) {}

QModelIndex PropertyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex PropertyModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int PropertyModel::rowCount(const QModelIndex&) const
{
    return 0;
}

int PropertyModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant PropertyModel::data(const QModelIndex&, int) const
{
    return QVariant();
}

bool PropertyModel::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QVariant PropertyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Property");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

Qt::ItemFlags PropertyModel::flags(const QModelIndex&) const
{
    return Qt::NoItemFlags;
}

void PropertyModel::announceAllCellsChanged()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}
