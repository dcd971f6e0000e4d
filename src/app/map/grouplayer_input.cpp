// The group layer's input: the events handed to its state machine, the hit
// tests the machine asks, and the layer's reactions to what it decides.
#include "grouplayer.h"

#include "dragpos.h"
#include "grouplayersm.h"
#include "ipanandscale.h"
#include "mapwidget.h"
#include "marquee.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "selection/groupselection.h"
#include "selection/propertytable.h"
#include "selection/selectionmanager.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "zqcommon/keyboardstate.h"

#include <QDataStream>
#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

// Qt events, paint requests and tool toggles are packed by sendToMachine and given to the state
// machine, which asks the hit tests what lies under the mouse and answers through the on_sm_
// slots. Those slots act mostly on the selected groups in list order, and a click, a drag or a
// marquee ends in one macro. Drags and marquees run as start, move, stop: m_replacedPicks and
// m_marqueeGroups carry a marquee's state between these calls, while m_dragMacro is set only
// during the stop of a drag. m_toolMode remembers the last node order or exclude change so that it
// can be sent again.
static const QString GROUP_TYPE_FORMAT = QStringLiteral("data/x-group-type");

namespace {

// Asks the keyboard state instead of an event, so slots that receive no event can use it. On macOS
// Qt reports the Command key as ControlModifier.
bool shiftOrCommandHeld()
{
    return ZqCommonUtils::KeyboardState::modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
}

// Without an event the position is (0, 0), so callers that accept a null event test or start at
// the origin.
QPointF positionOf(const QMouseEvent* e)
{
    return e ? e->position() : QPointF();
}

} // namespace

void GroupLayer::sendToMachine(int kind, QEvent* payload, QPainter* painter)
{
    // The event lives on the stack and only borrows payload and painter, so none of them may be
    // kept beyond this call. m_sm starts out null and is not checked, so the machine must exist
    // before the first event.
    GroupLayerSM::Event e;
    e.payload = payload;
    e.type = kind;
    e.painter = painter;
    m_sm->event(e);
}

// ---------------------------------------------------------------- events

void GroupLayer::paintLayer(QPainter& painter)
{
    sendToMachine(GroupLayerSM::Paint, nullptr, &painter);
}

void GroupLayer::setActive(bool active)
{
    sendToMachine(active ? GroupLayerSM::Activate : GroupLayerSM::Deactivate);
}

void GroupLayer::handleMousePress(QMouseEvent* event)
{
    // The event is accepted whatever the machine did with it, so Qt does not pass it on to the
    // parent widget. The other mouse, key and focus handlers follow the same pattern.
    sendToMachine(GroupLayerSM::MousePress, event);
    event->accept();
}

void GroupLayer::handleMouseMove(QMouseEvent* event)
{
    sendToMachine(GroupLayerSM::MouseMove, event);
    event->accept();
}

void GroupLayer::handleMouseRelease(QMouseEvent* event)
{
    sendToMachine(GroupLayerSM::MouseRelease, event);
    event->accept();
}

void GroupLayer::handleKeyPress(QKeyEvent* event)
{
    sendToMachine(GroupLayerSM::KeyPress, event);
    event->accept();
}

void GroupLayer::handleKeyRelease(QKeyEvent* event)
{
    sendToMachine(GroupLayerSM::KeyRelease, event);
    event->accept();
}

void GroupLayer::handleFocusIn(QFocusEvent* event)
{
    sendToMachine(GroupLayerSM::FocusIn, event);
    event->accept();
}

void GroupLayer::handleFocusOut(QFocusEvent* event)
{
    sendToMachine(GroupLayerSM::FocusOut, event);
    event->accept();
}

void GroupLayer::dragEnterEvent(QDragEnterEvent* event)
{
    // Unlike the leave and drop handlers, enter and move do not accept the event here; that is
    // left to the machine.
    sendToMachine(GroupLayerSM::DragEnter, event);
}

void GroupLayer::dragMoveEvent(QDragMoveEvent* event)
{
    sendToMachine(GroupLayerSM::DragMove, event);
}

void GroupLayer::dragLeaveEvent(QDragLeaveEvent* event)
{
    sendToMachine(GroupLayerSM::DragLeave, event);
    event->accept();
}

void GroupLayer::dropEvent(QDropEvent* event)
{
    sendToMachine(GroupLayerSM::Drop, event);
    event->accept();
}

// ---------------------------------------------------------------- tools

void GroupLayer::handleEditPointsToggled(bool on)
{
    // m_toolMode is not changed by this tool or the pen, so editOrExcludeState does not report
    // them.
    sendToMachine(on ? GroupLayerSM::EditPointsOn : GroupLayerSM::ToolOff);
}

void GroupLayer::handlePenModeToggled(bool on)
{
    sendToMachine(on ? GroupLayerSM::PenOn : GroupLayerSM::ToolOff);
}

void GroupLayer::handleChangeNodeOrderToggled(bool on)
{
    m_changeNodeOrderMode = on;
    // Stored before the machine is told, so that editOrExcludeState already gives the new answer
    // if the machine asks while handling the event.
    m_toolMode = on ? GroupLayerSM::ChangeNodeOrderOn : GroupLayerSM::ToolOff;
    sendToMachine(m_toolMode);
}

void GroupLayer::handleExcludeNodesToggled(bool on)
{
    m_excludeNodesMode = on;
    m_toolMode = on ? GroupLayerSM::ExcludeNodesOn : GroupLayerSM::ToolOff;
    sendToMachine(m_toolMode);
}

// ---------------------------------------------------------------- hit tests

static bool hits(Group* g, const QPointF& p)
{
    // A press on a resize handle counts as a hit even where the handle lies outside the group's
    // outline.
    return g->containsPoint(p.x(), p.y()) || g->overResizeWidget(p) != 0;
}

QList<Group*> GroupLayer::groupsUnder(QMouseEvent* e) const
{
    QList<Group*> hit;
    const QPointF p = positionOf(e);
    for (Group* g : groups()) {
        if (hits(g, p))
            hit.append(g);
    }
    return hit;
}

Group* GroupLayer::overGroup(QMouseEvent* e)
{
    const QList<Group*> hit = groupsUnder(e);
    // Walks from the top down. For hits A, B, C from bottom to top, a selected A is returned
    // although B and C cover it; if A and B are both selected it is B, and if none is selected it
    // is C.
    for (auto it = hit.crbegin(); it != hit.crend(); ++it) {
        if ((*it)->active())
            return *it; // a selected group wins over those drawn above it
    }
    return hit.isEmpty() ? nullptr : hit.last();
}

// Tests only the outline; handles have their own test in overActiveGroupResizeHandle.
bool GroupLayer::overActiveGroup(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    for (Group* g : selectedInListOrder()) {
        if (g->containsPoint(p.x(), p.y()))
            return true;
    }
    return false;
}

bool GroupLayer::overActiveGroupResizeHandle(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    for (Group* g : selectedInListOrder()) {
        if (g->overResizeWidget(p) != 0)
            return true;
    }
    return false;
}

Group* GroupLayer::activeGroup()
{
    // The topmost selected group in list order, which need not be m_currentGroup or the one
    // selected last.
    const QList<Group*> selected = selectedInListOrder();
    return selected.isEmpty() ? nullptr : selected.last();
}

bool GroupLayer::overPoint(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    const QList<Group*> selected = selectedInListOrder();
    for (auto it = selected.crbegin(); it != selected.crend(); ++it) {
        // The topmost selected group containing the position decides alone: if it has no point
        // there the answer is false, and selected groups below it are not asked. The check of e is
        // needed because positionOf accepts null but the event is passed on here.
        if ((*it)->containsPoint(p.x(), p.y()))
            return e && (*it)->overPoint(e) != nullptr;
    }
    return false;
}

bool GroupLayer::editOrExcludeState()
{
    return m_toolMode == GroupLayerSM::ChangeNodeOrderOn || m_toolMode == GroupLayerSM::ExcludeNodesOn;
}

bool GroupLayer::acceptDragNDropMimeType(const QMimeData& data)
{
    return data.hasFormat(GROUP_TYPE_FORMAT);
}

// ---------------------------------------------------------------- selection by click

void GroupLayer::on_sm_groupActivated(Group* g)
{
    // A click on the current group while it is selected changes nothing, so other selected groups
    // stay selected too. A current group that has been deselected goes on and is selected again.
    if (!g || (g == m_currentGroup && g->active()))
        return;
    auto* macro = new MacroCommand(this, true);
    if (!shiftOrCommandHeld() || m_forceClearSelection) {
        // The deselections are found through each group's own active(), not through m_selection,
        // which is already empty when the loop runs.
        m_activeGroups.clear();
        m_selection->clear();
        for (Group* other : groups()) {
            if (other->active())
                macro->addCommand(other->createSetGroupActiveCommand(this, false, true));
        }
    }
    // active() is read before the macro executes, so the old state recorded for g is the one from
    // before the deselections above.
    macro->addCommand(g->createSetGroupActiveCommand(this, true, g->active()));
    macro->setDescription(tr("Select group"));
    executeOrDiscard(macro);
    // Not part of the macro, and done even if executing it failed, since executeOrDiscard does not
    // report the outcome.
    setCurrentGroup(g->uid());
}

void GroupLayer::on_sm_selectNextGroupUnderMouse(QMouseEvent* e)
{
    const QList<Group*> hit = groupsUnder(e);
    if (hit.isEmpty())
        return;
    // Steps one group up and wraps round. For hits A, B, C with B active the index is 1 + 1 = 2,
    // giving C; with C active it is 3, which wraps to 0, giving A.
    int i = hit.indexOf(activeGroup()) + 1; // 0 when it is not there
    if (i >= hit.size())
        i = 0;
    on_sm_groupActivated(hit.at(i));
}

void GroupLayer::on_sm_checkButtonsToggled()
{
    // Sends the tool to the machine again if node order or exclude is on. At -1 or ToolOff nothing
    // is sent.
    if (m_toolMode == GroupLayerSM::ExcludeNodesOn || m_toolMode == GroupLayerSM::ChangeNodeOrderOn)
        sendToMachine(m_toolMode);
}

// ---------------------------------------------------------------- dragging

void GroupLayer::on_sm_startDrag(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    // Only the left button starts a drag; a null event skips this check.
    if (e && e->button() != Qt::LeftButton)
        return;
    // Looks at all groups, selected or not. With A and B selected, a press on A's handle starts A
    // alone, while a press away from any handle starts both, so they move together.
    bool overHandle = false;
    for (Group* g : groups()) {
        if (g->overResizeWidget(p) != 0)
            overHandle = true;
    }
    for (Group* g : selectedInListOrder()) {
        if (!overHandle || g->overResizeWidget(p) != 0)
            g->getDragPos()->start(p.x(), p.y());
    }
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

void GroupLayer::on_sm_drag(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    for (Group* g : selectedInListOrder())
        g->getDragPos()->setPos(p.x(), p.y());
    mapWidget()->updateDragPos(p.toPoint());
}

void GroupLayer::on_sm_stopDrag(QMouseEvent* e)
{
    mapWidget()->stopDrag();
    // Must be set before the groups are stopped and get the release: macros passed to
    // addToDragMacro in that time are gathered into this one step.
    m_dragMacro = new MacroCommand(this, true);
    // The list is taken once, so the loops below work on the same groups even if a release handler
    // changes the selection.
    const QList<Group*> selected = selectedInListOrder();
    for (Group* g : selected) {
        // Selected groups that the start left out, such as those without a handle under the press,
        // are not dragging and are skipped.
        if (g->getDragPos()->dragging())
            g->getDragPos()->stop();
    }
    if (e) {
        for (Group* g : selected)
            g->handleMouseRelease(e);
    }
    for (Group* g : selected)
        setCurrentGroup(g->uid());
    // The member is reset before the macro runs, so a call to addToDragMacro during execution
    // cannot append to the macro being executed.
    MacroCommand* macro = m_dragMacro;
    m_dragMacro = nullptr;
    macro->setDescription(tr("Drag groups"));
    executeOrDiscard(macro); // nothing when nothing moved
}

void GroupLayer::addToDragMacro(MacroCommand* macro)
{
    // Outside on_sm_stopDrag there is no open macro; the one passed in is then neither added nor
    // deleted and stays with the caller.
    if (m_dragMacro)
        m_dragMacro->addCommand(macro);
}

// ---------------------------------------------------------------- marquee

void GroupLayer::on_sm_startMarquee(QMouseEvent* e)
{
    m_replacedPicks.clear();
    m_marqueeGroups.clear();
    // Replaced picks go at once, as seen; the marquee's end records their
    // deselection in its own step.
    if (!shiftOrCommandHeld()) {
        // Copied before clearGroupSelection empties the selection. The entries are QPointers, so a
        // group deleted before the marquee ends reads as null.
        for (Group* g : selectedGroups())
            m_replacedPicks.append(g);
        clearGroupSelection();
    }
    const QPointF p = positionOf(e);
    m_marquee->start(p.x(), p.y());
    // Gives the marquee a size from the start: a press at (100, 50) puts its other corner at (103,
    // 53).
    m_marquee->setPos(p.x() + 3, p.y() + 3);
    mapWidget()->startDrag();
    mapWidget()->updateDragPos(p.toPoint());
}

void GroupLayer::on_sm_marquee(QMouseEvent* e)
{
    const QPointF p = positionOf(e);
    m_marquee->setPos(p.x(), p.y());
    // Normalized, so a marquee dragged up or to the left catches the same groups as one dragged
    // down or to the right.
    const QRectF band = m_marquee->rect().normalized();
    for (Group* g : groups()) {
        const QPointF centre(g->xApparent() + g->widthApparent() * 0.5, g->yApparent() + g->heightApparent() * 0.5);
        // A group is caught by its centre, not by touching the band: at x 100 with width 40 the
        // band must reach over x 120. Groups already caught stay selected when the band shrinks,
        // because nothing here deselects them.
        if (band.contains(centre) && !g->active()) {
            setCurrentGroup(g->uid());
            m_marqueeGroups.append(g);
        }
    }
    mapWidget()->updateDragPos(p.toPoint());
}

void GroupLayer::on_sm_stopMarquee(QMouseEvent*)
{
    mapWidget()->stopDrag();
    m_marquee->stop();
    // One step from the selection before the marquee to the one after it.
    auto* macro = new MacroCommand(this, true);
    const QList<Group*> list = groups();
    const QList<QPointer<Group>> replaced = std::exchange(m_replacedPicks, {});
    // Newest first, so that undoing the step picks them again in their order.
    // One caught again is deselected and selected again: an undo gives back
    // its place in the order.
    for (auto it = replaced.crbegin(); it != replaced.crend(); ++it) {
        Group* g = *it;
        // Leaves out groups that were deleted or taken out of the list while the marquee was open.
        if (!g || !list.contains(g))
            continue;
        // These groups were already deselected when the marquee started; the old state is given as
        // true so that an undo selects them again.
        macro->addCommand(g->createSetGroupActiveCommand(this, false, true));
    }
    const int deselected = macro->commandCount();
    for (Group* g : std::as_const(m_marqueeGroups)) {
        // contains() only compares pointers and must come first, since m_marqueeGroups holds plain
        // pointers that are not reset when a group is deleted. The old state is given as false,
        // although the group is selected by now, so that an undo deselects it.
        if (list.contains(g) && g->active())
            macro->addCommand(g->createSetGroupActiveCommand(this, true, false));
    }
    m_marqueeGroups.clear();
    // With two replaced picks and none caught the count stays 2 and the step is called a
    // deselection; one caught group makes it 3 and a marquee selection.
    macro->setDescription(macro->commandCount() > deselected ? tr("Marquee Selection") : tr("Deselect groups"));
    executeOrDiscard(macro);
}

// ---------------------------------------------------------------- modes

void GroupLayer::on_sm_startEditPoints()
{
    // The mode slots store nothing in the layer: they only pass the change on as a signal.
    // needsUpdate comes second, so directly connected receivers have switched before a repaint is
    // asked for.
    emit startEditPoints();
    emit needsUpdate();
}

void GroupLayer::on_sm_stopEditPoints()
{
    emit stopEditPoints();
    emit needsUpdate();
}

void GroupLayer::on_sm_startPenMode()
{
    emit startPenMode();
    emit needsUpdate();
}

void GroupLayer::on_sm_stopPenMode()
{
    emit stopPenMode();
    emit needsUpdate();
}

void GroupLayer::on_sm_startChangeNodeOrder()
{
    emit startChangeNodeOrder();
    emit needsUpdate();
}

void GroupLayer::on_sm_stopChangeNodeOrder()
{
    emit stopChangeNodeOrder();
    emit needsUpdate();
}

void GroupLayer::on_sm_startExcludeNodes()
{
    emit startExcludeNodes();
    emit needsUpdate();
}

void GroupLayer::on_sm_stopExcludeNodes()
{
    emit stopExcludeNodes();
    emit needsUpdate();
}

void GroupLayer::on_sm_mousePress(QMouseEvent* e)
{
    if (!e)
        return;
    // The loop runs over a list of its own, so a handler that changes the selection does not
    // disturb it. Each selected group gets the event, even if an earlier one has used it.
    for (Group* g : selectedInListOrder())
        g->handleMousePress(e);
}

void GroupLayer::on_sm_mouseMove(QMouseEvent* e)
{
    if (!e)
        return;
    for (Group* g : selectedInListOrder())
        g->handleMouseMove(e);
}

void GroupLayer::on_sm_mouseRelease(QMouseEvent* e)
{
    if (!e)
        return;
    for (Group* g : selectedInListOrder())
        g->handleMouseRelease(e);
}

void GroupLayer::on_sm_keyPress(QKeyEvent* e)
{
    if (!e)
        return;
    // Keys go to the selected groups only, so with nothing selected they have no effect here.
    for (Group* g : selectedInListOrder())
        g->handleKeyPress(e);
}

void GroupLayer::on_sm_keyRelease(QKeyEvent* e)
{
    if (!e)
        return;
    for (Group* g : selectedInListOrder())
        g->handleKeyRelease(e);
}

// ---------------------------------------------------------------- painting

void GroupLayer::on_sm_paintActive(QPainter& painter)
{
    painter.save();
    const QList<Group*> list = groups();
    // The current group last, on top of the others.
    for (Group* g : list) {
        if (g != m_currentGroup)
            g->paint(painter, true);
    }
    // The current group may have left the list while still being remembered; it is then not
    // painted.
    if (m_currentGroup && list.contains(m_currentGroup))
        m_currentGroup->paint(painter, true);
    m_marquee->paint(painter);
    painter.restore();
}

void GroupLayer::on_sm_paintInactive(QPainter& painter)
{
    painter.save();
    // Plain list order: unlike the active page, the current group is not lifted to the top.
    for (Group* g : groups())
        g->paint(painter, false);
    m_marquee->paint(painter);
    painter.restore();
}

void GroupLayer::on_sm_paintDragNDrop(QPainter& painter)
{
    painter.save();
    on_sm_paintActive(painter);
    painter.restore();
}

// ---------------------------------------------------------------- focus and activation

void GroupLayer::on_sm_gotFocus(QFocusEvent*)
{
    // Without a selection the property table falls back to its default rows, so it does not go on
    // showing those of another page.
    if (m_selection->count() > 0)
        showSelectionInPropertyTable();
    else
        PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(m_selection);
}

void GroupLayer::on_sm_activateLayer()
{
    // The focus slot ignores its event, so null is fine. It runs first because it hands
    // m_selection to the selection manager, which is then updated with its own clipboard data.
    on_sm_gotFocus(nullptr);
    SelectionManager* sm = SelectionManager::Instance();
    sm->updateLayerSelection(sm->getClipboardData());
}

void GroupLayer::on_sm_deactivateLayer()
{
    // Focus moves first: if that leads back to on_sm_gotFocus during the call, the lines below
    // still detach the selection and restore the default rows.
    mapWidget()->setFocus(Qt::OtherFocusReason);
    PropertyTable::Instance()->showDefaultModel();
    SelectionManager::Instance()->setSelection(nullptr);
    mapWidget()->resetCursor();
}

// ---------------------------------------------------------------- drops of group types

void GroupLayer::on_sm_dragEnterEvent(QDragEnterEvent*) {}
// A drag changes nothing in the layer while it moves; groups are only created in on_sm_dropEvent.
void GroupLayer::on_sm_dragMoveEvent(QDragMoveEvent*) {}
void GroupLayer::on_sm_dragLeaveEvent(QDragLeaveEvent*) {}

void GroupLayer::on_sm_dropEvent(QDropEvent* e)
{
    if (!e || !e->mimeData() || !acceptDragNDropMimeType(*e->mimeData()))
        return;
    // The type is read as a 32-bit integer in QDataStream's default big-endian order, so the bytes
    // 00 00 00 03 give 3. With fewer than four bytes the status is no longer Ok and the drop is
    // ignored.
    QDataStream in(e->mimeData()->data(GROUP_TYPE_FORMAT));
    qint32 type = 0;
    in >> type;
    if (in.status() != QDataStream::Ok) {
        qDebug() << "GroupLayer: a dropped group type carries no number";
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The drop position is in widget coordinates, while the new group is centred in map units, so
    // it is converted first.
    const QPointF p = panAndScale()->toActualCoords(e->position());
    Command* command = createAddGroupCommand(this, type, p.x(), p.y());
    // A command that fails to execute is still owned here and has to be deleted; one that succeeds
    // must not be.
    if (command && !command->execute())
        delete command;
}
