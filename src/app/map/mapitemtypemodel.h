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

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    MapItem* m_root = nullptr;
};
