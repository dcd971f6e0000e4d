/*
 * Keeps the document's groups as a list model, saves and loads them, and builds the undoable
 * commands that add, copy, delete and rename them. A group moves between two lists: addGroup puts
 * it among the live ones, removeGroup shifts it to the deleted ones, and expungeGroup or clear
 * frees it. The rows, the saved element and the name checks look at live groups only. The create
 * functions do not change the lists themselves; they hand the group to a command. Adding and
 * removing reset the whole model, so views must not keep indexes across them.
 */
#include "grouplistmodel.h"

#include "project/domtreebuilder.h"
#include "group.h"
#include "groupfactory.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "pathlibrary.h"
#include "project/uniquenamegenerator.h"
#include "project/xmltree.h"
#include "selection/groupselection.h"
#include "shell/prompts.h"
#include "uidlistmimedata.h"
#include "undo/addgroupcommand.h"
#include "undo/deletegroupcommand.h"
#include "undo/macrocommand.h"
#include "undo/setgroupnamecommand.h"
#include "undo/setqobjectpropertycommand.h"
#include "zqcommon/domtext.h"

#include <QDataStream>
#include <QDebug>
#include <QIODevice>
#include <QMimeData>
#include <QScopeGuard>

// Used for both writing and reading; changing it makes saved documents fail to load.
static const QString GROUP_LIST_MODEL_ROOT = QStringLiteral("GroupListModel");
// Announced by mimeTypes and used by mimeData, so a drop target has to look for this same string.
static const QString GROUP_TYPE_MIME = QStringLiteral("data/x-group-type");

GroupListModel* GroupListModel::s_instance = nullptr;

GroupListModel* GroupListModel::Instance()
{
    // Made on first use and without a parent, so no other object's destruction takes it along.
    if (!s_instance)
        s_instance = new GroupListModel(nullptr);
    return s_instance;
}

GroupListModel::GroupListModel(QObject* parent) : QAbstractListModel(parent) {}

GroupListModel::~GroupListModel() = default;

QDomElement GroupListModel::createElement(QDomDocument& doc, bool& ok)
{
    // Runs writeElement into a tree, so the element built in memory and the one sent to a sink
    // cannot drift apart.
    DomTreeBuilder tree(doc);
    writeElement(tree, ok);
    return tree.element();
}

void GroupListModel::writeElement(DomElementSink& sink, bool& ok)
{
    ok = true;
    sink.begin(sink.document().createElement(GROUP_LIST_MODEL_ROOT));
    for (Group* g : std::as_const(m_groups)) {
        bool groupOk = true;
        // A group that fails is still added and the rest are still written; only ok tells the
        // caller that the result is incomplete.
        sink.add(g->createElement(sink.document(), groupOk));
        if (!groupOk) {
            ok = false;
            qDebug() << "Group failed to create xml element";
        }
    }
    sink.end();
}

bool GroupListModel::loadElement(const XmlElement& parent, QString& error, MapWidget& map)
{
    const XmlElement root = parent.firstChildElement(GROUP_LIST_MODEL_ROOT);
    if (root.isNull()) {
        error = tr("Found NULL GroupListModel element");
        return false;
    }
    // Each group of the document draws its own outline, whatever uids the file gives them.
    PathLibrary* paths = PathLibrary::Instance();
    paths->beginLoad();
    // Ends the load on both ways out of the loop, the failed one and the finished one.
    const auto loaded = qScopeGuard([paths] { paths->endLoad(); });
    XmlElement element = Group::firstElement(root);
    while (true) {
        Group* group = nullptr;
        // The loop never changes element itself, so the call has to move it on. True with a null
        // group means that no groups are left. After a failure the groups read before it stay in
        // the model.
        if (!Group::groupFromElement(element, this, error, map, group)) {
            // The half-read group is no part of the document.
            delete group;
            return false;
        }
        if (!group)
            return true;
        addGroup(group);
    }
}

void GroupListModel::addGroup(Group* group, int row)
{
    beginResetModel();
    // A group that comes back through an undo leaves the deleted list here, so it is never in both
    // lists and clear() cannot free it twice.
    m_delGroups.removeAll(group);
    if (row >= 0 && row <= m_groups.size())
        m_groups.insert(row, group);
    else
        m_groups.append(group);
    endResetModel();
    // Unique, because the group may be connected already: createAddNewGroupCommand connects
    // clickPointerButton, and removeGroup leaves that connection in place. A second one would
    // deliver each click twice.
    connect(group, &Group::nameChanged, this, &GroupListModel::handle_group_nameChanged, Qt::UniqueConnection);
    connect(group, &Group::clickPointerButton, this, &GroupListModel::clickPointerButton, Qt::UniqueConnection);
    emit groupAdded(group->uid());
}

int GroupListModel::removeGroup(Group* group)
{
    // While deleted, a group must not raise the duplicate name warning or refresh the rows.
    disconnect(group, &Group::nameChanged, this, &GroupListModel::handle_group_nameChanged);
    beginResetModel();
    // Taken before the removal, so that an undo can pass it to addGroup. Removing B from A, B, C
    // returns 1, and adding it at 1 restores the order.
    const int row = int(m_groups.indexOf(group));
    m_groups.removeAll(group);
    m_delGroups.append(group);
    endResetModel();
    emit groupRemoved(group->uid());
    return row;
}

void GroupListModel::expungeGroup(Group* group)
{
    // The group must have gone through removeGroup first; freeing a live one would leave a
    // dangling pointer in m_groups.
    Q_ASSERT_X(m_delGroups.contains(group), "GroupListModel::expungeGroup", "group not in the deleted list");
    m_delGroups.removeAll(group);
    // Emitted before the delete, as the uid is read from the group.
    emit groupExpunged(group->uid());
    delete group;
}

void GroupListModel::clear()
{
    // Sent while the groups still exist, so that listeners can let go of their pointers before
    // these are freed.
    emit cleared();
    beginResetModel();
    qDeleteAll(m_groups);
    m_groups.clear();
    qDeleteAll(m_delGroups);
    m_delGroups.clear();
    endResetModel();
    // The outlines of the groups just freed go with them.
    PathLibrary::Instance()->releaseUnused();
}

Group* GroupListModel::addNewGroup(MapWidget& map, const QString& name)
{
    auto* group = new Group(this, map);
    group->addDefaultPath();
    // Named before addGroup connects nameChanged, so a name already in use brings up no warning
    // here. The group goes straight into the list, without an undo step.
    group->setName(name);
    addGroup(group);
    return group;
}

Group* GroupListModel::getGroup(const QString& uid) const
{
    for (Group* g : m_groups) {
        if (g->uid() == uid)
            return g;
    }
    return nullptr;
}

QString GroupListModel::index2uid(const QModelIndex& index) const
{
    // The empty string stands for no such row; setData relies on it to reject a stale index.
    if (!index.isValid() || index.row() >= m_groups.size())
        return QString();
    return m_groups.at(index.row())->uid();
}

QModelIndex GroupListModel::uid2index(const QString& uid) const
{
    for (int row = 0; row < m_groups.size(); ++row) {
        const QModelIndex i = index(row, 0);
        if (i.isValid() && m_groups.at(row)->uid() == uid)
            return i;
    }
    return QModelIndex();
}

int GroupListModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return m_groups.size();
}

QVariant GroupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_groups.size())
        return QVariant();
    return m_groups.at(index.row())->data(role);
}

QVariant GroupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    Q_UNUSED(section)
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal)
        return tr("Groups");
    return QVariant();
}

bool GroupListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Goes through the uid and not straight to the row, so the range check in index2uid covers
    // this path too.
    const QString uid = index2uid(index);
    if (uid.isEmpty())
        return false;
    Group* group = getGroup(uid);
    Q_ASSERT(group);
    // Cleaned before the comparison, so text that differs only in characters that get removed
    // creates no undo step.
    const QString name = ZqCommonUtils::DomText::writable(value.toString());
    if (group->name() != name) {
        auto* command = new SetGroupNameCommand(this, group, name);
        // A refused name (blanks only) leaves no step and no command behind.
        if (!command->execute())
            delete command;
    }
    // Also true when the name is unchanged or was refused: the edit counts as handled.
    return true;
}

Qt::ItemFlags GroupListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsEnabled;
    // Rows can be dragged out but take no drops, as Qt::ItemIsDropEnabled is not set.
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

QStringList GroupListModel::mimeTypes() const
{
    return QStringList() << GROUP_TYPE_MIME;
}

QMimeData* GroupListModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList uids;
    for (const QModelIndex& i : indexes) {
        if (i.isValid())
            uids << index2uid(i);
    }
    return createUidListMimeData(GROUP_TYPE_MIME, uids);
}

QStringList GroupListModel::liveNames() const
{
    QStringList names;
    for (Group* g : m_groups)
        names.append(g->name());
    return names;
}

Command* GroupListModel::createAddNewGroupCommand(QObject* parent, MapWidget& map, int type, const QString& name,
                                                  double x, double y)
{
    // Owned by the model but not yet in its list; it becomes a row when the command adds it.
    auto* group = new Group(this, map);
    connect(group, &Group::clickPointerButton, this, &GroupListModel::clickPointerButton);
    // The outline has to come before the position, because width() and height() are used for
    // centring. A group 250 wide placed at x 300 gets 175; at x 100 it would get -25, which is
    // raised to 0.
    group->addPath(GroupFactory::createPathFromGroupType(group, type));
    // Made unique as it will be saved.
    group->setName(UniqueNameGenerator::Instance()->getName(ZqCommonUtils::DomText::writable(name), liveNames(), 256));
    // Centred on (x, y), but inside the positions a group may take: a group
    // left above or beside the map's corner would make the next open shift
    // the whole rig to bring it back.
    group->setX(qBound(0.0, x - 0.5 * group->width(), GroupSelection::maximumX()));
    group->setY(qBound(0.0, y - 0.5 * group->height(), GroupSelection::maximumY()));
    return new AddGroupCommand(parent, &map, this, group);
}

Command* GroupListModel::createDuplicateGroupCommand(QObject* parent, MapWidget& map, const QString& uid)
{
    Group* source = getGroup(uid);
    Q_ASSERT_X(source, "GroupListModel::createDuplicateGroupCommand", "no live group with that uid");
    auto* copy = new Group(this, map);
    *copy = *source;
    // The copy starts with its source's name, which is still among the live names, so the
    // generator has to find another one.
    copy->setName(UniqueNameGenerator::Instance()->getName(copy->name(), liveNames(), 256));
    // Shifted both ways so that the copy does not lie exactly over its source.
    copy->setX(copy->x() + 50);
    copy->setY(copy->y() + 50);
    return new AddGroupCommand(parent, &map, this, copy);
}

MacroCommand* GroupListModel::createDeleteGroupCommand(QObject* parent, MapWidget& map, const QString& uid)
{
    Group* group = getGroup(uid);
    Q_ASSERT_X(group, "GroupListModel::createDeleteGroupCommand", "no live group with that uid");
    auto* macro = new MacroCommand(this, true);
    macro->setDescription(tr("Delete Group"));
    // Comes first, so the group is made inactive while it is still in the model. Its present
    // active state is read now, when the macro is built, not when it runs.
    macro->addCommand(group->createSetGroupActiveCommand(map.groupLayer(), false, group->active()));
    macro->addCommand(new DeleteGroupCommand(parent, &map, this, group));
    return macro;
}

Command* GroupListModel::createRenameGroupCommand(QObject* parent, const QString& uid, const QString& name)
{
    Group* group = getGroup(uid);
    Q_ASSERT_X(group, "GroupListModel::createRenameGroupCommand", "no live group with that uid");
    // The string names a Qt property of the group; renaming that property breaks this command
    // without a compile error.
    return new SetQObjectPropertyCommand(group, name, QStringLiteral("name"), parent);
}

void GroupListModel::handle_group_nameChanged(QString uid, QString value)
{
    // Lets the loop skip the renamed group, which would otherwise match its own name.
    const QModelIndex own = uid2index(uid);
    for (int row = 0; row < m_groups.size(); ++row) {
        const QModelIndex i = index(row, 0);
        if (!i.isValid() || i == own || m_groups.at(row)->name() != value)
            continue;
        PromptRequest request;
        request.icon = QMessageBox::Warning;
        request.title = tr("warning");
        request.text = tr("A group named \"") + value + tr("\" already exists.");
        request.buttons = QMessageBox::Ok;
        // Only a warning: the new name stays. One box is shown for each other group with that
        // name, so two matches give two boxes.
        Prompts::instance()->messageBox(request);
    }
    announceAllRowsChanged();
}

void GroupListModel::handle_group_propertyChanged()
{
    announceAllRowsChanged();
}

void GroupListModel::announceAllRowsChanged()
{
    // With no rows the last index would be row -1, which is not valid.
    if (m_groups.isEmpty())
        return;
    emit dataChanged(index(0, 0), index(m_groups.size() - 1, 0));
}
