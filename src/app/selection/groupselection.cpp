/*
 * Keeps the list of selected groups and serves it both as the rows of a property table and as the
 * source of clipboard actions. The rows hold a reference to m_groups, so they see a group come or
 * go without being rebuilt; a change of preferences builds them again. A change of the list, or a
 * connected signal from a listed group, ends in announceAllCellsChanged(). Copy writes the list in
 * show-row order, paste runs one macro that adds groups and makes them active, and delete and
 * select all are passed on to the layer.
 */
#include "groupselection.h"

#include "clipboarddocument.h"
#include "propertyitem.h"
#include "propertyitemdelegate.h"
#include "selectionmanager.h"
#include "widgetfactory.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"
#include "undo/pastegroupscommand.h"

#include <QMimeData>

// Copy, paste and pasteSupports() must agree on this format, and copy and paste on the root
// element below; otherwise copied groups are not recognised.
static const QString COPIED_GROUPS_MIME = QStringLiteral("data/x-copied-groups-type");
static const QString COPIED_GROUPS_ROOT = QStringLiteral("CopiedGroups");

// What the table needs besides the groups. The rows under root keep plain pointers to the two
// factories, so the factories must outlive them.
struct GroupSelection::Rows
{
    // The owner is both the model the delegate serves and its QObject parent. As a member of Rows
    // the delegate is destroyed before the owner's QObject part, so it has left the child list by
    // then and is not deleted twice.
    explicit Rows(GroupSelection* owner) : delegate(owner, owner) {}

    std::unique_ptr<PropertyItem<Group>> root;
    PropertyItemDelegate delegate;
    ScreenPosWidgetFactory positionFactory;
    IntegerWidgetFactory sizeFactory;
};

// The upper limit of the X row, 10 short of the map's width: a width of 1000 allows 0 to 990. The
// rows copy the limit when they are built, so a new map size reaches them only through a rebuild.
double GroupSelection::maximumX()
{
    return Preferences::Instance()->mapWidth() - 10;
}

double GroupSelection::maximumY()
{
    return Preferences::Instance()->mapHeight() - 10;
}

GroupSelection::GroupSelection(GroupLayer& layer)
    : PropertyModel(&layer), d(std::make_unique<Rows>(this)), m_layer(layer)
{
    connect(Preferences::Instance(), &Preferences::prefsChanged, this, &GroupSelection::rebuildPropertyList);
    rebuildPropertyList();
}

GroupSelection::~GroupSelection()
{
    // The rows refer to the group list.
    d->root.reset();
}

PropertyItemBase* GroupSelection::rootItem() const { return d->root.get(); }

QAbstractItemDelegate* GroupSelection::itemDelegate() const { return &d->delegate; }

void GroupSelection::rebuildPropertyList()
{
    // The reset has to enclose the whole exchange: views must give up their indexes before the old
    // rows are deleted, and ask again only once the new ones are complete.
    beginResetModel();
    d->root.reset();
    d->root = std::make_unique<PropertyItem<Group>>(QStringLiteral("Root"), nullptr, m_groups, QString(), QVariant(),
                                                    QVariant());
    PropertyItem<Group>* root = d->root.get();
    Preferences* prefs = Preferences::Instance();
    using DoubleRow = StaticPropertyItem<Group, double>;
    const QVariant none;
    // No command factory is given for this row, which makes it read-only.
    if (prefs->showDebugProperties())
        root->appendChild(new StaticPropertyItem<Group, QString>(tr("Uid"), root, m_groups, QString(), none, none,
                                                                 &Group::uid));
    auto* x = new DoubleRow(tr("X"), root, m_groups, tr("The horizontal position of the group"), 0,
                            maximumX(), &Group::x, &Group::createSetGroupXCommand);
    // The position factory also translates between the stored value and the shown one. Width and
    // height below take only an editor factory, so their values are shown and edited as stored.
    x->setEditorAndTranslater(&d->positionFactory);
    root->appendChild(x);
    auto* y = new DoubleRow(tr("Y"), root, m_groups, tr("The vertical position of the group"), 0,
                            maximumY(), &Group::y, &Group::createSetGroupYCommand);
    y->setEditorAndTranslater(&d->positionFactory);
    root->appendChild(y);
    root->appendChild(new StaticPropertyItem<Group, QString>(tr("Name"), root, m_groups, tr("Group's Name"), none,
                                                             none, &Group::name, &Group::createSetGroupNameCommand));
    auto* width = new DoubleRow(tr("Width"), root, m_groups, tr("Group's width"), kMinSize, kMaxSize, &Group::width,
                                &Group::createSetGroupWidthCommand);
    width->setEditorFactory(&d->sizeFactory);
    root->appendChild(width);
    auto* height = new DoubleRow(tr("Height"), root, m_groups, tr("Group's height"), kMinSize, kMaxSize, &Group::height,
                                 &Group::createSetGroupHeightCommand);
    height->setEditorFactory(&d->sizeFactory);
    root->appendChild(height);
    endResetModel();
}

QStringList GroupSelection::listGroupUids() const
{
    QStringList uids;
    for (Group* g : m_groups)
        uids.append(g->uid());
    return uids;
}

void GroupSelection::addGroup(Group* group)
{
    Q_ASSERT_X(group, "GroupSelection", "NULL != g");
    m_groups.append(group);
    connect(group, &Group::locationChanged, this, &GroupSelection::handleGroupLocationChanged);
    connect(group, &Group::dimensionsChanged, this, &GroupSelection::handleGroupDimensionsChanged);
    connect(group, &Group::nameChanged, this, &GroupSelection::handleGroupNameChanged);
    connect(group, &Group::colorChanged, this, &GroupSelection::handleGroupColorChanged);
    // A cell shows the merged value of all the groups, so one more group can turn any cell from a
    // value into an empty, mixed one.
    announceAllCellsChanged();
}

void GroupSelection::removeGroup(Group* group)
{
    // Drops every connection from the group to this object at once, so a signal connected in
    // addGroup() needs no matching line here. A null group skips this and matches nothing in the
    // list.
    if (group)
        disconnect(group, nullptr, this, nullptr);
    m_groups.removeAll(group);
    announceAllCellsChanged();
}

void GroupSelection::clear()
{
    // removeGroup() changes m_groups, so the loop walks a copy.
    const QList<Group*> groups = m_groups;
    for (Group* g : groups)
        removeGroup(g);
}

QList<Group*> GroupSelection::arrangeGroupSelectionByRow(QList<Group*> groups) const
{
    Show* show = ShowModel::Instance()->activeShow();
    if (!show)
        return groups;
    const QList<ShowGroup*> rows = show->showGroupList()->showGroups();
    QList<Group*> collected;
    // Every row but the last one, as copies have always been ordered.
    for (int r = 0; r + 1 < rows.size(); ++r) {
        // Rows without a group or with an unselected one are passed over, and a group that fills
        // several rows counts once, at its first row.
        Group* g = rows.at(r)->group();
        if (g && groups.contains(g) && !collected.contains(g))
            collected.append(g);
    }
    const int k = collected.size();
    for (int e = 0; e < k; ++e) {
        const int from = groups.indexOf(collected.at(e));
        // Each move puts a group one place nearer the front than the move before, which reverses
        // the row order. With A, B, C selected and rows A, B, C and one more, k is 3: A goes to 2,
        // B to 1 and C to 0, giving C, B, A.
        groups.move(from, (k - 1) - e);
    }
    return groups;
}

// ---------------------------------------------------------------- the property rows follow the groups

void GroupSelection::handleDragPosChanged(qreal, qreal) { announceAllCellsChanged(); }
void GroupSelection::handleGroupLocationChanged(Group*, qreal, qreal) { announceAllCellsChanged(); }
void GroupSelection::handleGroupDimensionsChanged(Group*, qreal, qreal) { announceAllCellsChanged(); }
void GroupSelection::handleGroupNameChanged(const QString&, const QString&) { announceAllCellsChanged(); }
void GroupSelection::handleGroupColorChanged(Group*, const QColor&) { announceAllCellsChanged(); }

// ---------------------------------------------------------------- clipboard

void GroupSelection::handleCut()
{
    // The copy must come first, while the groups to write still exist.
    handleCopy();
    handleDelete();
}

void GroupSelection::handleCopy()
{
    // The count restarts even with nothing selected; the clipboard then keeps what it held.
    m_pasteCount = 0;
    if (m_groups.isEmpty())
        return;
    ClipboardDocument::copyToClipboard(arrangeGroupSelectionByRow(m_groups), COPIED_GROUPS_ROOT,
                                       COPIED_GROUPS_MIME);
}

void GroupSelection::handlePaste()
{
    QDomDocument doc;
    // Without readable data in this format nothing has been created yet, so the paste ends with no
    // change.
    if (!ClipboardDocument::read(SelectionManager::Instance()->getClipboardData(), COPIED_GROUPS_MIME,
                                 COPIED_GROUPS_ROOT, QStringLiteral("groups"), doc))
        return;
    QDomElement root = doc.documentElement();
    auto* macro = new MacroCommand(this, true);
    auto* paste = new PasteGroupsCommand(root, this, m_layer, *GroupListModel::Instance());
    const QList<Group*> pasted = paste->groups();
    macro->addCommand(paste);
    // Activating the pasted groups belongs to the same macro as the paste, so both are one
    // command. It is added after the paste because the groups must be in place before they can be
    // made active.
    for (Group* g : pasted)
        macro->addCommand(g->createSetGroupActiveCommand(&m_layer, true, true));
    macro->setDescription(m_duplicate ? QStringLiteral("Duplicate group") : paste->description());
    if (!macro->execute()) {
        // A macro that did not execute is still owned here. Returning now also leaves the current
        // group and the paste count as they were.
        delete macro;
        return;
    }
    for (Group* g : pasted)
        m_layer.setCurrentGroup(g->uid());
    // Raised only after success, so the first paste after a copy runs with a count of 0 and the
    // second with 1.
    ++m_pasteCount;
}

void GroupSelection::handleDelete()
{
    // The layer does the deleting; m_groups is not touched here.
    m_layer.handleDeleteSelectedGroups();
}

void GroupSelection::handleSelectAll()
{
    m_layer.handleSelectAllGroups();
}

bool GroupSelection::hasItems()
{
    return !m_layer.groups().isEmpty();
}

bool GroupSelection::hasItemsSelected()
{
    return !m_groups.isEmpty();
}

bool GroupSelection::hasActiveItems()
{
    // Asks the active flag of each group in the layer, not m_groups, which hasItemsSelected()
    // uses.
    for (Group* g : m_layer.groups()) {
        if (g->active())
            return true;
    }
    return false;
}

bool GroupSelection::pasteSupports(const QMimeData* data)
{
    return data && data->hasFormat(COPIED_GROUPS_MIME);
}
