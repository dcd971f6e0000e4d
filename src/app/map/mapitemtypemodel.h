#pragma once

#include <QAbstractItemModel>

class MapItem;

// The item model over one element picker tree: leaves can be dragged, and a
// drag carries one record per mime type of the root item from every leaf.
class MapItemTypeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit MapItemTypeModel(QObject* parent = nullptr);

    // The tree is not owned.
    void setRootItem(MapItem* root);
    MapItem* itemFromIndex(const QModelIndex& index) const;
    // The root itself, which a view takes as its root index: the rows under
    // an invalid parent are the root's children.
    QModelIndex rootIndex() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& index = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Without a root there are none.
    QStringList mimeTypes() const override;
    // Null when no index is a leaf; otherwise owned by the caller.
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    MapItem* m_root = nullptr;
};
