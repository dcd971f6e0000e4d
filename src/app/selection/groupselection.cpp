#include "groupselection.h"

#include "clipboarddocument.h"
#include "selectionmanager.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/macrocommand.h"
#include "undo/pastegroupscommand.h"

#include <QMimeData>

static const QString COPIED_GROUPS_MIME = QStringLiteral("data/x-copied-groups-type");
static const QString COPIED_GROUPS_ROOT = QStringLiteral("CopiedGroups");

GroupSelection::GroupSelection(GroupLayer& layer) : QAbstractItemModel(&layer), m_layer(layer) {}

GroupSelection::~GroupSelection() = default;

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
    refresh();
}

void GroupSelection::removeGroup(Group* group)
{
    if (group)
        disconnect(group, nullptr, this, nullptr);
    m_groups.removeAll(group);
    refresh();
}

void GroupSelection::clear()
{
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
        Group* g = rows.at(r)->group();
        if (g && groups.contains(g) && !collected.contains(g))
            collected.append(g);
    }
    const int k = collected.size();
    for (int e = 0; e < k; ++e) {
        const int from = groups.indexOf(collected.at(e));
        groups.move(from, (k - 1) - e);
    }
    return groups;
}

// ---------------------------------------------------------------- item model

QModelIndex GroupSelection::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex GroupSelection::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int GroupSelection::rowCount(const QModelIndex&) const
{
    // The property rows arrive with the property table's row templates.
    return 0;
}

int GroupSelection::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant GroupSelection::data(const QModelIndex&, int) const
{
    return QVariant();
}

bool GroupSelection::setData(const QModelIndex&, const QVariant&, int)
{
    return false;
}

QVariant GroupSelection::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return tr("Property");
    if (section == 1)
        return tr("Value");
    return QVariant();
}

Qt::ItemFlags GroupSelection::flags(const QModelIndex&) const
{
    return Qt::NoItemFlags;
}

void GroupSelection::refresh()
{
    const int rows = rowCount();
    if (rows > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
}

void GroupSelection::handleDragPosChanged(qreal, qreal) { refresh(); }
void GroupSelection::handleGroupLocationChanged(Group*, qreal, qreal) { refresh(); }
void GroupSelection::handleGroupDimensionsChanged(Group*, qreal, qreal) { refresh(); }
void GroupSelection::handleGroupNameChanged(const QString&, const QString&) { refresh(); }
void GroupSelection::handleGroupColorChanged(Group*, const QColor&) { refresh(); }

// ---------------------------------------------------------------- clipboard

void GroupSelection::handleCut()
{
    handleCopy();
    handleDelete();
}

void GroupSelection::handleCopy()
{
    m_pasteCount = 0;
    if (m_groups.isEmpty())
        return;
    QDomDocument doc = ClipboardDocument::create(COPIED_GROUPS_ROOT);
    QDomElement root = doc.documentElement();
    for (Group* g : arrangeGroupSelectionByRow(m_groups)) {
        bool ok = false;
        const QDomElement e = g->createElement(doc, ok);
        if (ok)
            root.appendChild(e);
    }
    SelectionManager::Instance()->setClipboardData(ClipboardDocument::toMimeData(doc, COPIED_GROUPS_MIME));
}

void GroupSelection::handlePaste()
{
    QDomDocument doc;
    if (!ClipboardDocument::read(SelectionManager::Instance()->getClipboardData(), COPIED_GROUPS_MIME,
                                 COPIED_GROUPS_ROOT, QStringLiteral("groups"), doc))
        return;
    QDomElement root = doc.documentElement();
    auto* macro = new MacroCommand(this, true);
    auto* paste = new PasteGroupsCommand(root, this, m_layer, *GroupListModel::Instance());
    const QList<Group*> pasted = paste->groups();
    macro->addCommand(paste);
    for (Group* g : pasted)
        macro->addCommand(g->createSetGroupActiveCommand(&m_layer, true, true));
    macro->setDescription(m_duplicate ? QStringLiteral("Duplicate group") : paste->description());
    if (!macro->execute()) {
        delete macro;
        return;
    }
    for (Group* g : pasted)
        m_layer.setCurrentGroup(g->uid());
    ++m_pasteCount;
}

void GroupSelection::handleDelete()
{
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
