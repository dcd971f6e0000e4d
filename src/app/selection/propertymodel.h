#pragma once

#include <QAbstractItemModel>

class MacroCommand;
class PropertyItemBase;
class QStyleOptionViewItem;
class QWidget;

// The two-column model ("Property", "Value") the property table shows for a
// selection, the background image or a show. Its rows are the tree of property
// rows under rootItem(); a dynamic row spans several table rows. An edit of a
// value is one undoable macro with one child per selected object.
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
    // The edit role of the value column only: runs the row's macro and answers
    // whether it ran.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The row and its sub-row behind a cell; null for an invalid index.
    PropertyItemBase* itemForIndex(const QModelIndex& index, int* subIndex = nullptr) const;
    // The editor the row's factory makes, with the row's limits; null for a
    // row without factory.
    virtual QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index);

protected:
    // The invisible root of the rows; null while the model has none.
    virtual PropertyItemBase* rootItem() const { return nullptr; }
    // The undo text of an edit.
    virtual QString undoText() const;
    // The macro of an edit of the row's value, unexecuted.
    virtual MacroCommand* createCommand(PropertyItemBase* item, int subIndex, const QVariant& value);
    // Every cell may have changed: views read the values again.
    void announceAllCellsChanged();
};
