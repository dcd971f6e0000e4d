/*
 * Runs the group layer's input as a hierarchical state machine: an event goes to the method of the
 * current state, which asks m_layer for hit tests, emits signals and may move to another state.
 * The dragging, marquee and tool states pass on kinds they do not handle by calling activeState or
 * a related state's method directly. Two flags record an open drag and an open marquee, so that
 * the stop signal is not sent twice for the same start.
 */
#include "grouplayersm.h"

#include "igrouplayer.h"
#include "sm.h"
#include "groups/group.h"
#include "selection/selectionmanager.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

// The tree says which state encloses which: dragging, marquee and the tools lie in active, the
// point marquee in point editing. excludeNodes sits beside changeNodeOrder although its method
// calls that one. A new state needs a node here and an entry in kStateNames.
class GroupLayerSM::SMImpl : public SM<GroupLayerSM, GroupLayerSM::Event>
{
public:
    SMImpl(GroupLayerSM* owner, StateFnType initial) : SM(owner, initial)
    {
        add(root(), &GroupLayerSM::inactiveState);
        Node* active = add(root(), &GroupLayerSM::activeState);
        add(active, &GroupLayerSM::draggingState);
        add(active, &GroupLayerSM::marqueeingState);
        Node* editPoints = add(active, &GroupLayerSM::editPointsState);
        add(active, &GroupLayerSM::penModeState);
        add(active, &GroupLayerSM::changeNodeOrderState);
        add(active, &GroupLayerSM::excludeNodesState);
        add(active, &GroupLayerSM::dragNDropState);
        add(editPoints, &GroupLayerSM::marqueeingPointsState);
        // Comes after the nodes are added, since the initial state is one of them.
        start(initial);
    }
};

namespace {

// Null when the payload is missing or is not a mouse event. The type is checked before the cast
// because a state can be entered or left on an event that did not come from the mouse.
QMouseEvent* mouseOf(const GroupLayerSM::Event& e)
{
    if (!e.payload)
        return nullptr;
    switch (e.payload->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(e.payload);
    default:
        return nullptr;
    }
}

QKeyEvent* keyOf(const GroupLayerSM::Event& e)
{
    if (!e.payload || (e.payload->type() != QEvent::KeyPress && e.payload->type() != QEvent::KeyRelease))
        return nullptr;
    return static_cast<QKeyEvent*>(e.payload);
}

// Casts without looking at the payload's type, so the kind must already tell it: a Drop has to
// carry a QDropEvent. A null payload stays null, which the drag cases test before they call accept
// or ignore.
template <typename T>
T* eventAs(const GroupLayerSM::Event& e)
{
    return static_cast<T*>(e.payload);
}

struct StateName
{
    void (GroupLayerSM::*fn)(GroupLayerSM::Event&);
    const char* name;
};

// Searched by stateName, which returns a null QString for a state that has no entry.
const StateName kStateNames[] = {
    {&GroupLayerSM::inactiveState, "inactive"},
    {&GroupLayerSM::activeState, "active"},
    {&GroupLayerSM::draggingState, "dragging"},
    {&GroupLayerSM::marqueeingState, "marqueeing"},
    {&GroupLayerSM::editPointsState, "editPoints"},
    {&GroupLayerSM::marqueeingPointsState, "marqueeingPoints"},
    {&GroupLayerSM::penModeState, "penMode"},
    {&GroupLayerSM::changeNodeOrderState, "changeNodeOrder"},
    {&GroupLayerSM::excludeNodesState, "excludeNodes"},
    {&GroupLayerSM::dragNDropState, "dragNDrop"},
};

} // namespace

GroupLayerSM::GroupLayerSM(QObject* parent, IGroupLayer& layer)
    : QObject(parent), m_layer(layer), m_impl(std::make_unique<SMImpl>(this, &GroupLayerSM::inactiveState))
{
}

// Defaulted here, where SMImpl is a complete type, because unique_ptr needs that to delete it.
GroupLayerSM::~GroupLayerSM() = default;

void GroupLayerSM::event(Event& e)
{
    m_impl->event(e);
}

QString GroupLayerSM::stateName() const
{
    for (const StateName& s : kStateNames) {
        if (s.fn == m_impl->currentState())
            return QString::fromLatin1(s.name);
    }
    return QString();
}

void GroupLayerSM::transitionTo(StateFn next, const Event& e)
{
    m_impl->transitionTo(next, e);
}

// Tells dragging and marqueeing when to close before activeState handles the kind. List a kind
// here if the stop signal must come ahead of what activeState emits for it.
bool GroupLayerSM::leavesState(int kind)
{
    // The kinds on which active moves to another state.
    switch (kind) {
    case Deactivate:
    case EditPointsOn:
    case PenOn:
    case ChangeNodeOrderOn:
    case ExcludeNodesOn:
    case DragEnter:
        return true;
    default:
        return false;
    }
}

// Does nothing unless a drag is open, so an Exit after the release sends no second stopDrag. Slots
// of stopDrag must cope with null, since no mouse release belongs to this ending.
void GroupLayerSM::finishDrag(const Event&)
{
    if (!m_dragOpen)
        return;
    m_dragOpen = false;
    emit stopDrag(nullptr);
}

// Guarded in the same way by its own flag; stopMarquee can likewise carry null.
void GroupLayerSM::finishMarquee(const Event&)
{
    if (!m_marqueeOpen)
        return;
    m_marqueeOpen = false;
    emit stopMarquee(nullptr);
}

void GroupLayerSM::inactiveState(Event& e)
{
    switch (e.type) {
    case KeyPress: emit keyPress(keyOf(e)); break;
    case KeyRelease: emit keyRelease(keyOf(e)); break;
    case Activate:
        // Emitted before the transition, so directly connected slots still see "inactive" as the
        // state name.
        emit activateLayer();
        transitionTo(&GroupLayerSM::activeState, e);
        break;
    case Paint: emit paintInactive(*e.painter); break;
    default: break;
    }
}

void GroupLayerSM::activeState(Event& e)
{
    switch (e.type) {
    case MousePress: {
        QMouseEvent* mouse = mouseOf(e);
        if (!mouse)
            break;
        Group* g = m_layer.overGroup(mouse);
        if (!g) {
            transitionTo(&GroupLayerSM::marqueeingState, e);
            break;
        }
        // Alt uses the press for cycling, so the group that was hit is not activated as well. A
        // group that is already active is not announced again.
        if (mouse->modifiers() & Qt::AltModifier)
            emit selectNextGroupUnderMouse(mouse);
        else if (!g->active())
            emit groupActivated(g);
        // A left press on a group enters dragging at once, before the mouse moves. A right press,
        // or a press while a node tool is on, only emits checkButtonsToggled.
        if (!m_layer.editOrExcludeState() && mouse->button() == Qt::LeftButton)
            transitionTo(&GroupLayerSM::draggingState, e);
        else
            emit checkButtonsToggled();
        break;
    }
    case MouseMove: emit mouseMove(mouseOf(e)); break;
    case KeyPress: {
        QKeyEvent* key = keyOf(e);
        // Deletion comes first; the key is then still passed on through keyPress.
        if (key && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Clear))
            SelectionManager::Instance()->handleDelete();
        emit keyPress(key);
        break;
    }
    case KeyRelease: emit keyRelease(keyOf(e)); break;
    case FocusIn: emit gotFocus(eventAs<QFocusEvent>(e)); break;
    case Deactivate:
        emit deactivateLayer();
        transitionTo(&GroupLayerSM::inactiveState, e);
        break;
    // The tool states hand these kinds up too, so one tool can replace another directly: PenOn
    // during point editing leads straight to pen mode.
    case EditPointsOn: transitionTo(&GroupLayerSM::editPointsState, e); break;
    case PenOn: transitionTo(&GroupLayerSM::penModeState, e); break;
    case ChangeNodeOrderOn: transitionTo(&GroupLayerSM::changeNodeOrderState, e); break;
    case ExcludeNodesOn: transitionTo(&GroupLayerSM::excludeNodesState, e); break;
    case Paint: emit paintActive(*e.painter); break;
    case DragEnter: {
        auto* enter = eventAs<QDragEnterEvent>(e);
        if (!enter)
            break;
        // Accepting the enter is what makes Qt go on sending the moves and the drop to this
        // target.
        if (enter->mimeData() && m_layer.acceptDragNDropMimeType(*enter->mimeData())) {
            enter->accept();
            transitionTo(&GroupLayerSM::dragNDropState, e);
        } else {
            enter->ignore();
        }
        break;
    }
    default: break;
    }
}

// A press on a group, two moves and the release give startDrag, drag, drag and stopDrag, the last
// with the release event.
void GroupLayerSM::draggingState(Event& e)
{
    switch (e.type) {
    case Entry:
        m_dragOpen = true;
        emit startDrag(mouseOf(e));
        break;
    case Exit: finishDrag(e); break;
    case MouseMove: emit drag(mouseOf(e)); break;
    case MouseRelease:
        // Cleared before the transition, so that finishDrag on Exit finds nothing open and does
        // not add a stopDrag with null.
        m_dragOpen = false;
        emit stopDrag(mouseOf(e));
        transitionTo(&GroupLayerSM::activeState, e);
        break;
    default:
        // Closes the drag first: Deactivate gives stopDrag(nullptr) and then deactivateLayer, so
        // the drag ends before the layer is told to deactivate.
        if (leavesState(e.type))
            finishDrag(e);
        activeState(e);
        break;
    }
}

// Works like dragging, with m_marqueeOpen as its flag. Moves are consumed here, so activeState
// does not emit mouseMove for them as well.
void GroupLayerSM::marqueeingState(Event& e)
{
    switch (e.type) {
    case Entry:
        m_marqueeOpen = true;
        emit startMarquee(mouseOf(e));
        break;
    case Exit: finishMarquee(e); break;
    case MouseMove: emit marquee(mouseOf(e)); break;
    case MouseRelease:
        m_marqueeOpen = false;
        emit stopMarquee(mouseOf(e));
        transitionTo(&GroupLayerSM::activeState, e);
        break;
    default:
        if (leavesState(e.type))
            finishMarquee(e);
        activeState(e);
        break;
    }
}

void GroupLayerSM::editPointsState(Event& e)
{
    switch (e.type) {
    case Entry: emit startEditPoints(); break;
    case Exit: emit stopEditPoints(); break;
    case MousePress:
        // Only a press on an outline point goes on as mousePress; elsewhere it starts a marquee
        // over points.
        if (QMouseEvent* mouse = mouseOf(e); mouse && m_layer.overPoint(mouse))
            emit mousePress(mouse);
        else
            transitionTo(&GroupLayerSM::marqueeingPointsState, e);
        break;
    case MouseMove: emit mouseMove(mouseOf(e)); break;
    case MouseRelease: emit mouseRelease(mouseOf(e)); break;
    case LeaveMode:
    case ToolOff: transitionTo(&GroupLayerSM::activeState, e); break;
    default: activeState(e); break;
    }
}

// The release returns to point editing, not to active, while LeaveMode and ToolOff reach active
// through editPointsState. The stop signal is sent on Exit alone, so no flag is needed here.
void GroupLayerSM::marqueeingPointsState(Event& e)
{
    switch (e.type) {
    case Entry: emit startMarqueePoints(mouseOf(e)); break;
    case Exit: emit stopMarqueePoints(mouseOf(e)); break;
    case MouseMove: emit marqueePoints(mouseOf(e)); break;
    case MouseRelease: transitionTo(&GroupLayerSM::editPointsState, e); break;
    default: editPointsState(e); break;
    }
}

// Presses are passed on without a hit test, so one on empty ground reaches mousePress and starts
// no marquee.
void GroupLayerSM::penModeState(Event& e)
{
    switch (e.type) {
    case Entry: emit startPenMode(); break;
    case Exit: emit stopPenMode(); break;
    case MousePress: emit mousePress(mouseOf(e)); break;
    case MouseMove: emit mouseMove(mouseOf(e)); break;
    case MouseRelease: emit mouseRelease(mouseOf(e)); break;
    case LeaveMode:
    case ToolOff: transitionTo(&GroupLayerSM::activeState, e); break;
    default: activeState(e); break;
    }
}

void GroupLayerSM::changeNodeOrderState(Event& e)
{
    switch (e.type) {
    case Entry: emit startChangeNodeOrder(); break;
    case Exit: emit stopChangeNodeOrder(); break;
    case MousePress: {
        QMouseEvent* mouse = mouseOf(e);
        Group* g = mouse ? m_layer.overGroup(mouse) : nullptr;
        if (!g)
            break;
        // The first press on an unselected group only activates it; a later press goes on as
        // mousePress once the group is active. A press that hits no group is dropped.
        if (g->active())
            emit mousePress(mouse);
        else
            emit groupActivated(g);
        break;
    }
    case MouseMove: emit mouseMove(mouseOf(e)); break;
    case MouseRelease: emit mouseRelease(mouseOf(e)); break;
    // Keys are handled here to keep them from activeState: Backspace reaches keyPress but does not
    // call handleDelete.
    case KeyPress: emit keyPress(keyOf(e)); break;
    case KeyRelease: emit keyRelease(keyOf(e)); break;
    case LeaveMode:
    case ToolOff: transitionTo(&GroupLayerSM::activeState, e); break;
    default: activeState(e); break;
    }
}

void GroupLayerSM::excludeNodesState(Event& e)
{
    switch (e.type) {
    // Entry and Exit must be caught here, or the default case would emit the node order signals
    // instead.
    case Entry: emit startExcludeNodes(); break;
    case Exit: emit stopExcludeNodes(); break;
    case MousePress: {
        QMouseEvent* mouse = mouseOf(e);
        if (!mouse)
            break;
        Group* g = m_layer.overGroup(mouse);
        // Unlike in node numbering, one press can activate the group and still go on as
        // mousePress, which is also sent when no group is hit.
        if (g && !g->active())
            emit groupActivated(g);
        emit mousePress(mouse);
        break;
    }
    // Moves, releases, keys and leaving the mode as in node numbering.
    default: changeNodeOrderState(e); break;
    }
}

void GroupLayerSM::dragNDropState(Event& e)
{
    switch (e.type) {
    // The payload is read as a drag enter because activeState comes here only on DragEnter.
    case Entry: emit dragEnterEvent(eventAs<QDragEnterEvent>(e)); break;
    case Paint: emit paintDragNDrop(*e.painter); break;
    case DragMove:
        if (auto* move = eventAs<QDragMoveEvent>(e)) {
            move->accept();
            emit dragMoveEvent(move);
        }
        break;
    case DragLeave:
        if (auto* leave = eventAs<QDragLeaveEvent>(e))
            leave->accept();
        emit dragLeaveEvent(eventAs<QDragLeaveEvent>(e));
        transitionTo(&GroupLayerSM::activeState, e);
        break;
    case Drop:
        if (auto* drop = eventAs<QDropEvent>(e))
            drop->accept();
        // Sent before returning to active, so directly connected slots run while the state is
        // still dragNDrop.
        emit dropEvent(eventAs<QDropEvent>(e));
        transitionTo(&GroupLayerSM::activeState, e);
        break;
    default: break;
    }
}
