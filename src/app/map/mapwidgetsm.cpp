/*
 * Turns the map's input and tool events into zoom, pan and pass-through signals with a
 * hierarchical state machine whose states are member functions. A state acts on an event, moves on
 * with transitionTo or calls its outer state's function, and idleState at the end of that chain
 * forwards or drops what is left. homeState, set by idle and the toolbar states, is where a
 * released hot key leads back to. Entry and Exit handlers read the payload of the event that
 * caused the transition, which is why transitionTo is given e.
 */
#include "mapwidgetsm.h"

#include "sm.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

// Builds the tree of states. The toolbar and hot key leaves do not hand Entry and Exit to their
// outer function, so signals such as startZoomIn and stopZoom, sent by the shared parent state,
// depend on each leaf hanging below the right node here.
class MapWidgetSM::SMImpl : public SM<MapWidgetSM, MapWidgetSM::Event>
{
public:
    SMImpl(MapWidgetSM* owner, StateFnType initial) : SM(owner, initial)
    {
        Node* idle = add(root(), &MapWidgetSM::idleState);
        add(idle, &MapWidgetSM::waitControlState);
        add(idle, &MapWidgetSM::waitAltState);
        add(idle, &MapWidgetSM::waitControlAltState);

        Node* zoomIn = add(idle, &MapWidgetSM::zoomInState);
        add(zoomIn, &MapWidgetSM::toolbarZoomInState);
        add(zoomIn, &MapWidgetSM::hotkeyZoomInState);
        // The zooming states hang below zoomIn and not beside it, because a click is a step within
        // the tool and not the end of it.
        Node* zoomingIn = add(zoomIn, &MapWidgetSM::zoomingInState);
        add(zoomingIn, &MapWidgetSM::toolbarZoomingInState);
        add(zoomingIn, &MapWidgetSM::hotkeyZoomingInState);

        Node* zoomOut = add(idle, &MapWidgetSM::zoomOutState);
        add(zoomOut, &MapWidgetSM::toolbarZoomOutState);
        add(zoomOut, &MapWidgetSM::hotkeyZoomOutState);
        Node* zoomingOut = add(zoomOut, &MapWidgetSM::zoomingOutState);
        add(zoomingOut, &MapWidgetSM::toolbarZoomingOutState);
        add(zoomingOut, &MapWidgetSM::hotkeyZoomingOutState);

        Node* drag = add(idle, &MapWidgetSM::dragLayerState);
        add(drag, &MapWidgetSM::toolbarDragLayerState);
        add(drag, &MapWidgetSM::hotkeyDragLayerState);
        Node* dragging = add(drag, &MapWidgetSM::draggingLayerState);
        add(dragging, &MapWidgetSM::toolbarDraggingLayerState);
        add(dragging, &MapWidgetSM::hotkeyDraggingLayerState);

        start(initial);
    }
};

namespace {

// Gives 0 for a null payload or one that is not a key event. None of the keys compared in the
// states is 0, so they can test the key on Entry without knowing what kind of event led there.
int keyOf(const MapWidgetSM::Event& e)
{
    auto* ke = dynamic_cast<QKeyEvent*>(e.payload);
    return ke ? ke->key() : 0;
}

// Null for key and tool events, so callers have to test the result before using the position.
QMouseEvent* mouseOf(const MapWidgetSM::Event& e)
{
    return dynamic_cast<QMouseEvent*>(e.payload);
}

} // namespace

MapWidgetSM::MapWidgetSM(QObject* parent) : QObject(parent)
{
    m_impl = std::make_unique<SMImpl>(this, &MapWidgetSM::idleState);
}

MapWidgetSM::~MapWidgetSM() = default;

// The type and the payload's class must agree: idleState picks a static_cast by type alone, so a
// Paint event, for example, has to carry a QPaintEvent.
void MapWidgetSM::event(Event& e)
{
    m_impl->event(e);
}

// Looks the current state up by its member function pointer. A state added to the tree needs a row
// here as well, or its name comes back as an empty string.
QString MapWidgetSM::currentStateName() const
{
    using Fn = void (MapWidgetSM::*)(Event&);
    static const struct
    {
        Fn fn;
        const char* name;
    } names[] = {
        {&MapWidgetSM::idleState, "idleState"},
        {&MapWidgetSM::waitControlState, "waitControlState"},
        {&MapWidgetSM::waitAltState, "waitAltState"},
        {&MapWidgetSM::waitControlAltState, "waitControlAltState"},
        {&MapWidgetSM::zoomInState, "zoomInState"},
        {&MapWidgetSM::toolbarZoomInState, "toolbarZoomInState"},
        {&MapWidgetSM::hotkeyZoomInState, "hotkeyZoomInState"},
        {&MapWidgetSM::zoomingInState, "zoomingInState"},
        {&MapWidgetSM::toolbarZoomingInState, "toolbarZoomingInState"},
        {&MapWidgetSM::hotkeyZoomingInState, "hotkeyZoomingInState"},
        {&MapWidgetSM::zoomOutState, "zoomOutState"},
        {&MapWidgetSM::toolbarZoomOutState, "toolbarZoomOutState"},
        {&MapWidgetSM::hotkeyZoomOutState, "hotkeyZoomOutState"},
        {&MapWidgetSM::zoomingOutState, "zoomingOutState"},
        {&MapWidgetSM::toolbarZoomingOutState, "toolbarZoomingOutState"},
        {&MapWidgetSM::hotkeyZoomingOutState, "hotkeyZoomingOutState"},
        {&MapWidgetSM::dragLayerState, "dragLayerState"},
        {&MapWidgetSM::toolbarDragLayerState, "toolbarDragLayerState"},
        {&MapWidgetSM::hotkeyDragLayerState, "hotkeyDragLayerState"},
        {&MapWidgetSM::draggingLayerState, "draggingLayerState"},
        {&MapWidgetSM::toolbarDraggingLayerState, "toolbarDraggingLayerState"},
        {&MapWidgetSM::hotkeyDraggingLayerState, "hotkeyDraggingLayerState"},
    };
    const Fn current = m_impl->currentState();
    for (const auto& n : names) {
        if (n.fn == current)
            return QString::fromLatin1(n.name);
    }
    return QString();
}

// Shared by the three toolbar tools. With zoom-in chosen, a press leads from toolbarZoomInState to
// toolbarZoomingInState and the release leads back, so the tool stays on for the next click. What
// is not handled here goes to outer, which is how ToolOff or the choice of another tool ends this
// one.
void MapWidgetSM::toolbarToolState(Event& e, StateFunction self, StateFunction pressed, StateFunction outer)
{
    switch (e.type) {
    case Entry:
        m_impl->homeState = self;
        break;
    case Exit:
        break;
    case MousePress:
        m_impl->transitionTo(pressed, e);
        break;
    default:
        (this->*outer)(e);
        break;
    }
}

// startZoomIn or startZoomOut on Entry is paired with stopZoom on Exit, however the state is left.
// Events not named here go to idleState, so hot keys and a switch to another tool still work while
// zooming is on.
void MapWidgetSM::zoomToolState(Event& e, void (MapWidgetSM::*startSignal)())
{
    switch (e.type) {
    case Entry:
        emit(this->*startSignal)();
        break;
    case Exit:
        emit stopZoom();
        break;
    case MouseMove:
    case MouseDoubleClick:
        break;
    case ToolOff:
        m_impl->transitionTo(&MapWidgetSM::idleState, e);
        break;
    default:
        idleState(e);
        break;
    }
}

// A zoom step at the pressed point (or the view's centre without one).
void MapWidgetSM::zoomingState(Event& e, void (MapWidgetSM::*zoomSignal)(QPoint), StateFunction outer)
{
    switch (e.type) {
    case Entry: {
        QMouseEvent* me = mouseOf(e);
        // A press at (120.4, 80.2) zooms at (120, 80), since toPoint rounds to the nearest pixel.
        // Entry without a mouse event sends noPoint().
        emit(this->*zoomSignal)(me ? me->position().toPoint() : noPoint());
        break;
    }
    case Exit:
        break;
    default:
        (this->*outer)(e);
        break;
    }
}

// Entry and Exit stop here, so outer does not run its own Entry or Exit action a second time. The
// button is not checked: the first release of any button ends the state.
void MapWidgetSM::buttonHeldState(Event& e, StateFunction restingState, StateFunction outer)
{
    switch (e.type) {
    case Entry:
    case Exit:
        break;
    case MouseRelease:
        m_impl->transitionTo(restingState, e);
        break;
    default:
        (this->*outer)(e);
        break;
    }
}

void MapWidgetSM::dragEntersFromHotKeyState(Event& e)
{
    // The key's release may never come here: a page switch by Control and a
    // number gives the keys to another widget before Control is let go. The
    // drag must not be lost to a state the user no longer holds.
    m_impl->transitionTo(&MapWidgetSM::idleState, e);
    // Hands on the same event after the move to idle: idleState chooses the signal by e.type, so e
    // must still say DragEnter at this point for dragEnterEvent to go out.
    idleState(e);
}

void MapWidgetSM::idleState(Event& e)
{
    switch (e.type) {
    case Entry:
        // Forgets a toolbar tool used before, so that the next released hot key leads to idle and
        // not back to that tool.
        m_impl->homeState = &MapWidgetSM::idleState;
        break;
    case Exit:
        qDebug() << "Exiting MapWidgetSM::idleState()";
        break;
    case Paint:
        emit paintEvent(static_cast<QPaintEvent*>(e.payload));
        break;
    case ContextMenu:
        emit contextMenuEvent(static_cast<QContextMenuEvent*>(e.payload));
        break;
    case DragEnter:
        emit dragEnterEvent(static_cast<QDragEnterEvent*>(e.payload));
        break;
    case DragMove:
        emit dragMoveEvent(static_cast<QDragMoveEvent*>(e.payload));
        break;
    case DragLeave:
        emit dragLeaveEvent(static_cast<QDragLeaveEvent*>(e.payload));
        break;
    case Drop:
        emit dropEvent(static_cast<QDropEvent*>(e.payload));
        break;
    case KeyPress:
        // Space, Control and Alt change the state instead of being passed on from here. Control is
        // still reported, by waitControlState on its Entry; presses of Space and Alt are not
        // reported at all.
        switch (keyOf(e)) {
        case Qt::Key_Space:
            m_impl->transitionTo(&MapWidgetSM::hotkeyDragLayerState, e);
            break;
        case Qt::Key_Control:
            m_impl->transitionTo(&MapWidgetSM::waitControlState, e);
            break;
        case Qt::Key_Alt:
            m_impl->transitionTo(&MapWidgetSM::waitAltState, e);
            break;
        default:
            emit keyPressEvent(static_cast<QKeyEvent*>(e.payload));
            break;
        }
        break;
    case KeyRelease:
        emit keyReleaseEvent(static_cast<QKeyEvent*>(e.payload));
        break;
    case MousePress:
        emit mousePressEvent(static_cast<QMouseEvent*>(e.payload));
        break;
    case MouseMove:
        emit mouseMoveEvent(static_cast<QMouseEvent*>(e.payload));
        break;
    case MouseRelease:
        emit mouseReleaseEvent(static_cast<QMouseEvent*>(e.payload));
        break;
    case MouseDoubleClick:
        emit mouseDoubleClickEvent(static_cast<QMouseEvent*>(e.payload));
        break;
    case FocusIn:
        emit focusInEvent(static_cast<QFocusEvent*>(e.payload));
        break;
    case FocusOut:
        emit focusOutEvent(static_cast<QFocusEvent*>(e.payload));
        break;
    case PointerTool:
        m_impl->transitionTo(&MapWidgetSM::idleState, e);
        break;
    // The toolbar states pass these events down to here, so choosing zoom-out while zoom-in is on
    // goes straight to toolbarZoomOutState with no ToolOff between.
    case ZoomInTool:
        m_impl->transitionTo(&MapWidgetSM::toolbarZoomInState, e);
        break;
    case ZoomOutTool:
        m_impl->transitionTo(&MapWidgetSM::toolbarZoomOutState, e);
        break;
    case DragLayerTool:
        m_impl->transitionTo(&MapWidgetSM::toolbarDragLayerState, e);
        break;
    default: // auto-repeats, tool off and anything else
        break;
    }
}

void MapWidgetSM::waitControlState(Event& e)
{
    switch (e.type) {
    case Entry:
        // Reports the Control press that idleState held back. The key test matters because this
        // state is also entered by a key release, as when Alt is let go in waitControlAltState;
        // that must not count as another Control press.
        if (keyOf(e) == Qt::Key_Control)
            emit keyPressEvent(static_cast<QKeyEvent*>(e.payload));
        break;
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyPress:
        switch (keyOf(e)) {
        case Qt::Key_Minus:
            qDebug() << "MapWidgetSM::waitControlState transition to hotkeyZoomOutState";
            m_impl->transitionTo(&MapWidgetSM::hotkeyZoomOutState, e);
            break;
        case Qt::Key_Alt:
            qDebug() << "MapWidgetSM::waitControlState transition to waitControlAltState";
            m_impl->transitionTo(&MapWidgetSM::waitControlAltState, e);
            break;
        case Qt::Key_Equal:
            qDebug() << "MapWidgetSM::waitControlState transition to hotkeyZoomInState";
            m_impl->transitionTo(&MapWidgetSM::hotkeyZoomInState, e);
            break;
        default:
            // Other keys pressed with Control are passed on by idleState while this state stays
            // current, so several shortcuts can follow one another with Control held. Space starts
            // the layer drag from here too.
            idleState(e);
            break;
        }
        break;
    case KeyRelease:
        if (keyOf(e) == Qt::Key_Control) {
            // Matches the press reported on Entry. Releases of other keys are swallowed while
            // Control is awaited.
            emit keyReleaseEvent(static_cast<QKeyEvent*>(e.payload));
            m_impl->transitionTo(m_impl->homeState, e);
        }
        break;
    default:
        idleState(e);
        break;
    }
}

// Unlike waitControlState, this reports neither the press nor the release of its own key. Other
// keys still go to idleState, so Alt with a letter is passed on as a key press.
void MapWidgetSM::waitAltState(Event& e)
{
    switch (e.type) {
    case Entry:
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyPress:
        if (keyOf(e) == Qt::Key_Control)
            m_impl->transitionTo(&MapWidgetSM::waitControlAltState, e);
        else
            idleState(e);
        break;
    case KeyRelease:
        if (keyOf(e) == Qt::Key_Alt)
            m_impl->transitionTo(m_impl->homeState, e);
        break;
    default:
        idleState(e);
        break;
    }
}

void MapWidgetSM::waitControlAltState(Event& e)
{
    switch (e.type) {
    case Entry:
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyPress:
        if (keyOf(e) == Qt::Key_unknown) {
            qDebug() << "MapWidgetSM::waitControlAltState transition to hotKeyZoomOutState";
            m_impl->transitionTo(&MapWidgetSM::hotkeyZoomOutState, e);
        } else {
            idleState(e);
        }
        break;
    case KeyRelease:
        // Letting go of one key leaves the state that waits on the other, so the two may be
        // released in either order.
        if (keyOf(e) == Qt::Key_Alt)
            m_impl->transitionTo(&MapWidgetSM::waitControlState, e);
        else if (keyOf(e) == Qt::Key_Control)
            m_impl->transitionTo(&MapWidgetSM::waitAltState, e);
        break;
    default:
        idleState(e);
        break;
    }
}

void MapWidgetSM::zoomInState(Event& e)
{
    zoomToolState(e, &MapWidgetSM::startZoomIn);
}

void MapWidgetSM::toolbarZoomInState(Event& e)
{
    toolbarToolState(e, &MapWidgetSM::toolbarZoomInState, &MapWidgetSM::toolbarZoomingInState,
                     &MapWidgetSM::zoomInState);
}

void MapWidgetSM::hotkeyZoomInState(Event& e)
{
    switch (e.type) {
    case Entry:
        // One step on entry, with no point to keep under the mouse. Auto-repeats fall through to
        // idleState and are dropped there, so holding the key down does not zoom further.
        emit zoomIn(noPoint());
        break;
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyPress:
        if (keyOf(e) == Qt::Key_unknown) {
            qDebug() << "MapWidgetSM::hotkeyZoomInState transition to hotkeyZoomOutState";
            m_impl->transitionTo(&MapWidgetSM::hotkeyZoomOutState, e);
        }
        break;
    case KeyRelease:
        // Covers Space and Control held together, entered from hotkeyDragLayerState. Releasing
        // Control leaves Space held and returns to the layer drag; releasing Space leaves Control
        // held and goes to waitControlState.
        if (keyOf(e) == Qt::Key_Control)
            m_impl->transitionTo(&MapWidgetSM::hotkeyDragLayerState, e);
        else
            m_impl->transitionTo(&MapWidgetSM::waitControlState, e);
        break;
    case MousePress:
        m_impl->transitionTo(&MapWidgetSM::hotkeyZoomingInState, e);
        break;
    default:
        zoomInState(e);
        break;
    }
}

// The step itself is made here on Entry, for the toolbar and the hot key variant alike; those two
// only decide where the release leads.
void MapWidgetSM::zoomingInState(Event& e)
{
    zoomingState(e, &MapWidgetSM::zoomIn, &MapWidgetSM::zoomInState);
}

void MapWidgetSM::toolbarZoomingInState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::toolbarZoomInState, &MapWidgetSM::zoomInState);
}

// Passing zoomInState as outer skips zoomingInState without changing anything, since that state
// hands everything but Entry and Exit to zoomInState anyway.
void MapWidgetSM::hotkeyZoomingInState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::hotkeyZoomInState, &MapWidgetSM::zoomInState);
}

void MapWidgetSM::zoomOutState(Event& e)
{
    if (e.type == Entry)
        qDebug() << "MapWidgetSM::zoomOutState emit startZoomOut";
    zoomToolState(e, &MapWidgetSM::startZoomOut);
}

void MapWidgetSM::toolbarZoomOutState(Event& e)
{
    toolbarToolState(e, &MapWidgetSM::toolbarZoomOutState, &MapWidgetSM::toolbarZoomingOutState,
                     &MapWidgetSM::zoomOutState);
}

void MapWidgetSM::hotkeyZoomOutState(Event& e)
{
    switch (e.type) {
    case Entry:
        emit zoomOut(noPoint());
        break;
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyRelease:
        // Only these two releases count; other keys let go meanwhile neither end the state nor are
        // passed on.
        if (keyOf(e) == Qt::Key_Minus)
            m_impl->transitionTo(&MapWidgetSM::waitControlState, e);
        else if (keyOf(e) == Qt::Key_Control)
            m_impl->transitionTo(&MapWidgetSM::hotkeyDragLayerState, e);
        break;
    case MousePress:
        m_impl->transitionTo(&MapWidgetSM::hotkeyZoomingOutState, e);
        break;
    default:
        // Key presses come this way too, unlike in hotkeyZoomInState, which keeps them. They reach
        // idleState through zoomOutState, so Space or Control pressed now changes the state.
        zoomOutState(e);
        break;
    }
}

void MapWidgetSM::zoomingOutState(Event& e)
{
    zoomingState(e, &MapWidgetSM::zoomOut, &MapWidgetSM::zoomOutState);
}

void MapWidgetSM::toolbarZoomingOutState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::toolbarZoomOutState, &MapWidgetSM::zoomOutState);
}

void MapWidgetSM::hotkeyZoomingOutState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::hotkeyZoomOutState, &MapWidgetSM::zoomOutState);
}

void MapWidgetSM::dragLayerState(Event& e)
{
    switch (e.type) {
    case Entry:
        emit mayDragLayer();
        break;
    case Exit:
        emit mayNotDragLayer();
        break;
    case KeyPress:
        // Space is kept from idleState, which would swap a drag tool chosen on the tool bar for
        // the hot key variant. Other keys go on, so Control leaves this state for
        // waitControlState.
        if (keyOf(e) != Qt::Key_Space)
            idleState(e);
        break;
    // Plain mouse moves and double-clicks are not passed on while the tool is on.
    // draggingLayerState handles moves itself before its other events reach this state.
    case KeyRelease:
    case MouseMove:
    case MouseDoubleClick:
        break;
    case ToolOff:
        m_impl->transitionTo(&MapWidgetSM::idleState, e);
        break;
    default:
        idleState(e);
        break;
    }
}

void MapWidgetSM::toolbarDragLayerState(Event& e)
{
    toolbarToolState(e, &MapWidgetSM::toolbarDragLayerState, &MapWidgetSM::toolbarDraggingLayerState,
                     &MapWidgetSM::dragLayerState);
}

void MapWidgetSM::hotkeyDragLayerState(Event& e)
{
    switch (e.type) {
    case Entry:
    case Exit:
        break;
    case DragEnter:
        dragEntersFromHotKeyState(e);
        break;
    case KeyPress:
        // Control added to Space turns the drag into a zoom-in. Other presses are dropped while
        // Space is held.
        if (keyOf(e) == Qt::Key_Control)
            m_impl->transitionTo(&MapWidgetSM::hotkeyZoomInState, e);
        break;
    case KeyRelease:
        // Returns to the tool that was on before. With zoom-in chosen on the tool bar, Space comes
        // through zoomInState and idleState to this state, homeState still names
        // toolbarZoomInState, and the release switches back to it.
        if (keyOf(e) == Qt::Key_Space)
            m_impl->transitionTo(m_impl->homeState, e);
        break;
    case MousePress:
        m_impl->transitionTo(&MapWidgetSM::hotkeyDraggingLayerState, e);
        break;
    default:
        dragLayerState(e);
        break;
    }
}

void MapWidgetSM::draggingLayerState(Event& e)
{
    switch (e.type) {
    case Entry: {
        QMouseEvent* me = mouseOf(e);
        if (me)
            m_lastPanPos = me->position().toPoint();
        emit startDragLayer(m_lastPanPos);
        break;
    }
    case Exit: {
        // A key or a tool event can end the pan while the button is still
        // held; those carry no mouse position, so the pan ends where the
        // mouse was last seen instead of reading a position that is not there.
        QMouseEvent* me = mouseOf(e);
        if (me)
            m_lastPanPos = me->position().toPoint();
        // Sent however the pan is left. After a press at (10, 10) and a move to (40, 25), a
        // ToolOff ends it at (40, 25).
        emit stopDragLayer(m_lastPanPos);
        break;
    }
    case MouseMove: {
        QMouseEvent* me = mouseOf(e);
        if (me) {
            // Stored before the signal goes out, so the end point is up to date if the next event
            // ends the pan without a position.
            m_lastPanPos = me->position().toPoint();
            emit dragLayer(me);
        }
        break;
    }
    default:
        dragLayerState(e);
        break;
    }
}

// Here outer has to be draggingLayerState, not dragLayerState: the former turns mouse moves into
// dragLayer, the latter swallows them and the map would not follow the mouse.
void MapWidgetSM::toolbarDraggingLayerState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::toolbarDragLayerState, &MapWidgetSM::draggingLayerState);
}

// A release of Space during the pan ends up in dragLayerState, which ignores it, so the pan goes
// on until the button is let go.
void MapWidgetSM::hotkeyDraggingLayerState(Event& e)
{
    buttonHeldState(e, &MapWidgetSM::hotkeyDragLayerState, &MapWidgetSM::draggingLayerState);
}
