#pragma once

#include <QAbstractItemModel>

// The two-column model ("Property", "Value") the property table shows for a
// selection or the background image. Its rows come with the property-row
// templates; until then it has none.
class PropertyModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit PropertyModel(QObject* parent);

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    // Every cell may have changed: views read the values again.
    void announceAllCellsChanged();
};
