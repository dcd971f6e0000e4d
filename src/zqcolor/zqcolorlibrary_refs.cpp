// Colour references: resolving, naming, creating, copying and removing colours.
#include "zqcolor/zqcolorlibrary.h"
#include "zqcolor/zqcolorlibrary_p.h"

#include <QPersistentModelIndex>

namespace {
// The first free "name", "name 2", "name 3" ... among names.
QString firstFreeName(const QString& name, const QStringList& names)
{
    // The plain name is tried first and numbering starts at 2: with "Red" and "Red 2" taken, both
    // are rejected and "Red 3" is returned. An existing number is not continued, so a taken "Red
    // 2" is tried next as "Red 2 2".
    QString candidate = name;
    for (int n = 2; names.contains(candidate); ++n)
        candidate = QStringLiteral("%1 %2").arg(name).arg(n);
    return candidate;
}

// Several setData calls make one edit: the user colours file is written once
// at the end, not after each of them.
class ScopedSingleWrite
{
public:
    // Remembers whether an edit was already open, so scopes can nest: createNamedColor opens one
    // and renameAt a second inside it, and just the outer one switches the flag. Without this the
    // inner destructor would end the edit halfway.
    ScopedSingleWrite(ZqColorLibrary* library) : m_library(library), m_wasEditing(library->editingMultipleColors())
    {
        if (!m_wasEditing)
            m_library->setEditingMultipleColors(true);
    }
    ~ScopedSingleWrite()
    {
        if (!m_wasEditing)
            m_library->setEditingMultipleColors(false);
    }

private:
    ZqColorLibrary* m_library;
    bool m_wasEditing;
};
}

// A reference is a uid in braces, a colour value, or both in that order. "{ab}#ff0000" has its
// closing brace at 3, so left(4) gives "{ab}"; "#ff0000" has none and gives an empty uid.
QString ZqColorLibrary::UidAndValueToUid(const QString& reference)
{
    const int brace = reference.indexOf(QLatin1Char('}'));
    return brace < 0 ? QString() : reference.left(brace + 1);
}

QString ZqColorLibrary::UidAndValueToValue(const QString& reference)
{
    const int brace = reference.indexOf(QLatin1Char('}'));
    return brace > 0 ? reference.mid(brace + 1) : reference;
}

// Resolves a reference in order: a bare value through the hidden list, then a uid through the
// lists, then the value that follows the uid, and last the default colour. It is not a pure read,
// since an unknown bare value adds a row to the model.
ZqColor ZqColorLibrary::get(const QString& reference)
{
    const QString uid = UidAndValueToUid(reference);
    const QString value = UidAndValueToValue(reference);
    if (uid.isEmpty() && !value.isEmpty()) {
        // Bare values are parsed once and then served from the hidden list.
        ZqColorLibraryItem* explicitList = itemOf(createNewLibraryIfNecessary(kExplicitColors, true));
        if (ZqColorLibraryItem* cached = explicitList->childWithExplicitColor(value))
            return cached->getZqColor();
        const ZqColor color(value);
        createExplicitColor(color, value);
        return color;
    }
    if (!uid.isEmpty()) {
        for (int row = 0; row < d->rootItem->childCount(); ++row) {
            if (ZqColorLibraryItem* item = d->rootItem->child(row)->childWithUid(uid))
                return item->getZqColor();
        }
    }
    // Reached when the uid is in no list, or when the reference is empty. "{ab}#ff0000" with an
    // unknown uid still gets its colour from the value part; "{ab}" alone gives the default
    // colour.
    return value.isEmpty() ? d->defaultColor : ZqColor(value);
}

QString ZqColorLibrary::color2Text(const ZqColor& color)
{
    return color.aName();
}

QColor ZqColorLibrary::getQColor(const QString& reference)
{
    return get(reference).getQColor(true);
}

QString ZqColorLibrary::getName(const QString& reference, ColorDescriptor descriptor) const
{
    const QString uid = UidAndValueToUid(reference);
    const QString value = UidAndValueToValue(reference);
    QString name;
    const QModelIndex byUid = getIndexOfUid(uid);
    if (byUid.isValid()) {
        name = byUid.data(Qt::EditRole).toString();
    } else {
        const QModelIndex byValue = getIndexOfExplicitColor(value);
        if (byValue.isValid())
            name = byValue.data(ZqColorLibraryItem::ExplicitColorRole).toString();
    }
    return name.isEmpty() ? getAlternativeColorDescriptor(reference, descriptor) : name;
}

QString ZqColorLibrary::getAlternativeColorDescriptor(const QString& reference, ColorDescriptor descriptor) const
{
    switch (descriptor) {
    case NameOrReference:
        return reference;
    case NameOrColorText: {
        const ZqColor color(UidAndValueToValue(reference));
        return color.spec() == ZqColor::NChannel ? color.nameFull8() : color.name8();
    }
    default:
        return QString();
    }
}

// Joins list name and colour name, so "Red" in the list "Mine" gives "Mine/Red". Copies store this
// text as their originating preset and getExposableUidFromUid compares against it, so after a
// rename of the source or its list the path no longer matches earlier copies.
QString ZqColorLibrary::pathOfUid(const QString& uid) const
{
    const QString name = getName(uid, NameOrReference);
    if (name.isEmpty())
        return QString();
    const QString listName = parent(getIndexOfUid(uid)).data(Qt::EditRole).toString();
    return listName + QLatin1Char('/') + name;
}

bool ZqColorLibrary::containsUid(const QString& uid) const
{
    return getIndexOfUid(uid).isValid();
}

bool ZqColorLibrary::nameExists(const QString& name) const
{
    return getIndexOfName(name, rootIndex()).isValid();
}

bool ZqColorLibrary::nameExists(const QString& name, const QString& listId) const
{
    const QModelIndex list = getIndexOfListId(listId);
    if (!list.isValid())
        return false;
    for (int row = 0; row < rowCount(list); ++row) {
        if (index(row, 0, list).data(Qt::EditRole).toString() == name)
            return true;
    }
    return false;
}

// A linear scan over the children of the lists, comparing the role's text exactly. The first hit
// in row order wins, so a key held by two lists resolves to the earlier one.
QModelIndex ZqColorLibrary::findInLists(int role, const QString& key) const
{
    if (!d->rootItem)
        return QModelIndex();
    for (int row = 0; row < d->rootItem->childCount(); ++row) {
        ZqColorLibraryItem* list = d->rootItem->child(row);
        for (int i = 0; i < list->childCount(); ++i) {
            ZqColorLibraryItem* item = list->child(i);
            if (item->data(role, 0).toString() == key)
                return createIndex(i, 0, item);
        }
    }
    return QModelIndex();
}

QModelIndex ZqColorLibrary::getIndexOfUid(const QString& uid) const
{
    return findInLists(ZqColorLibraryItem::UidRole, uid);
}

QModelIndex ZqColorLibrary::getIndexOfExplicitColor(const QString& valueString) const
{
    return findInLists(ZqColorLibraryItem::ExplicitColorRole, valueString);
}

QModelIndex ZqColorLibrary::getIndexOfOldPreset(const QString& uid) const
{
    return findInLists(ZqColorLibraryItem::OldPresetRole, uid);
}

QModelIndex ZqColorLibrary::getIndexOfOriginatingPreset(const QString& preset) const
{
    return findInLists(ZqColorLibraryItem::OriginatingPresetRole, preset);
}

// Goes exactly two levels below root: the outer rows are lists, whose own names are not compared,
// and the inner rows are the colours.
QModelIndex ZqColorLibrary::getIndexOfName(const QString& name, const QModelIndex& root) const
{
    for (int row = 0; row < rowCount(root); ++row) {
        const QModelIndex outer = index(row, 0, root);
        for (int i = 0; i < rowCount(outer); ++i) {
            const QModelIndex inner = index(i, 0, outer);
            if (inner.data(Qt::EditRole).toString() == name)
                return inner;
        }
    }
    return QModelIndex();
}

QStringList ZqColorLibrary::namesInList(const QModelIndex& list) const
{
    QStringList names;
    ZqColorLibraryItem* item = itemOf(list);
    for (int i = 0; item && i < item->childCount(); ++i)
        names.append(item->child(i)->displayName());
    return names;
}

// The caller's text itself is the key, so get finds the entry again only for the identical
// spelling.
QString ZqColorLibrary::createExplicitColor(const ZqColor& color, const QString& valueString)
{
    const QModelIndex list = createNewLibraryIfNecessary(kExplicitColors, true);
    ZqColorLibraryItem* item = itemOf(list);
    // Announced like any other row, so that views and proxies stay in step.
    beginInsertRows(list, item->childCount(), item->childCount());
    item->createExplicitColor(color, valueString);
    endInsertRows();
    return valueString;
}

QString ZqColorLibrary::createColor(const ZqColor& color, const QString& uid, const QString& listId,
                                    const QString& originatingPreset, const QString& vendorId)
{
    const QModelIndex list = createNewLibraryIfNecessary(listId, false);
    ZqColorLibraryItem* item = itemOf(list);
    const QStringList names = namesInList(list);
    // names has one entry per child and the item appends at its end, so this is the row the new
    // colour will occupy. beginInsertRows must announce exactly that row or views lose track.
    const int row = names.size();
    beginInsertRows(list, row, row);
    const QString newUid = item->createColor(color, uid, names, originatingPreset, vendorId);
    endInsertRows();
    if (isUserListIndex(list))
        applySaveRule();
    emit dataChanged(list, list);
    emit addedColorToList(list);
    return newUid;
}

namespace {
// The row just appended to a list by createColor.
QModelIndex lastRowOf(const ZqColorLibrary* library, const QModelIndex& list)
{
    return library->index(library->rowCount(list) - 1, 0, list);
}
}

void ZqColorLibrary::createColorWithName(const ZqColor& color, const QString& name, const QString& uid,
                                         const QString& listId, const QString& vendorId)
{
    createNamedColor(color, name, uid, listId, vendorId);
}

QString ZqColorLibrary::createNamedColor(const ZqColor& color, const QString& name, const QString& uid,
                                         const QString& listId, const QString& vendorId)
{
    ScopedSingleWrite once(this);
    const QString newUid = createColor(color, uid, listId, QString(), vendorId);
    // Rename the row just made: another list may hold a colour under the same uid.
    const QModelIndex list = getIndexOfListId(listId);
    // Keeping preset and vendor matters here: setting a name clears both on the item, and the
    // vendor id given to createColor would be lost.
    renameAt(lastRowOf(this, list), firstFreeName(name, namesInList(list)), true);
    return newUid;
}

QString ZqColorLibrary::createNewSwatchUidFromUid(const QString& uid, const QString& listId)
{
    const QString path = pathOfUid(uid);
    const QModelIndex source = getIndexOfUid(uid);
    if (!source.isValid())
        return QString();
    // Name, colour and vendor are copied out before createColor inserts rows, because a plain
    // QModelIndex is not meant to outlive a change of the model.
    const QString name = source.data(Qt::EditRole).toString();
    const ZqColor color = itemOf(source)->getZqColor();
    const QString vendorId = source.data(ZqColorLibraryItem::VendorIdRole).toString();

    ScopedSingleWrite once(this);
    // The empty uid makes the item generate a new one, so source and copy stay separate colours.
    // The path goes in as originating preset, which is how a later request finds this copy.
    const QString newUid = createColor(color, QString(), listId, path, vendorId);
    const QModelIndex list = getIndexOfListId(listId);
    renameAt(lastRowOf(this, list), firstFreeName(name, namesInList(list)), true);
    return newUid;
}

// A colour already among the project swatches keeps its uid. Otherwise a colour carrying the same
// originating preset is reused, so asking twice does not make two copies, and a copy is made only
// when neither applies.
QString ZqColorLibrary::getExposableUidFromUid(const QString& uid)
{
    const QModelIndex source = getIndexOfUid(uid);
    if (parent(source).data(Qt::EditRole).toString() == kProjectSwatches)
        return uid;
    // A colour that is itself a copy passes on its own origin instead of its path, so copies of
    // copies still lead back to the first source.
    QString preset = source.data(ZqColorLibraryItem::OriginatingPresetRole).toString();
    if (preset.isEmpty())
        preset = pathOfUid(uid);
    const QModelIndex copy = getIndexOfOriginatingPreset(preset);
    if (copy.isValid())
        return copy.data(ZqColorLibraryItem::UidRole).toString();
    // The copy is an edit of the project's swatches: the installed editor
    // makes it part of the edit that takes the colour.
    if (d->projectSwatchEditor && source.isValid())
        return d->projectSwatchEditor->copyForUse(uid);
    return createNewSwatchUidFromUid(uid, kProjectSwatches);
}

bool ZqColorLibrary::set(const QString& uid, const ZqColor& color)
{
    bool answer = false;
    // ColorPointerRole carries a plain void pointer, so a non-const local stands in for the const
    // argument. It only has to live through setData, because the item copies the colour.
    ZqColor copy = color;
    const QModelIndex root = rootIndex();
    for (int row = 0; row < rowCount(root); ++row) {
        const QModelIndex list = index(row, 0, root);
        for (int i = 0; i < rowCount(list); ++i) {
            const QModelIndex entry = index(i, 0, list);
            if (entry.data(ZqColorLibraryItem::UidRole).toString() == uid) {
                answer = setData(entry, QVariant::fromValue(static_cast<void*>(&copy)),
                                 ZqColorLibraryItem::ColorPointerRole);
                // Leaves the inner loop only: one match per list is changed and the search goes on
                // in the next list. The result is that of the last setData made, or false without
                // a match.
                break;
            }
        }
    }
    return answer;
}

QString ZqColorLibrary::rename(const QString& uid, const QString& newName, bool keepPresetAndVendor)
{
    return renameAt(getIndexOfUid(uid), newName, keepPresetAndVendor);
}

QString ZqColorLibrary::renameAt(const QModelIndex& index, const QString& newName, bool keepPresetAndVendor)
{
    ZqColorLibraryItem* item = itemOf(index);
    if (!item)
        return QString();
    const bool writeUserColors = !d->destroying && d->userColorsLoaded && isUserListIndex(parent(index));
    {
        ScopedSingleWrite once(this);
        // Read before the name is set, as setDisplayName clears both; afterwards there would be
        // nothing left to put back.
        const QVariant preset = index.data(ZqColorLibraryItem::OriginatingPresetRole);
        const QVariant vendor = index.data(ZqColorLibraryItem::VendorIdRole);
        const bool renamed = setData(index, newName, Qt::EditRole);
        if (renamed && keepPresetAndVendor) {
            setData(index, preset, ZqColorLibraryItem::OriginatingPresetRole);
            setData(index, vendor, ZqColorLibraryItem::VendorIdRole);
        }
        emit dataChanged(index, index);
        if (writeUserColors)
            applySaveRule();
    }
    // The item's own name is returned, not newName: an empty newName is ignored by the item, and
    // the caller then gets the old name back.
    return item->displayName();
}

// Unlike removeFromList, which touches just the named list, this takes the uid out of each list
// that holds it, one match per list, as a single edit.
void ZqColorLibrary::remove(const QString& uid)
{
    ScopedSingleWrite once(this);
    const QModelIndex root = rootIndex();
    for (int row = 0; row < rowCount(root); ++row) {
        const QModelIndex list = index(row, 0, root);
        for (int i = 0; i < rowCount(list); ++i) {
            if (index(i, 0, list).data(ZqColorLibraryItem::UidRole).toString() == uid) {
                removeRows(i, 1, list);
                // Stop after the removal: the rows below have moved up, so i no longer names the
                // same entry.
                break;
            }
        }
    }
    emit dataChanged(root, root);
}

QStringList ZqColorLibrary::oldPresets() const
{
    QStringList presets;
    for (int row = 0; d->rootItem && row < d->rootItem->childCount(); ++row) {
        ZqColorLibraryItem* list = d->rootItem->child(row);
        for (int i = 0; i < list->childCount(); ++i) {
            const QString preset = list->child(i)->getOldPreset();
            if (!preset.isEmpty())
                presets.append(preset);
        }
    }
    return presets;
}

void ZqColorLibrary::clearOldPresets()
{
    // Rows are gathered first and removed afterwards. With entries at rows 1 and 2 of a list,
    // removing row 1 moves the other to row 1; a persistent index follows that move, where a
    // stored row number would hit the wrong entry.
    QList<QPersistentModelIndex> doomed;
    const QModelIndex root = rootIndex();
    for (int row = 0; row < rowCount(root); ++row) {
        const QModelIndex list = index(row, 0, root);
        for (int i = 0; i < rowCount(list); ++i) {
            const QModelIndex entry = index(i, 0, list);
            if (entry.data(ZqColorLibraryItem::KindRole).toInt() == ZqColorLibraryItem::OldPresetKind)
                doomed.append(entry);
        }
    }
    for (const QPersistentModelIndex& entry : std::as_const(doomed)) {
        if (entry.isValid())
            removeRows(entry.row(), 1, entry.parent());
    }
    emit dataChanged(root, root);
}

// Gives null for an unknown list, an empty uid or a uid the list's hash does not hold. The item
// stays owned by its list, so the pointer is for immediate use.
ZqColorLibraryItem* ZqColorLibrary::entryOf(const QString& listId, const QString& uid) const
{
    ZqColorLibraryItem* list = itemOf(getIndexOfListId(listId));
    return list && !uid.isEmpty() ? list->childWithUid(uid) : nullptr;
}

// Takes a snapshot by value that restoreSwatch can put back later, row included, even after the
// item itself is gone.
ZqColorLibrary::Swatch ZqColorLibrary::swatch(const QString& listId, const QString& uid) const
{
    Swatch swatch;
    ZqColorLibraryItem* entry = entryOf(listId, uid);
    if (!entry)
        return swatch;
    swatch.uid = uid;
    swatch.name = entry->displayName();
    swatch.color = entry->getZqColor();
    swatch.originatingPreset = entry->orignatingPreset();
    swatch.vendorId = entry->vendorID();
    swatch.row = entry->row();
    return swatch;
}

// Puts back a snapshot whichever way things changed: an entry still present is overwritten where
// it stands, a missing one is inserted again at its old row. An unknown list or an empty uid is
// refused.
bool ZqColorLibrary::restoreSwatch(const QString& listId, const Swatch& swatch)
{
    const QModelIndex list = getIndexOfListId(listId);
    ZqColorLibraryItem* listItem = itemOf(list);
    if (!listItem || swatch.uid.isEmpty())
        return false;
    ScopedSingleWrite once(this);
    if (ZqColorLibraryItem* entry = listItem->childWithUid(swatch.uid)) {
        entry->setZqColor(swatch.color);
        entry->setNaming(swatch.name, swatch.originatingPreset, swatch.vendorId);
        const QModelIndex at = indexOfItem(entry);
        emit dataChanged(at, at);
    } else {
        // The list may have shrunk since the snapshot: row 7 in a list of 5 becomes 5, which
        // appends, and -1 becomes 0. The announced row and the inserted one are thus the same.
        const int row = qBound(0, swatch.row, listItem->childCount());
        beginInsertRows(list, row, row);
        listItem->insertColor(row, swatch.uid, swatch.color, swatch.name, swatch.originatingPreset, swatch.vendorId);
        endInsertRows();
        emit dataChanged(list, list);
        emit addedColorToList(list);
    }
    if (!d->destroying && isUserListIndex(list))
        applySaveRule();
    return true;
}

bool ZqColorLibrary::removeFromList(const QString& listId, const QString& uid)
{
    ZqColorLibraryItem* entry = entryOf(listId, uid);
    return entry && removeRows(entry->row(), 1, getIndexOfListId(listId));
}

// A known source is copied with its own name, colour and vendor id, and those in swatch are
// ignored. With no source, or one that no longer exists, the colour is made from swatch's fields
// under a new uid.
QString ZqColorLibrary::addSwatch(const NewSwatch& swatch, const QString& listId)
{
    if (!swatch.sourceUid.isEmpty() && containsUid(swatch.sourceUid))
        return createNewSwatchUidFromUid(swatch.sourceUid, listId);
    return createNamedColor(swatch.color, swatch.name, QString(), listId, swatch.vendorId);
}
