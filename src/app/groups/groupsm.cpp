/*
 * Turns mouse, key, paint and mode events into signals, depending on what the group is doing at
 * the moment. The current state is the member function m_state points to: event() calls it, and
 * after construction only transition() replaces it. A handler takes the events that have a special
 * meaning in its state and leaves the rest to activeState, except inactiveState, which drops them.
 * The IGroup is asked only whether a point lies over its resize or auto-number widget.
 */
#include "groupsm.h"

#include "igroup.h"

#include <QKeyEvent>
#include <QMouseEvent>

GroupSM::GroupSM(QObject* parent, IGroup& group) : QObject(parent), m_state(&GroupSM::activeState), m_group(group)
{
    // A default Event has type 0, which is Entry. activeState ignores it, so construction emits no
    // signal.
    Event entry;
    (this->*m_state)(entry);
}

void GroupSM::event(Event& e)
{
    (this->*m_state)(e);
}

GroupSM::State GroupSM::currentState() const
{
    // Must list the handlers in the order of the State enum, since the index found is cast to
    // State: groupDragState is at index 4, and GroupDragState is 4.
    const Handler states[] = {&GroupSM::inactiveState,        &GroupSM::activeState,
                              &GroupSM::groupMayResizeState,  &GroupSM::groupResizeState,
                              &GroupSM::groupDragState,       &GroupSM::editPointsState,
                              &GroupSM::penModeState,         &GroupSM::nodeOrderEditState,
                              &GroupSM::excludeNodesState,    &GroupSM::nodeOrderAutoNumberState};
    for (int i = 0; i < int(sizeof(states) / sizeof(states[0])); ++i) {
        if (states[i] == m_state)
            return State(i);
    }
    return ActiveState;
}

// Exit and Entry are copies of the cause, so they carry its point; startDrag gets the one from
// DragStarted. Exit goes to m_state and not to the handler that asked: when groupDragState passes
// Deselect on to activeState, the drag state still receives Exit and emits stopDrag.
void GroupSM::transition(Handler target, const Event& cause)
{
    Event exit = cause;
    exit.type = Exit;
    (this->*m_state)(exit);
    // Set before Entry is sent, so a slot that calls currentState() or event() during Entry meets
    // the new state.
    m_state = target;
    Event entry = cause;
    entry.type = Entry;
    (this->*m_state)(entry);
}

static Qt::KeyboardModifiers modifiersOf(const GroupSM::Event& e)
{
    // Events sent without an input event count as having no modifiers.
    return e.me ? e.me->modifiers() : Qt::KeyboardModifiers();
}

static int keyOf(const GroupSM::Event& e)
{
    // Gives 0 for a mouse event or none at all, which matches none of the keys tested below.
    auto* key = dynamic_cast<QKeyEvent*>(e.me);
    return key ? key->key() : 0;
}

void GroupSM::inactiveState(Event& e)
{
    // Mouse, drag and Start events have no effect until the group is selected. The two special
    // Select events go straight into their mode without passing through activeState.
    switch (e.type) {
    case PaintGroup: emit paintInactive(*e.painter); break;
    case PaintOutline: emit paintOutline(*e.painter); break;
    case Select: transition(&GroupSM::activeState, e); break;
    case SelectExcludeNodes: transition(&GroupSM::excludeNodesState, e); break;
    case SelectChangeNodeOrder: transition(&GroupSM::nodeOrderEditState, e); break;
    case Query: emit queryResponse(false); break;
    default: break;
    }
}

void GroupSM::activeState(Event& e)
{
    switch (e.type) {
    case MouseMove:
        // Tested first, so the resize widget wins where the two overlap.
        if (m_group.overResizeWidget(e.pt) != 0)
            transition(&GroupSM::groupMayResizeState, e);
        else if (m_group.overAutoNumberNodeWidget(e.pt))
            transition(&GroupSM::nodeOrderAutoNumberState, e);
        break;
    case DragStarted: transition(&GroupSM::groupDragState, e); break;
    case StartEditPoints: transition(&GroupSM::editPointsState, e); break;
    case StartPenMode: transition(&GroupSM::penModeState, e); break;
    case StartChangeNodeOrder: transition(&GroupSM::nodeOrderEditState, e); break;
    case StartExcludeNodes: transition(&GroupSM::excludeNodesState, e); break;
    case PaintGroup: emit paintActive(*e.painter); break;
    case PaintOutline: emit paintOutline(*e.painter); break;
    case Deselect: transition(&GroupSM::inactiveState, e); break;
    // Editing states pass Query on to here, so only inactiveState answers false.
    case Query: emit queryResponse(true); break;
    default: break;
    }
}

void GroupSM::groupMayResizeState(Event& e)
{
    switch (e.type) {
    case Entry: emit mayResize(e.pt); break;
    case Exit: emit mayNotResize(); break;
    case MouseMove:
        if (m_group.overResizeWidget(e.pt) == 0)
            transition(&GroupSM::activeState, e);
        break;
    // Over the resize widget a drag resizes; activeState would move the group instead.
    case DragStarted: transition(&GroupSM::groupResizeState, e); break;
    default: activeState(e); break;
    }
}

void GroupSM::groupResizeState(Event& e)
{
    switch (e.type) {
    case Entry: emit startResize(e.pt); break;
    case Exit: emit stopResize(e.pt); break;
    // Held back from activeState, which would turn the resize into a move or break it off for
    // another mode.
    case DragStarted:
    case StartChangeNodeOrder:
    case StartExcludeNodes: break;
    case DragMoved: emit resize(e.pt); break;
    // The pointer may still be over the widget, so the next MouseMove decides whether to go back
    // to activeState.
    case DragStopped: transition(&GroupSM::groupMayResizeState, e); break;
    default: activeState(e); break;
    }
}

void GroupSM::groupDragState(Event& e)
{
    switch (e.type) {
    case Entry: emit startDrag(e.pt); break;
    case Exit: emit stopDrag(e.pt); break;
    case DragMoved: emit drag(e.pt); break;
    case DragStopped: transition(&GroupSM::activeState, e); break;
    // Ignored so that a mode change cannot cut a drag short.
    case StartChangeNodeOrder:
    case StartExcludeNodes: break;
    default: activeState(e); break;
    }
}

void GroupSM::editPointsState(Event& e)
{
    switch (e.type) {
    case Entry: emit startEditPoints(); break;
    case MousePress:
        Q_ASSERT_X(e.me, "GroupSM::editPointsState", "mouse press without its event");
        // Shift is tested first, so Shift and Ctrl together count as Shift.
        if (modifiersOf(e) & Qt::ShiftModifier)
            emit editPointsShiftMouseDown(e.pt);
        else if (modifiersOf(e) & Qt::ControlModifier)
            emit editPointsCtrlMouseDown(e.pt);
        else
            emit editPointsMouseDown(e.pt);
        break;
    // Kept from activeState, where passing over the resize widget would end the editing.
    case MouseMove: emit editPointsMouseMove(e.pt); break;
    case MouseRelease: emit editPointsMouseUp(e.pt); break;
    case StopEditPoints:
        // Emitted before the transition, so slots still find EditPointsState current.
        emit stopEditPoints();
        transition(&GroupSM::activeState, e);
        break;
    case PaintGroup: emit paintEditMode(*e.painter); break;
    default: activeState(e); break;
    }
}

void GroupSM::penModeState(Event& e)
{
    switch (e.type) {
    case Entry: emit startPenMode(); break;
    case MousePress:
        Q_ASSERT_X(e.me, "GroupSM::penModeState", "mouse press without its event");
        emit addPoint(e.pt);
        break;
    // Points are set on the press alone. The move is swallowed because activeState would leave pen
    // mode over the resize widget.
    case MouseMove:
    case MouseRelease: break;
    case StopPenMode:
        emit stopPenMode();
        transition(&GroupSM::activeState, e);
        break;
    case PaintGroup: emit paintEditMode(*e.painter); break;
    default: activeState(e); break;
    }
}

void GroupSM::nodeOrderEditState(Event& e)
{
    switch (e.type) {
    case Entry: emit startChangeNodeOrder(); break;
    case MousePress:
        // Sent before clickNode, so that the click is already handled in Ctrl mode.
        if (modifiersOf(e) & Qt::ControlModifier)
            emit goInCtrlMode(true);
        m_buttonDown = true;
        emit clickNode(e.pt);
        break;
    case MouseMove: {
        auto* mouse = dynamic_cast<QMouseEvent*>(e.me);
        // The left button must be the only one held; a move with a second button down does not
        // start a drag.
        if (mouse && mouse->buttons() == Qt::LeftButton) {
            emit setChangeOrderDrag(true);
            if (modifiersOf(e) & Qt::ControlModifier)
                emit goInCtrlMode(true);
        }
        // Sent for moves without a button too; setChangeOrderDrag tells the two apart.
        emit changeOrderDrag(e.pt);
        break;
    }
    case MouseRelease:
        emit setChangeOrderDrag(false);
        m_buttonDown = false;
        break;
    case KeyPress: {
        const int key = keyOf(e);
        if (key == Qt::Key_Control) {
            // Without the button down nothing is sent, as MousePress reads the modifier itself.
            // This covers Ctrl pressed after the button.
            if (m_buttonDown)
                emit goInCtrlMode(true);
        } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit goToRegularMode();
        }
        break;
    }
    case KeyRelease:
        if (keyOf(e) == Qt::Key_Control)
            emit goInCtrlMode(false);
        break;
    // Already in this state; activeState would leave and enter it again and emit
    // startChangeNodeOrder a second time.
    case StartChangeNodeOrder: break;
    case StopChangeNodeOrder:
        emit stopChangeNodeOrder();
        // The mode can end with Ctrl or the button still held, so both are switched off here
        // without waiting for their release.
        emit goInCtrlMode(false);
        emit setChangeOrderDrag(false);
        transition(&GroupSM::activeState, e);
        break;
    case PaintGroup: emit paintChangeNodeOrder(*e.painter); break;
    default: activeState(e); break;
    }
}

void GroupSM::excludeNodesState(Event& e)
{
    switch (e.type) {
    case Entry: emit startExcludeNodes(); break;
    // Swallowed, since a move over either widget would otherwise end the mode.
    case MouseMove:
    case SelectExcludeNodes: break;
    case MouseRelease: emit excludeNode(e.pt); break;
    case StopExcludeNodes:
        emit stopExcludeNodes();
        transition(&GroupSM::activeState, e);
        break;
    case PaintGroup: emit paintExcludeNodes(*e.painter); break;
    default: activeState(e); break;
    }
}

void GroupSM::nodeOrderAutoNumberState(Event& e)
{
    switch (e.type) {
    case Entry: emit startAutoNumberNodeOrder(); break;
    case Exit: emit stopAutoNumberNodeOrder(); break;
    // Hovering alone enters and leaves this state. Other events act as in activeState, so a drag
    // begun here moves the group.
    case MouseMove:
        if (!m_group.overAutoNumberNodeWidget(e.pt))
            transition(&GroupSM::activeState, e);
        break;
    default: activeState(e); break;
    }
}
