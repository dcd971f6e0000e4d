/*
 * Holds one node of the colour tree: a list, or below it a colour, an explicit colour value or an
 * old preset. The model reads and writes a node by role through data and setData. A list keeps its
 * children twice, in row order and in a hash by uid or value string; childWithUid and
 * childWithExplicitColor look only at the hash, so a child has to be entered there to be found.
 * loadDocument rebuilds a list from a project document through signals that end in
 * handleInsertColor, and createElement writes the colours out again.
 */
#include "zqcolorlibraryitem.h"

#include "zqcolor/lp3projecthelper.h"
#include "zqcolor/zqcolorlibrary.h"

#include <QDataStream>
#include <QUuid>

struct ZqColorLibraryItem::Impl
{
    QList<ZqColorLibraryItem*> children;
    // Uid of a colour child, or value string of an explicit colour, to the child.
    QHash<QString, ZqColorLibraryItem*> index;
    ZqColorLibraryItem* parent = nullptr;
    QString displayName;
    QString oldPreset;
    ZqColor color;
    QString uid;
    QString explicitColorString;
    QPixmap icon;
    QString vendorID;
    // New nodes start as lists; setting a uid, an explicit value or an old preset changes the
    // kind, and the last setter called wins.
    int kind = ListKind;
    bool visible = true;
    bool canBeModified = false;
    QString originatingPreset;
};

// The parent gives ownership and the modifiable flag, but the item is not entered among the
// parent's children. The caller has to do that; until then row() is -1.
ZqColorLibraryItem::ZqColorLibraryItem(ZqColorLibraryItem* parent) : QObject(parent), d(new Impl)
{
    d->parent = parent;
    if (parent)
        d->canBeModified = parent->canBeModified();
}

// Children are QObject children, so Qt deletes them with us.
ZqColorLibraryItem::~ZqColorLibraryItem() = default;

QVariant ZqColorLibraryItem::data(int role, int column) const
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == 0)
            return d->displayName;
        if (column == 1)
            return d->vendorID;
        return QVariant();
    case Qt::DecorationRole:
        return column == 0 ? QVariant(d->icon) : QVariant();
    case Qt::EditRole:
        return d->displayName;
    case ColorPointerRole:
        // Points into this item, so it is valid only while the item lives. Writing through it
        // would skip setZqColor and leave the icon as it was.
        return QVariant::fromValue(static_cast<void*>(&d->color));
    case UidRole:
        return d->uid;
    case ExplicitColorRole:
        return d->explicitColorString;
    case OldPresetRole:
        return d->oldPreset;
    case CanBeModifiedRole:
        return d->canBeModified;
    case KindRole:
        return d->kind;
    case VisibleRole:
        return int(d->visible);
    case OriginatingPresetRole:
        return d->originatingPreset;
    case VendorIdRole:
        return d->vendorID;
    default:
        return QVariant();
    }
}

bool ZqColorLibraryItem::setData(const QVariant& value, int role, int /*column*/)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case Qt::EditRole:
        setDisplayName(value.toString());
        return true;
    case ColorPointerRole:
        // The colour can come as a void pointer, as ZqColorLibrary::set sends it, or as a ZqColor
        // value. A null pointer changes nothing yet still counts as handled.
        if (value.metaType() == QMetaType::fromType<void*>()) {
            if (const auto* color = static_cast<const ZqColor*>(value.value<void*>()))
                setZqColor(*color);
        } else {
            setZqColor(value.value<ZqColor>());
        }
        return true;
    case UidRole:
        setUid(value.toString());
        return true;
    case ExplicitColorRole:
        setExplicitColorString(value.toString());
        return true;
    case OldPresetRole:
        setOldPreset(value.toString());
        return true;
    case CanBeModifiedRole:
        d->canBeModified = value.toBool();
        return true;
    case VisibleRole:
        d->visible = value.toBool();
        return true;
    case OriginatingPresetRole:
        d->originatingPreset = value.toString();
        return true;
    case VendorIdRole:
        d->vendorID = value.toString();
        return true;
    default:
        return false;
    }
}

QStringList ZqColorLibraryItem::mimeTypes() const
{
    if (!d->uid.isEmpty() || !d->explicitColorString.isEmpty() || !d->oldPreset.isEmpty())
        return {ZQCOLOR_MIME_TYPE};
    return {};
}

bool ZqColorLibraryItem::mimeData(const QString& mimeType, QDataStream& stream) const
{
    if (mimeType != ZQCOLOR_MIME_TYPE)
        return false;
    // Two byte arrays, uid first; a reader must take them in that order.
    stream << d->uid.toLatin1() << d->color.aName().toLatin1();
    return true;
}

void ZqColorLibraryItem::appendChild(ZqColorLibraryItem* child)
{
    child->d->canBeModified = d->canBeModified;
    d->children.append(child);
}

ZqColorLibraryItem* ZqColorLibraryItem::child(int row) const
{
    return row >= 0 && row < d->children.size() ? d->children.at(row) : nullptr;
}

int ZqColorLibraryItem::childCount() const
{
    return d->children.size();
}

int ZqColorLibraryItem::columnCount() const
{
    // The casts let one comparison check both ends of the range: a negative kind such as -1 turns
    // into a huge unsigned number and gets no columns, like the kinds above ColorKind.
    return unsigned(d->kind) <= unsigned(ColorKind) ? 2 : 0;
}

int ZqColorLibraryItem::row() const
{
    if (!d->parent)
        return 0;
    return d->parent->d->children.indexOf(const_cast<ZqColorLibraryItem*>(this));
}

ZqColorLibraryItem* ZqColorLibraryItem::parent() const { return d->parent; }

QString ZqColorLibraryItem::getUid() const { return d->uid; }
// The kind changes with the uid, so this has to come before setZqColor, which makes an icon for
// ColorKind only. The parent's hash is not touched; whoever sets the uid enters it there.
void ZqColorLibraryItem::setUid(const QString& uid)
{
    d->uid = uid;
    d->kind = ColorKind;
}
QString ZqColorLibraryItem::getExplicitColorString() const { return d->explicitColorString; }
void ZqColorLibraryItem::setExplicitColorString(const QString& value)
{
    d->explicitColorString = value;
    d->kind = ExplicitColorKind;
}
QString ZqColorLibraryItem::getOldPreset() const { return d->oldPreset; }
void ZqColorLibraryItem::setOldPreset(const QString& uid)
{
    d->oldPreset = uid;
    d->kind = OldPresetKind;
}
ZqColor ZqColorLibraryItem::getZqColor() const { return d->color; }
void ZqColorLibraryItem::setZqColor(const ZqColor& color)
{
    d->color = color;
    if (d->kind != ColorKind)
        return;
    ZqColorLibrary* library = ZqColorLibrary::existingInstance();
    if (library && library->canGeneratePixmap())
        d->icon = library->generatePixmap(color);
}
QString ZqColorLibraryItem::displayName() const { return d->displayName; }
// A new name cuts the tie to preset and vendor: both are cleared, and code that wants to keep them
// must set them again afterwards. An empty name is ignored and then clears nothing.
void ZqColorLibraryItem::setDisplayName(const QString& name)
{
    if (name.isEmpty())
        return;
    d->displayName = name;
    d->originatingPreset.clear();
    d->vendorID.clear();
}
QString ZqColorLibraryItem::orignatingPreset() const { return d->originatingPreset; }
void ZqColorLibraryItem::setOriginatingPreset(const QString& preset) { d->originatingPreset = preset; }
QString ZqColorLibraryItem::vendorID() const { return d->vendorID; }
void ZqColorLibraryItem::setVendorID(const QString& id) { d->vendorID = id; }
QPixmap ZqColorLibraryItem::getIcon() const { return d->icon; }
void ZqColorLibraryItem::setIcon(const QPixmap& icon) { d->icon = icon; }
bool ZqColorLibraryItem::canBeModified() const { return d->canBeModified; }
void ZqColorLibraryItem::setCanBeModified(bool on) { d->canBeModified = on; }
bool ZqColorLibraryItem::isVisible() const { return d->visible; }
int ZqColorLibraryItem::kind() const { return d->kind; }

ZqColorLibraryItem* ZqColorLibraryItem::childWithUid(const QString& uid) const
{
    return d->index.value(uid);
}

ZqColorLibraryItem* ZqColorLibraryItem::childWithExplicitColor(const QString& valueString) const
{
    return d->index.value(valueString);
}

void ZqColorLibraryItem::insertChildren(int position, int count)
{
    for (int i = 0; i < count; ++i)
        d->children.insert(position, new ZqColorLibraryItem(this));
}

void ZqColorLibraryItem::removeChildren(int position, int count)
{
    if (d->children.isEmpty() || count <= 0)
        return;
    for (int i = 0; i < count; ++i) {
        // The index stays the same because the rest moves up: from A B C D, position 1 and count 2
        // take B, then C. The range must lie within the children.
        ZqColorLibraryItem* child = d->children.takeAt(position);
        // Searched by child and not by key, since setUid can change an item's uid without moving
        // its hash entry. A leftover entry would let childWithUid return a deleted item.
        for (auto it = d->index.begin(); it != d->index.end();) {
            if (it.value() == child)
                it = d->index.erase(it);
            else
                ++it;
        }
        // Views may still hold its index until the model's notifications are done.
        child->deleteLater();
    }
}

QString ZqColorLibraryItem::createColor(const ZqColor& color, const QString& uid, const QStringList& namesInUse,
                                        const QString& originatingPreset, const QString& vendorId)
{
    // QUuid's text comes with braces, which UidAndValueToUid relies on to find the end of the uid.
    // A uid passed in is used as it is.
    const QString newUid = uid.isEmpty() ? QUuid::createUuid().toString() : uid;
    const QString base = QStringLiteral("Color");
    QString name = base;
    for (int n = 2; namesInUse.contains(name); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    insertColor(d->children.size(), newUid, color, name, originatingPreset, vendorId);
    return newUid;
}

void ZqColorLibraryItem::insertColor(int position, const QString& uid, const ZqColor& color, const QString& name,
                                     const QString& originatingPreset, const QString& vendorId)
{
    auto* child = new ZqColorLibraryItem(this);
    child->d->canBeModified = d->canBeModified;
    d->children.insert(qBound(0, position, int(d->children.size())), child);
    child->setUid(uid);
    child->setZqColor(color);
    child->setNaming(name, originatingPreset, vendorId);
    d->index.insert(uid, child);
}

// Unlike setDisplayName it takes an empty name too and clears nothing, so a saved state can be put
// back exactly.
void ZqColorLibraryItem::setNaming(const QString& name, const QString& originatingPreset, const QString& vendorId)
{
    d->displayName = name;
    d->originatingPreset = originatingPreset;
    d->vendorID = vendorId;
}

QString ZqColorLibraryItem::createExplicitColor(const ZqColor& color, const QString& valueString)
{
    auto* child = new ZqColorLibraryItem(this);
    appendChild(child);
    // Set before the colour, so the kind is ExplicitColorKind and setZqColor makes no icon.
    child->setExplicitColorString(valueString);
    child->setZqColor(color);
    d->index.insert(valueString, child);
    return valueString;
}

// Appends a new child and does not look for one with the same uid. An invalid colour adds nothing.
bool ZqColorLibraryItem::set(const QString& uid, const ZqColor& color)
{
    if (!color.isValid())
        return false;
    auto* child = new ZqColorLibraryItem(this);
    appendChild(child);
    child->setUid(uid);
    d->index.insert(uid, child);
    child->setZqColor(color);
    return true;
}

void ZqColorLibraryItem::handleInsertColor(QString uid, QString name, QString valueString,
                                           QString originatingPreset, const QString& /*listId*/,
                                           const QString& vendorID)
{
    set(uid, ZqColor(valueString));
    for (ZqColorLibraryItem* child : std::as_const(d->children)) {
        if (child->d->uid == uid) {
            // The name goes first because setting it clears the preset and vendor id, which are
            // assigned next.
            child->setDisplayName(name);
            child->d->originatingPreset = originatingPreset;
            child->d->vendorID = vendorID;
            break;
        }
    }
}

QDomElement ZqColorLibraryItem::createElement(QDomDocument& document, bool& ok, const QString& applicationId,
                                              bool isUserLibrary) const
{
    if (applicationId != LUMAPLOT3_APPLICATION_ID) {
        ok = false;
        return QDomElement();
    }
    // Five parallel lists: position i in each describes the same child, so a skipped child must be
    // skipped in all five. Explicit colours and old presets have no uid and are left out.
    QStringList uids, names, values, presets, vendorIds;
    for (const ZqColorLibraryItem* child : std::as_const(d->children)) {
        if (child->d->uid.isEmpty())
            continue;
        uids.append(child->d->uid);
        names.append(child->d->displayName);
        values.append(child->d->color.aName());
        presets.append(child->d->originatingPreset);
        vendorIds.append(child->d->vendorID);
    }
    LP3ProjectHelper helper;
    QDomElement element = helper.createElement(document, ok, uids, names, values, presets, vendorIds);
    element.setAttribute(COLOR_NAME_ATTRIBUTE, d->displayName);
    element.setAttribute(COLOR_LIBRARY_IS_USER_LIBRARY_ATTRIBUTE, int(isUserLibrary));
    ok = true;
    return element;
}

bool ZqColorLibraryItem::loadDocument(QDomDocument& document, QString& error, double version,
                                      const QString& applicationId)
{
    if (applicationId != LUMAPLOT3_APPLICATION_ID)
        return true;
    // Deleted at once, unlike in removeChildren, so pointers and indexes to the old children must
    // not be used after this. The hash is cleared too, as it points to the same items.
    qDeleteAll(d->children);
    d->children.clear();
    d->index.clear();

    // Blocks just what this item emits; the helper's signals still arrive at handleInsertColor.
    const bool wasBlocked = blockSignals(true);
    LP3ProjectHelper helper;
    // Connected before the load, during which the colours come in one by one as signals. Old
    // presets come back in a list instead and become children after a successful load.
    connect(&helper, &LP3ProjectHelper::insertColor, this, &ZqColorLibraryItem::handleInsertColor);
    QStringList oldPresets;
    if (helper.loadDocument(document, error, version, oldPresets)) {
        for (const QString& uid : std::as_const(oldPresets)) {
            auto* child = new ZqColorLibraryItem(this);
            appendChild(child);
            child->setOldPreset(uid);
        }
    }
    // Restores the earlier state instead of simply unblocking, so a block set by the caller stays
    // in force.
    blockSignals(wasBlocked);
    return true;
}
