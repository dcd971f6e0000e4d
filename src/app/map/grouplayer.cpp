/*
 * Manages which groups of the map are selected and current, and combines, pastes, loads and saves
 * them. The groups are listed in GroupListModel; this layer holds the current group, the active
 * groups by uid and a GroupSelection. setGroupSelected() brings these, the group's own active
 * flag, its drag tracker and the property table into step. prepare_SetCurrentGroup() ends the
 * modes of the old current group, clears the selection unless Shift or Control is held, and then
 * calls setCurrentGroup(), which connects the layer's mode signals to the new one.
 */
#include "grouplayer.h"

#include "project/domtreebuilder.h"
#include "dragpos.h"
#include "grouplayersm.h"
#include "groups/group.h"
#include "groups/groupfactory.h"
#include "groups/grouplistmodel.h"
#include "mapwidget.h"
#include "marquee.h"
#include "menuitem.h"
#include "project/uniquenamegenerator.h"
#include "project/xmltree.h"
#include "selection/clipboarddocument.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "shell/prompts.h"
#include "undo/macrocommand.h"
#include "undo/showgroupcommand.h"
#include "zqcommon/keyboardstate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDebug>
#include <QDomDocument>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

static const QString GROUP_LAYER_ELEMENT = QStringLiteral("GroupLayer");

// Entries of the context menu that change with the selection.
enum MenuEntry {
    // Each value is a position in the list of actions built by the constructor, separators
    // counted: Cut 0, Copy 1, Paste 2, separator 3, Duplicate 4. Inserting an action there shifts
    // the entries after it, and contextMenuEvent() would then enable or rename the wrong ones.
    CutEntry = 0,
    CopyEntry = 1,
    DuplicateEntry = 4,
    DeleteEntry = 5,
    RenameEntry = 6,
    CombineEntry = 7,
    RemoveGapsEntry = 9,
    AddToTimelineEntry = 11,
    IncludeAllLightsEntry = 15
};

GroupLayer::GroupLayer(QObject* parent, MapWidget& map, IPanAndScale& panAndScale)
    : Layer(parent, map, panAndScale)
{
    setObjectName(QStringLiteral("GroupLayer"));
    m_marquee = new Marquee(this, 0, 0);
    m_selection = new GroupSelection(*this);
    connect(m_selection, &GroupSelection::dataChanged, this, &GroupLayer::dataChanged);
    m_sm = new GroupLayerSM(this, *this);
    m_sm->setObjectName(QStringLiteral("sm"));

    SelectionManager* sm = SelectionManager::Instance();
    auto separator = [this] {
        auto* action = new QAction(this);
        action->setSeparator(true);
        return action;
    };
    const QList<QAction*> actions = {
        sm->createCutAction(nullptr),
        sm->createCopyAction(nullptr),
        sm->createPasteAction(nullptr),
        separator(),
        ownAction(QStringLiteral("duplicateAction"), tr("Duplicate"), QStringLiteral(":/buttons/duplicateGroupButton.png")),
        sm->createDeleteAction(nullptr),
        ownAction(QStringLiteral("renameGroupAction"), tr("Rename")),
        ownAction(QStringLiteral("combineGroupAction"), tr("Combine")),
        separator(),
        ownAction(QStringLiteral("removeGapsGroupAction"), tr("Remove Node Order Gaps")),
        separator(),
        ownAction(QStringLiteral("addToTimelineAction"), tr("Add to Timeline"),
                  QStringLiteral(":/buttons/addGroupToTimelineButton.png")),
        separator(),
        sm->createSelectAllAction(nullptr),
        separator(),
        ownAction(QStringLiteral("includeAllLightsAction"), tr("Include All Covered Lights")),
    };
    for (QAction* a : actions)
        m_menuItems.append(new MenuItem(a));
    // Qt pairs slots with child objects by name, as on_duplicateAction_triggered() with
    // duplicateAction. It sees just the children that exist and are named by now, so the state
    // machine and the actions must be created above this call.
    QMetaObject::connectSlotsByName(this);

    GroupListModel* model = GroupListModel::Instance();
    connect(model, &GroupListModel::groupAdded, this, &GroupLayer::handleGroupAdded);
    connect(model, &GroupListModel::groupRemoved, this, &GroupLayer::needsUpdate);
    connect(model, &GroupListModel::clickPointerButton, this, &GroupLayer::clickPointerButton);
    connect(model, &GroupListModel::cleared, this, &GroupLayer::forgetSelection);
    connect(&map, &MapWidget::activeLayerChanged, this, &GroupLayer::handleActiveLayerChanged);
}

GroupLayer::~GroupLayer()
{
    qDeleteAll(m_menuItems);
}

QAction* GroupLayer::ownAction(const QString& objectName, const QString& text, const QString& icon)
{
    auto* action = new QAction(text, this);
    action->setObjectName(objectName);
    if (!icon.isEmpty())
        action->setIcon(QIcon(icon));
    return action;
}

QList<QAction*> GroupLayer::contextMenuActions() const
{
    QList<QAction*> actions;
    for (MenuItem* item : m_menuItems)
        actions.append(item->action());
    return actions;
}

QList<Group*> GroupLayer::groups() const
{
    return GroupListModel::Instance()->groupList();
}

// ---------------------------------------------------------------- document

QDomElement GroupLayer::createElement(QDomDocument& doc, bool& ok)
{
    DomTreeBuilder tree(doc);
    writeElement(tree, ok);
    return tree.element();
}

void GroupLayer::writeElement(DomElementSink& sink, bool& ok)
{
    ok = true;
    sink.begin(sink.document().createElement(GROUP_LAYER_ELEMENT));
    bool listOk = true;
    GroupListModel::Instance()->writeElement(sink, listOk);
    if (!listOk) {
        ok = false;
        qDebug() << "GroupListModel failed to create xml element";
    }
    sink.end();
}

bool GroupLayer::loadElement(const XmlElement& parent, QString& error)
{
    XmlElement e = parent.firstChildElement(GROUP_LAYER_ELEMENT);
    if (e.isNull()) {
        error = tr("Found NULL GroupLayer element");
        return false;
    }
    if (!GroupListModel::Instance()->loadElement(e, error, *mapWidget()))
        return false;
    // Rebuilds the layer's selection from the active flag each loaded group carries. With several
    // active groups, setCurrentGroup() runs for each in turn, so the last in list order ends as
    // the current one.
    for (Group* g : groups()) {
        const bool stored = g->active();
        setGroupSelected(g, stored);
        if (stored)
            setCurrentGroup(g->uid());
    }
    return true;
}

QRectF GroupLayer::boundaryRect() const
{
    const QList<Group*> list = groups();
    if (list.isEmpty())
        return QRectF(0, 0, 0, 0);
    // Starts from the first group and not from zero, or the origin would be counted in. Groups at
    // (10, 10) sized 20 by 20 and at (50, 0) sized 10 by 10 give left 10, top 0, right 60, bottom
    // 30.
    double left = list.first()->x();
    double top = list.first()->y();
    double right = left + list.first()->width();
    double bottom = top + list.first()->height();
    for (Group* g : list) {
        left = std::min(left, g->x());
        top = std::min(top, g->y());
        right = std::max(right, g->x() + g->width());
        bottom = std::max(bottom, g->y() + g->height());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

static bool shiftOrControlHeld()
{
    return ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

QList<Group*> GroupLayer::selectedGroups() const
{
    return m_selection->listGroups();
}

Group* GroupLayer::currentGroup() const
{
    return m_currentGroup;
}

QString GroupLayer::currentGroupUid() const
{
    return m_currentGroup ? m_currentGroup->uid() : QString();
}

// Selecting may be repeated for a group already selected, as when loadElement() follows it with
// setCurrentGroup(): the records keep one entry while the tracker is replaced. Selecting also
// makes the group current, but deselecting leaves m_currentGroup alone, so the current group can
// be one that is not active. A null group is ignored.
void GroupLayer::setGroupSelected(Group* group, bool selected)
{
    if (!group)
        return;
    if (selected) {
        group->goInChangeNodeOrderMode(m_changeNodeOrderMode);
        group->goInExcludeNodesMode(m_excludeNodesMode);
        group->setActive(true);
        m_activeGroups.insert(group->uid(), group);
        if (!m_selection->contains(group))
            m_selection->addGroup(group);
        auto* tracker = new DragPos(this, 0, 0);
        // The old tracker is removed only when this layer is its parent. deleteLater() waits for
        // the event loop, so a tracker whose signal led here is not destroyed while it is still
        // emitting.
        if (DragPos* old = group->getDragPos(); old && old->parent() == this)
            old->deleteLater();
        group->setDragPos(tracker);
        connect(tracker, &DragPos::startDrag, group, &Group::handleStartDrag);
        connect(tracker, &DragPos::currentDeltaPosChanged, group, &Group::handleDrag);
        connect(tracker, &DragPos::stopDrag, group, &Group::handleStopDrag);
        m_currentGroup = group;
    } else {
        if (DragPos* tracker = group->getDragPos())
            disconnect(tracker, nullptr, group, nullptr);
        group->setActive(false);
        m_activeGroups.remove(group->uid());
        if (m_selection->contains(group))
            m_selection->removeGroup(group);
    }
    if (m_selection->count() > 0)
        showSelectionInPropertyTable();
    else
        PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(m_selection);
}

void GroupLayer::showSelectionInPropertyTable()
{
    PropertyTable::Instance()->setModel(m_selection, m_selection->itemDelegate());
}

void GroupLayer::connectModeSignals(Group* group)
{
    connect(this, &GroupLayer::startEditPoints, group, &Group::handleStartEditPoints);
    connect(this, &GroupLayer::stopEditPoints, group, &Group::handleStopEditPoints);
    connect(this, &GroupLayer::startPenMode, group, &Group::handleStartPenMode);
    connect(this, &GroupLayer::stopPenMode, group, &Group::handleStopPenMode);
    connect(this, &GroupLayer::startChangeNodeOrder, group, &Group::handleStartChangeNodeOrder);
    connect(this, &GroupLayer::stopChangeNodeOrder, group, &Group::handleStopChangeNodeOrder);
    connect(this, &GroupLayer::startExcludeNodes, group, &Group::handleStartExcludeNodes);
    connect(this, &GroupLayer::stopExcludeNodes, group, &Group::handleStopExcludeNodes);
    connect(group, &Group::needsRepaint, this, &GroupLayer::needsUpdate);
}

void GroupLayer::disconnectModeSignals(Group* group)
{
    // Drops every connection from this layer to the group at once, so a mode signal added above
    // needs no line here. needsRepaint runs from the group to the layer and has to be cut
    // separately.
    disconnect(this, nullptr, group, nullptr);
    disconnect(group, &Group::needsRepaint, this, &GroupLayer::needsUpdate);
}

// Adds the group to the selection without clearing the others; prepare_SetCurrentGroup() is the
// entry that clears. With an unknown uid no group is current afterwards, the property table shows
// its default model and null is returned, while groups already selected stay so.
Group* GroupLayer::setCurrentGroup(const QString& uid)
{
    PropertyTable::Instance()->showDefaultModel();
    m_currentGroup = GroupListModel::Instance()->getGroup(uid);
    if (!m_currentGroup) {
        emit needsUpdate();
        return nullptr;
    }
    Group* group = m_currentGroup;
    connectModeSignals(group);
    setGroupSelected(group, true);
    emit groupActivated(uid);
    if (m_selection->count() > 0)
        showSelectionInPropertyTable();
    emit needsUpdate();
    return group;
}

// The order counts: LeaveMode goes out while the mode signals still reach the old group, and both
// steps need m_currentGroup before clearGroupSelection() sets it to null. With Shift or Control
// held the old group keeps its connections, and the selection grows instead of being replaced
// unless m_forceClearSelection is set.
Group* GroupLayer::prepare_SetCurrentGroup(const QString& uid)
{
    const bool modifiers = shiftOrControlHeld();
    if (m_currentGroup && !modifiers) {
        // Ends the modes of the group that stops being current.
        sendToMachine(GroupLayerSM::LeaveMode);
        disconnectModeSignals(m_currentGroup);
    }
    if (!modifiers || m_forceClearSelection)
        clearGroupSelection();
    return setCurrentGroup(uid);
}

void GroupLayer::ensureGroupIsShown(const QString& uid)
{
    Group* group = GroupListModel::Instance()->getGroup(uid);
    if (group && group != m_currentGroup)
        prepare_SetCurrentGroup(uid);
}

bool GroupLayer::clearGroupSelection()
{
    m_currentGroup = nullptr;
    // The containers are emptied before the loop, so setGroupSelected() finds nothing left to
    // remove from them. The loop covers all groups of the model, not just the selected ones, and
    // resets the active flag of each.
    m_activeGroups.clear();
    m_selection->clear();
    for (Group* g : GroupListModel::Instance()->groupList())
        setGroupSelected(g, false);
    return true;
}

// Unlike clearGroupSelection() this calls nothing on the groups and only drops the references to
// them.
void GroupLayer::forgetSelection()
{
    // The model is about to destroy every group.
    m_currentGroup = nullptr;
    m_activeGroups.clear();
    m_selection->clear();
}

void GroupLayer::addGroup(Group* group, int row)
{
    setGroupSelected(group, true);
    GroupListModel::Instance()->addGroup(group, row);
    SelectionManager::Instance()->updateSelectionState();
}

int GroupLayer::removeGroup(Group* group)
{
    setGroupSelected(group, false);
    return GroupListModel::Instance()->removeGroup(group);
}

Group* GroupLayer::combineGroups(const QList<Group*>& groups)
{
    clearGroupSelection();
    GroupListModel* model = GroupListModel::Instance();
    auto* combined = new Group(model, *mapWidget());
    combined->addPath(GroupFactory::createPathFromGroupList(combined, groups));
    QString name;
    // Start values for the minimum, replaced by the first group that lies below them. Groups at
    // (30, 80) and (50, 20) give x 30 and y 20, the top left corner of both together.
    double x = 99999.9, y = 99999.9;
    for (Group* g : groups) {
        if (name.isEmpty())
            name = g->name();
        x = qMin(x, g->x());
        y = qMin(y, g->y());
    }
    combined->setName(name.isEmpty() ? tr("Combined Group") : name);
    combined->setX(x);
    combined->setY(y);
    // Stored so that uncombineGroups() can put the originals back; they leave the model just below
    // but must stay alive.
    combined->setCombinedGroups(groups);
    for (Group* g : groups)
        model->removeGroup(g);
    combined->orderNodes(NodeOrderWidget::LayoutOrder(0), false, 0);
    model->addGroup(combined);
    prepare_SetCurrentGroup(combined->uid());
    return combined;
}

QList<Group*> GroupLayer::uncombineGroups(Group* combined)
{
    clearGroupSelection();
    setGroupSelected(combined, false);
    GroupListModel::Instance()->removeGroup(combined);
    // Read after the removal, so this depends on removeGroup() leaving the object alive. Each
    // addGroup() below selects its group and makes it current, so all the parts end up selected
    // and the last one is current.
    const QList<Group*> groups = combined->combinedGroups();
    for (Group* g : groups)
        addGroup(g);
    emit needsUpdate();
    return groups;
}

void GroupLayer::clear()
{
    clearGroupSelection();
    GroupListModel::Instance()->clear();
}

QList<Group*> GroupLayer::selectedInListOrder() const
{
    QList<Group*> result;
    for (Group* g : GroupListModel::Instance()->groupList()) {
        if (m_activeGroups.contains(g->uid()))
            result.append(g);
    }
    return result;
}

QList<Group*> GroupLayer::pasteGroups(const XmlElement& first)
{
    QList<Group*> pasted;
    QStringList names;
    for (Group* g : groups())
        names.append(g->name());
    // The offset grows with the paste count: with a grid of 10, a count of 0 shifts by 10 and a
    // count of 2 by 30, in both x and y.
    const double step = mapWidget()->gridSize() * (m_selection->pasteCount() + 1);
    XmlElement element = first;
    while (!element.isNull()) {
        Group* group = nullptr;
        QString error;
        // The model owns them once added; until then it is their parent too.
        if (!Group::uniqueGroupFromElement(element, GroupListModel::Instance(), error, *mapWidget(), group)) {
            // The reader does not move on after a failure: skip the element.
            qDebug().noquote() << "GroupLayer::pasteGroups skipped an element that is no readable group:"
                               << element.tagName() << error;
            delete group;
            element = element.nextSiblingElement(QStringLiteral("Group"));
            continue;
        }
        if (!group)
            break;
        group->setX(group->x() + step);
        group->setY(group->y() + step);
        group->setName(UniqueNameGenerator::Instance()->getName(group->name(), names, 256));
        names.append(group->name());
        pasted.append(group);
    }
    return pasted;
}

Command* GroupLayer::createAddGroupCommand(QObject* parent, int type, double x, double y)
{
    return GroupListModel::Instance()->createAddNewGroupCommand(parent, *mapWidget(), type, tr("Group1"), x, y);
}

Command* GroupLayer::createShowGroupCommand(QObject* parent, const QString& uid)
{
    return new ShowGroupCommand(parent, *this, uid);
}

// Each inactive group gets a command and is also selected at once by setCurrentGroup(), before the
// macro runs. That call moves m_currentGroup, so the current group is noted first and handled
// last. With A current, B active and C and D inactive, the macro holds C, D, A, and A is current
// again.
void GroupLayer::handleSelectAllGroups()
{
    auto* macro = new MacroCommand(this, true);
    Group* kept = m_currentGroup && m_currentGroup->active() ? m_currentGroup.data() : nullptr;
    for (Group* g : groups()) {
        if (g == kept || g->active())
            continue;
        macro->addCommand(g->createSetGroupActiveCommand(this, true, false));
        setCurrentGroup(g->uid());
    }
    if (kept) {
        // Selected again (it stays so on undo) to end as the current group.
        macro->addCommand(kept->createSetGroupActiveCommand(this, true, true));
        setCurrentGroup(kept->uid());
    }
    macro->setDescription(tr("Select All"));
    executeOrDiscard(macro);
}

void GroupLayer::on_duplicateAction_triggered()
{
    const QStringList uids = m_selection->listGroupUids();
    if (uids.isEmpty() || uids.first().isEmpty())
        return;
    // Duplicating is a copy followed by a paste. The flag is on only around handlePaste(), so that
    // this paste can be told from an ordinary one.
    ClipboardDocument::duplicateKeepingClipboard(QStringLiteral("data/x-copied-groups-type"), [this] {
        m_selection->handleCopy();
        m_selection->setDuplicateGroup(true);
        m_selection->handlePaste();
        m_selection->setDuplicateGroup(false);
    });
}

// ---------------------------------------------------------------- map page

void GroupLayer::invalidateLayer()
{
    for (Group* g : groups())
        g->setDirty();
}

void GroupLayer::handleActiveLayerChanged()
{
    for (Group* g : groups()) {
        g->clearCache();
        g->orderGroupWithDefault();
    }
}

void GroupLayer::handleGroupAdded(const QString&)
{
    emit needsUpdate();
    emit clickPointerButton(true);
}

void GroupLayer::contextMenuEvent(QContextMenuEvent* event)
{
    int selected = 0;
    Group* first = nullptr;
    for (Group* g : groups()) {
        if (g->active()) {
            if (!first)
                first = g;
            ++selected;
        }
    }
    bool gaps = false;
    for (Group* g : selectedGroups())
        gaps = gaps || g->enableRemoveNodeOrderGaps();

    const QList<QAction*> actions = contextMenuActions();
    for (int entry : {CutEntry, CopyEntry, DuplicateEntry, DeleteEntry, RenameEntry, CombineEntry, AddToTimelineEntry,
                      IncludeAllLightsEntry})
        actions.at(entry)->setEnabled(selected > 0);
    QAction* combine = actions.at(CombineEntry);
    // One combined group turns the entry into Uncombine, one plain group leaves it disabled, and
    // two or more enable Combine. This has to follow the loop, which enables the entry for any
    // selection. first is set whenever selected is 1.
    if (selected == 1 && first->isCombined()) {
        combine->setEnabled(true);
        combine->setText(tr("Uncombine"));
    } else {
        combine->setEnabled(selected >= 2);
        combine->setText(tr("Combine"));
    }
    actions.at(RemoveGapsEntry)->setEnabled(gaps);

    // The menu is local, but the actions are used again for the next one: adding an action to a
    // QMenu does not give the menu ownership of it.
    QMenu menu;
    for (QAction* a : actions)
        menu.addAction(a);
    Prompts::instance()->execMenu(&menu, event->globalPos());
}
