/*
 * Serves the process-wide colour library as a Qt item model over a tree of ZqColorLibraryItem
 * nodes, whose pointers travel inside the model indexes. Edits come in through setData, insertRows
 * and removeRows, which change the items and tell the views. When setData or removeRows touches a
 * user list, applySaveRule either writes the user colours file at once or leaves a mark for
 * setEditingMultipleColors to act on. Two flags in the shared Impl hold saving back:
 * userColorsLoaded until the file has been read, and destroying once teardown has begun.
 */
#include "zqcolorlibrary.h"

#include "zqcolor/zqcolorlibrary_p.h"

namespace {
ZqColorLibrary*& theInstance()
{
    static ZqColorLibrary* library = nullptr;
    return library;
}
}

// These texts are also the list ids: getIndexOfListId compares them with each list's name, and
// flags() compares kProjectSwatches with the display name.
const QString ZqColorLibrary::kExplicitColors = QStringLiteral("Explicit Colors");
const QString ZqColorLibrary::kProjectSwatches = QStringLiteral("Project Swatches");
const QString ZqColorLibrary::kDefaultSwatches = QStringLiteral("Default Swatches");

ZqColorLibrary* ZqColorLibrary::Instance()
{
    if (!theInstance()) {
        theInstance() = new ZqColorLibrary;
        // Made after the pointer is set, so items that ask for the library
        // (for thumbnails) find this one instead of making another.
        theInstance()->createNewLibraryIfNecessary(kExplicitColors, true);
        const QModelIndex project = theInstance()->createNewLibraryIfNecessary(kProjectSwatches, false);
        // The list can be modified, yet flags() withholds ItemIsEditable from it. So
        // isUserListIndex is false for it, and edits there do not write the user colours file.
        theInstance()->setData(project, true, ZqColorLibraryItem::CanBeModifiedRole);
    }
    return theInstance();
}

ZqColorLibrary* ZqColorLibrary::existingInstance()
{
    return theInstance();
}

// The pointer is cleared only after the destructor has run, so a call to Instance() during
// teardown returns this library instead of making another.
void ZqColorLibrary::cleanup()
{
    delete theInstance();
    theInstance() = nullptr;
}

ZqColorLibrary::ZqColorLibrary() : d(new Impl)
{
    d->rootItem = new ZqColorLibraryItem(nullptr);
}

ZqColorLibrary::~ZqColorLibrary()
{
    // Must come first: with it set, removeRows and saveUserColors no longer write, so emptying the
    // model cannot replace the user's file with an empty set.
    d->destroying = true;
    d->projectSwatchEditor.reset();
    removeRows(0, rowCount(rootIndex()), rootIndex());
    emit dataChanged(rootIndex(), rootIndex());
    beginResetModel();
    delete d->rootItem;
    d->rootItem = nullptr;
    endResetModel();
}

// An invalid index gives null, not the root item. The root has a valid index of its own,
// rootIndex(), and rowCount() of an invalid index is 0.
ZqColorLibraryItem* ZqColorLibrary::itemOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ZqColorLibraryItem*>(index.internalPointer()) : nullptr;
}

QModelIndex ZqColorLibrary::indexOfItem(ZqColorLibraryItem* item) const
{
    if (!item)
        return QModelIndex();
    if (item == d->rootItem)
        return rootIndex();
    return createIndex(item->row(), 0, item);
}

QModelIndex ZqColorLibrary::index(int row, int column, const QModelIndex& parent) const
{
    ZqColorLibraryItem* parentItem = itemOf(parent);
    if (!parentItem)
        return QModelIndex();
    ZqColorLibraryItem* child = parentItem->child(row);
    return child ? createIndex(row, column, child) : QModelIndex();
}

// The parent of a list is the valid rootIndex(), while the root's own parent is invalid.
// isListIndex and isUserListIndex depend on this, as they compare the parent with rootIndex().
QModelIndex ZqColorLibrary::parent(const QModelIndex& index) const
{
    ZqColorLibraryItem* item = itemOf(index);
    if (!item || item == d->rootItem || !item->parent())
        return QModelIndex();
    return indexOfItem(item->parent());
}

int ZqColorLibrary::rowCount(const QModelIndex& parent) const
{
    ZqColorLibraryItem* item = itemOf(parent);
    return item ? item->childCount() : 0;
}

int ZqColorLibrary::columnCount(const QModelIndex& parent) const
{
    ZqColorLibraryItem* item = itemOf(parent);
    return item ? item->columnCount() : 0;
}

bool ZqColorLibrary::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) != 0;
}

QVariant ZqColorLibrary::data(const QModelIndex& index, int role) const
{
    ZqColorLibraryItem* item = itemOf(index);
    return item ? item->data(role, index.column()) : QVariant();
}

bool ZqColorLibrary::setData(const QModelIndex& index, const QVariant& value, int role)
{
    ZqColorLibraryItem* item = itemOf(index);
    if (!item)
        return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // Names are unique among siblings; the item's own name counts too.
        const QString newName = value.toString();
        const QModelIndex parentIndex = parent(index);
        for (int row = 0; row < rowCount(parentIndex); ++row) {
            if (this->index(row, 0, parentIndex).data(Qt::EditRole).toString() == newName)
                return false;
        }
    }
    const bool answer = item->setData(value, role, 0);
    emit dataChanged(index, index);
    // Covers a change to a user list itself and to a colour inside one. Until the user colours
    // file is loaded nothing is asked for, so filling the model from that file does not write it
    // again.
    if (!d->destroying && d->userColorsLoaded
        && (isUserListIndex(parent(index)) || isUserListIndex(index)))
        applySaveRule();
    return answer;
}

QVariant ZqColorLibrary::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    return section == 0 ? tr("Swatches") : tr("Color ID");
}

bool ZqColorLibrary::insertRows(int row, int count, const QModelIndex& parent)
{
    ZqColorLibraryItem* item = itemOf(parent);
    if (!item || count <= 0 || row < 0 || row > item->childCount())
        return false;
    // Qt takes the last row inclusive: 2 rows inserted at row 3 are announced as 3 to 4. A row
    // equal to childCount() appends.
    beginInsertRows(parent, row, row + count - 1);
    item->insertChildren(row, count);
    endInsertRows();
    emit dataChanged(parent, parent);
    return true;
}

bool ZqColorLibrary::removeRows(int row, int count, const QModelIndex& parent)
{
    ZqColorLibraryItem* item = itemOf(parent);
    if (!item || item->childCount() == 0 || count <= 0 || row < 0 || row + count > item->childCount())
        return false;
    // Worked out before the rows go, because afterwards the same row would name another item or
    // none.
    const bool concernsUserColors = !d->destroying
        && (isUserListIndex(parent) || isUserListIndex(index(row, 0, parent)));
    beginRemoveRows(parent, row, row + count - 1);
    item->removeChildren(row, count);
    endRemoveRows();
    emit dataChanged(parent, parent);
    if (concernsUserColors)
        applySaveRule();
    return true;
}

Qt::ItemFlags ZqColorLibrary::flags(const QModelIndex& index) const
{
    ZqColorLibraryItem* item = itemOf(index);
    if (!item)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    if (item->childCount() == 0)
        flags |= Qt::ItemIsDragEnabled;
    // isUserListIndex reads this flag to decide which lists belong in the user colours file, so a
    // change to this condition also changes what is saved. Only column 0 gets it, so an index in
    // another column does not pass as a user list.
    if (index.column() == 0 && item->canBeModified() && item->displayName() != kProjectSwatches)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QModelIndex ZqColorLibrary::rootIndex() const
{
    return d->rootItem ? createIndex(0, 0, d->rootItem) : QModelIndex();
}

bool ZqColorLibrary::isListIndex(const QModelIndex& index) const
{
    return index.model() == this && parent(index) == rootIndex();
}

bool ZqColorLibrary::isUserListIndex(const QModelIndex& index) const
{
    return index.isValid() && parent(index) == rootIndex() && (flags(index) & Qt::ItemIsEditable);
}

QModelIndex ZqColorLibrary::getIndexOfListId(const QString& listId) const
{
    const QModelIndex root = rootIndex();
    for (int row = 0; row < rowCount(root); ++row) {
        const QModelIndex list = index(row, 0, root);
        if (list.data(Qt::EditRole).toString() == listId)
            return list;
    }
    return QModelIndex();
}

// An existing list is returned as it stands, and hidden is then ignored. A new one is appended
// blank, so the other lists keep their rows, and gets its name through setData.
QModelIndex ZqColorLibrary::createNewLibraryIfNecessary(const QString& listId, bool hidden)
{
    const QModelIndex existing = getIndexOfListId(listId);
    if (existing.isValid())
        return existing;
    const QModelIndex root = rootIndex();
    const int row = rowCount(root);
    insertRows(row, 1, root);
    Q_ASSERT(rowCount(root) > row);
    const QModelIndex list = index(row, 0, root);
    setData(list, listId, Qt::EditRole);
    if (hidden)
        setData(list, false, ZqColorLibraryItem::VisibleRole);
    emit dataChanged(root, list);
    return list;
}

// Counts up from 2 until a name is free: with "Reds" and "Reds 2" in the library, asking for
// "Reds" gives "Reds 3".
QString ZqColorLibrary::getNewColorListName(const QString& name) const
{
    QStringList names;
    const QModelIndex root = rootIndex();
    for (int row = 0; row < rowCount(root); ++row)
        names.append(index(row, 0, root).data(Qt::EditRole).toString());
    QString candidate = name;
    for (int n = 2; names.contains(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(name).arg(n);
    return candidate;
}

void ZqColorLibrary::createColorList(const QString& colorListName, bool isUserList)
{
    // Making the name unique first means a new list is made even when one of that name exists.
    // setCanBeModified goes straight to the item, past setData and its save, which is why the save
    // rule is applied again below.
    const QModelIndex list = createNewLibraryIfNecessary(getNewColorListName(colorListName), false);
    if (ZqColorLibraryItem* item = itemOf(list))
        item->setCanBeModified(isUserList);
    if (isUserList && d->userColorsLoaded)
        applySaveRule();
}

// Takes the colours out and leaves the empty list in place.
void ZqColorLibrary::clear(const QString& listId)
{
    const QModelIndex list = getIndexOfListId(listId);
    if (list.isValid())
        removeRows(0, rowCount(list), list);
}

QStringList ZqColorLibrary::getColorUids(const QString& listId)
{
    QStringList uids;
    ZqColorLibraryItem* list = itemOf(getIndexOfListId(listId));
    for (int i = 0; list && i < list->childCount(); ++i) {
        const QString uid = list->child(i)->getUid();
        if (!uid.isEmpty() && get(uid).isValid())
            uids.append(uid);
    }
    return uids;
}

QList<ZqColor*> ZqColorLibrary::getColors(const QString& listId) const
{
    QList<ZqColor*> colors;
    ZqColorLibraryItem* list = itemOf(getIndexOfListId(listId));
    for (int i = 0; list && i < list->childCount(); ++i) {
        ZqColorLibraryItem* child = list->child(i);
        // The variant carries a bare void pointer, so the cast is right only as long as
        // ColorPointerRole hands out a ZqColor.
        if (!child->getUid().isEmpty())
            colors.append(static_cast<ZqColor*>(child->data(ZqColorLibraryItem::ColorPointerRole, 0).value<void*>()));
    }
    return colors;
}

bool ZqColorLibrary::containsDefaults() const
{
    return d->containsDefaults;
}

void ZqColorLibrary::setContainsDefaults()
{
    d->containsDefaults = true;
}

// Closing the bracket writes the file once if an edit inside it asked for that. The flag is a
// plain bool, so brackets do not nest: the first call with false ends them all.
void ZqColorLibrary::setEditingMultipleColors(bool editing)
{
    d->editingMultipleColors = editing;
    if (d->userColorsSavePending) {
        d->userColorsSavePending = false;
        saveUserColors();
    }
}

bool ZqColorLibrary::editingMultipleColors() const
{
    return d->editingMultipleColors;
}

void ZqColorLibrary::setThumbnailGenerator(ThumbnailGenerator generator)
{
    d->thumbnailGenerator = generator;
}

bool ZqColorLibrary::canGeneratePixmap() const
{
    return d->thumbnailGenerator != nullptr;
}

QPixmap ZqColorLibrary::generatePixmap(const ZqColor& color) const
{
    return d->thumbnailGenerator ? d->thumbnailGenerator(color) : QPixmap();
}

void ZqColorLibrary::setProjectSwatchEditor(std::unique_ptr<ProjectSwatchEditor> editor)
{
    d->projectSwatchEditor = std::move(editor);
}

ProjectSwatchEditor* ZqColorLibrary::projectSwatchEditor() const
{
    return d->projectSwatchEditor.get();
}

// Inside a bracket an edit only leaves a mark, so ten edits lead to one write instead of ten.
void ZqColorLibrary::applySaveRule()
{
    if (d->editingMultipleColors)
        d->userColorsSavePending = true;
    else
        saveUserColors();
}

void ZqColorLibrary::onColorLibraryListChanged(const QString& listId)
{
    emit changed(listId);
}

// Unlike onColorLibraryListChanged, this passes the signal on only when the library has such a
// list.
void ZqColorLibrary::eventLibraryChanged(const QString& listId)
{
    if (getIndexOfListId(listId).isValid())
        emit changed(listId);
}
