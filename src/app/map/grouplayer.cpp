#include "grouplayer.h"

#include "dragpos.h"
#include "mapwidget.h"
#include "groups/group.h"
#include "groups/groupfactory.h"
#include "groups/grouplistmodel.h"
#include "groups/groupsm.h"
#include "project/uniquenamegenerator.h"
#include "undo/macrocommand.h"
#include "zqcommon/keyboardstate.h"

#include <QDebug>
#include <QMouseEvent>

GroupLayer::GroupLayer(QObject* parent, MapWidget& map) : QObject(parent), m_map(map) {}

static bool shiftOrControlHeld()
{
    return ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

Group* GroupLayer::currentGroup() const
{
    return m_currentGroup;
}

QString GroupLayer::currentGroupUid() const
{
    return m_currentGroup ? m_currentGroup->uid() : QString();
}

void GroupLayer::setGroupSelected(Group* group, bool selected)
{
    if (!group)
        return;
    if (selected) {
        group->goInChangeNodeOrderMode(m_changeNodeOrderMode);
        group->goInExcludeNodesMode(m_excludeNodesMode);
        group->setActive(true);
        m_activeGroups.insert(group->uid(), group);
        auto* tracker = new DragPos(this, 0, 0);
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
    }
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
    disconnect(this, nullptr, group, nullptr);
    disconnect(group, &Group::needsRepaint, this, &GroupLayer::needsUpdate);
}

Group* GroupLayer::setCurrentGroup(const QString& uid)
{
    m_currentGroup = GroupListModel::Instance()->getGroup(uid);
    if (!m_currentGroup) {
        emit needsUpdate();
        return nullptr;
    }
    Group* group = m_currentGroup;
    connectModeSignals(group);
    setGroupSelected(group, true);
    emit groupActivated(uid);
    emit needsUpdate();
    return group;
}

Group* GroupLayer::prepare_SetCurrentGroup(const QString& uid)
{
    const bool modifiers = shiftOrControlHeld();
    if (m_currentGroup && !modifiers) {
        GroupSM::Event leave;
        leave.type = GroupSM::StopChangeNodeOrder;
        m_currentGroup->stateMachine()->event(leave);
        disconnectModeSignals(m_currentGroup);
    }
    if (!modifiers || m_forceClearSelection)
        clearGroupSelection();
    return setCurrentGroup(uid);
}

bool GroupLayer::clearGroupSelection()
{
    m_currentGroup = nullptr;
    m_activeGroups.clear();
    for (Group* g : GroupListModel::Instance()->groupList())
        setGroupSelected(g, false);
    return true;
}

void GroupLayer::addGroup(Group* group)
{
    setGroupSelected(group, true);
    GroupListModel::Instance()->addGroup(group);
}

void GroupLayer::removeGroup(Group* group)
{
    setGroupSelected(group, false);
    GroupListModel::Instance()->removeGroup(group);
}

Group* GroupLayer::combineGroups(const QList<Group*>& groups)
{
    clearGroupSelection();
    GroupListModel* model = GroupListModel::Instance();
    auto* combined = new Group(model, m_map);
    combined->addPath(GroupFactory::createPathFromGroupList(combined, groups));
    QString name;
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

void GroupLayer::on_sm_startDrag(QMouseEvent* e)
{
    const QPointF p = e ? e->position() : QPointF();
    if (e && e->button() != Qt::LeftButton && e->button() != Qt::NoButton)
        return;
    const QList<Group*> selected = selectedInListOrder();
    bool overHandle = false;
    for (Group* g : GroupListModel::Instance()->groupList()) {
        if (g->overResizeWidget(p) != 0)
            overHandle = true;
    }
    for (Group* g : selected) {
        if (!overHandle || g->overResizeWidget(p) != 0)
            g->getDragPos()->start(p.x(), p.y());
    }
}

void GroupLayer::on_sm_drag(QMouseEvent* e)
{
    const QPointF p = e ? e->position() : QPointF();
    for (Group* g : selectedInListOrder())
        g->getDragPos()->setPos(p.x(), p.y());
}

void GroupLayer::on_sm_stopDrag(QMouseEvent* e)
{
    m_dragMacro = new MacroCommand(this, true);
    const QList<Group*> selected = selectedInListOrder();
    for (Group* g : selected) {
        if (g->getDragPos()->dragging())
            g->getDragPos()->stop();
    }
    if (e) {
        for (Group* g : selected)
            g->handleMouseRelease(e);
    }
    for (Group* g : selected)
        setCurrentGroup(g->uid());
    MacroCommand* macro = m_dragMacro;
    m_dragMacro = nullptr;
    macro->setDescription(tr("Drag groups"));
    if (macro->commandCount() == 0)
        delete macro; // nothing moved
    else
        macro->execute();
}

void GroupLayer::addToDragMacro(MacroCommand* macro)
{
    if (m_dragMacro)
        m_dragMacro->addCommand(macro);
}

QList<Group*> GroupLayer::pasteGroups(const QDomElement& first)
{
    QList<Group*> pasted;
    QStringList names;
    for (Group* g : GroupListModel::Instance()->groupList())
        names.append(g->name());
    const double step = m_map.gridSize() * (m_pasteCount + 1);
    QDomElement element = first;
    while (!element.isNull()) {
        Group* group = nullptr;
        QString error;
        if (!Group::uniqueGroupFromElement(element, GroupListModel::Instance(), error, m_map, group)) {
            // Clipboard data that does not read leaves nothing behind.
            qWarning().noquote() << tr("A pasted group could not be read: %1").arg(error);
            delete group;
            break;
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
