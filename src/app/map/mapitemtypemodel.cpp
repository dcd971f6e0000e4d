/*
 * Presents a tree of MapItem nodes as a one-column item model. An index carries its node in the
 * internal pointer, so itemFromIndex gets from an index back to the node, with an invalid index
 * standing for the root; structure, display data and drag records are then asked of the node.
 * Without a root the model is empty, and the tree has to outlive the model's use of it.
 */
#include "mapitemtypemodel.h"

#include "mapitem.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

MapItemTypeModel::MapItemTypeModel(QObject* parent) : QAbstractItemModel(parent) {}

void MapItemTypeModel::setRootItem(MapItem* root)
{
    // The reset makes views drop their indexes, whose pointers refer to nodes of the old tree.
    beginResetModel();
    m_root = root;
    endResetModel();
}

MapItem* MapItemTypeModel::itemFromIndex(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<MapItem*>(index.internalPointer()) : m_root;
}

QModelIndex MapItemTypeModel::rootIndex() const
{
    return createIndex(0, 0, m_root);
}

QModelIndex MapItemTypeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, so a request out of range
    // gives an invalid index.
    if (!m_root || !hasIndex(row, column, parent))
        return QModelIndex();
    MapItem* parentItem = itemFromIndex(parent);
    MapItem* child = parentItem ? parentItem->child(row) : nullptr;
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex MapItemTypeModel::parent(const QModelIndex& index) const
{
    MapItem* item = itemFromIndex(index);
    if (!index.isValid() || !item)
        return QModelIndex();
    MapItem* parentItem = item->parentItem();
    // Children of the root report an invalid parent, not rootIndex, so a walk upwards ends there.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int MapItemTypeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    MapItem* item = itemFromIndex(parent);
    return item ? item->childCount() : 0;
}

int MapItemTypeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool MapItemTypeModel::hasChildren(const QModelIndex& index) const
{
    if (!index.isValid())
        return false;
    MapItem* item = itemFromIndex(index);
    return item && item->childCount() > 0;
}

QVariant MapItemTypeModel::data(const QModelIndex& index, int role) const
{
    MapItem* item = itemFromIndex(index);
    if (!index.isValid() || !item)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::DecorationRole:
    case Qt::ToolTipRole:
    case Qt::TextAlignmentRole:
    case Qt::BackgroundRole:
        return item->data(role);
    default:
        return QVariant();
    }
}

QVariant MapItemTypeModel::headerData(int, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return tr("Types");
    return QVariant();
}

Qt::ItemFlags MapItemTypeModel::flags(const QModelIndex& index) const
{
    MapItem* item = itemFromIndex(index);
    if (!index.isValid() || !item)
        return Qt::ItemIsEnabled;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return item->childCount() == 0 ? flags | Qt::ItemIsDragEnabled : flags;
}

QStringList MapItemTypeModel::mimeTypes() const
{
    return m_root ? m_root->mimeTypes() : QStringList();
}

QMimeData* MapItemTypeModel::mimeData(const QModelIndexList& indexes) const
{
    QMimeData* data = nullptr;
    for (const QString& type : mimeTypes()) {
        // The records of all dragged leaves follow one another in a single buffer per type: with
        // two leaves the second record starts where the first ends. Categories are skipped, so a
        // list holding only categories leaves data null.
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        bool wrote = false;
        for (const QModelIndex& index : indexes) {
            MapItem* item = itemFromIndex(index);
            if (!index.isValid() || !item || item->childCount() != 0)
                continue;
            item->mimeData(type, stream);
            wrote = true;
        }
        if (!wrote)
            continue;
        if (!data)
            data = new QMimeData;
        data->setData(type, bytes);
    }
    return data;
}
