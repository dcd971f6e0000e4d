/*
 * Presents a tree of property rows as a Qt item model with a name and a value column. Each index
 * stores the row it lies under, not its own, and itemForIndex resolves the table row to an item
 * and a sub-row; data, flags, setData and createEditor all start from that lookup. A successful
 * edit ends in announceAllCellsChanged, which makes the views read everything again.
 */
#include "propertymodel.h"

#include "propertyitem.h"

#include <QWidget>

PropertyModel::PropertyModel(QObject* parent) : QAbstractItemModel(parent) {}

// The model check comes first because the internal pointer may be cast only if this model made the
// index. For table row 3 at the top level the pointer is the root, and tableRow(3, sub) yields the
// item covering that row and the position within it.
PropertyItemBase* PropertyModel::itemForIndex(const QModelIndex& index, int* subIndex) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    // An index carries the row it lies under; its row number picks the child.
    auto* parent = static_cast<PropertyItemBase*>(index.internalPointer());
    int sub = 0;
    PropertyItemBase* item = parent ? parent->tableRow(index.row(), sub) : nullptr;
    if (subIndex)
        *subIndex = sub;
    return item;
}

QModelIndex PropertyModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount(parent))
        return QModelIndex();
    // The parent index resolves to the item that becomes the stored pointer of its children;
    // without a parent that is the root.
    PropertyItemBase* under = parent.isValid() ? itemForIndex(parent) : rootItem();
    if (!under || row >= under->tableRowCount())
        return QModelIndex();
    return createIndex(row, column, under);
}

QModelIndex PropertyModel::parent(const QModelIndex& index) const
{
    if (!index.isValid())
        return QModelIndex();
    auto* under = static_cast<PropertyItemBase*>(index.internalPointer());
    if (!under || under == rootItem() || !under->parentRow())
        return QModelIndex();
    // The parent's index must carry the parent's own parent, as index() would build it. Its row is
    // firstTableRow because a row may span several table rows, and its column is 0, the only one
    // with children.
    return createIndex(under->firstTableRow(), 0, under->parentRow());
}

int PropertyModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        if (parent.column() != 0)
            return 0;
        PropertyItemBase* item = itemForIndex(parent);
        return item ? item->tableRowCount() : 0;
    }
    PropertyItemBase* root = rootItem();
    return root ? root->tableRowCount() : 0;
}

int PropertyModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant PropertyModel::data(const QModelIndex& index, int role) const
{
    int subIndex = 0;
    PropertyItemBase* item = itemForIndex(index, &subIndex);
    if (!item)
        return QVariant();
    // Tooltips skip this branch, so hovering over the name shows the same tooltip as the value.
    if (index.column() == 0 && role != Qt::ToolTipRole)
        return item->d(role, subIndex);
    if (index.column() == 1 || role == Qt::ToolTipRole)
        return item->value(role, subIndex);
    return QVariant();
}

bool PropertyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    int subIndex = 0;
    PropertyItemBase* item = itemForIndex(index, &subIndex);
    // Refused edits return before any command exists, so there is nothing to clean up.
    if (!item || role != Qt::EditRole || index.column() != 1 || !(item->valueFlags() & Qt::ItemIsEditable))
        return false;
    MacroCommand* command = createCommand(item, subIndex, value);
    command->setDescription(undoText());
    const bool ok = command->execute();
    // A refused or empty edit leaves nothing in the undo history to own it.
    if (!ok || command->commandCount() == 0)
        delete command;
    // A macro that succeeds without children is deleted above, yet still counts as success and
    // refreshes the views; only ok is read here, not the command.
    if (ok)
        announceAllCellsChanged();
    return ok;
}

MacroCommand* PropertyModel::createCommand(PropertyItemBase* item, int subIndex, const QVariant& value)
{
    return item->createCommand(this, subIndex, value);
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

Qt::ItemFlags PropertyModel::flags(const QModelIndex& index) const
{
    PropertyItemBase* item = itemForIndex(index);
    if (!item)
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return item->nameFlags();
    if (index.column() == 1)
        return item->valueFlags();
    return Qt::NoItemFlags;
}

QWidget* PropertyModel::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index)
{
    PropertyItemBase* item = itemForIndex(index);
    if (!item || !item->editorFactory())
        return nullptr;
    return item->editorFactory()->createWidget(parent, item->minimum(), item->maximum());
}

QString PropertyModel::undoText() const
{
    return tr("Set Selection Properties");
}

void PropertyModel::announceAllCellsChanged()
{
    // Must precede the signal, since views call data() again in response to it.
    if (PropertyItemBase* root = rootItem())
        root->forgetMerged();
    const int rows = rowCount();
    // With five top-level rows the range runs from (0, 0) to (4, 1). Without rows there is no last
    // cell to name, so nothing is emitted.
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}
