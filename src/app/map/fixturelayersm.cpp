/*
 * Turns the inputs of the fixture layer into signals according to the current mode. Each mode is a
 * member function: event() calls the one held in m_state, and transitionTo() swaps it, sending
 * Exit to the old mode and Enter to the new one with the same Qt event attached. Sub-modes forward
 * kinds they do not handle to activeState(), which then runs on behalf of the mode in m_state.
 * Results leave as signals, apart from deletion, which goes straight to SelectionManager, and drag
 * events, which are accepted or ignored here.
 */
#include "fixturelayersm.h"

#include "ifixturelayer.h"
#include "selection/selectionmanager.h"
#include "shell/preferences.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Checks the real type of the Qt event before casting, because transitionTo() hands on whatever
// event caused the change: a drag cut short by a key press reaches its Exit step with a QKeyEvent,
// and this yields null for it. Signals that carry the result can therefore pass a null mouse
// event.
QMouseEvent* mouseOf(const FixtureLayerSM::Event& e)
{
    if (!e.event)
        return nullptr;
    switch (e.event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::MouseButtonDblClick:
        return static_cast<QMouseEvent*>(e.event);
    default:
        return nullptr;
    }
}

int keyOf(const FixtureLayerSM::Event& e)
{
    if (!e.event || (e.event->type() != QEvent::KeyPress && e.event->type() != QEvent::KeyRelease))
        return 0;
    return static_cast<QKeyEvent*>(e.event)->key();
}

// The mouse release that ends a gesture, or null when something else cut it short.
QMouseEvent* releaseOf(const FixtureLayerSM::Event& e)
{
    QMouseEvent* m = mouseOf(e);
    return m && m->type() == QEvent::MouseButtonRelease ? m : nullptr;
}

// Unchecked, unlike mouseOf(): call it only in a case whose kind guarantees the Qt type. A null
// event stays null.
template <typename T>
T* eventAs(const FixtureLayerSM::Event& e)
{
    return static_cast<T*>(e.event);
}

struct StateName
{
    FixtureLayerSM::StateFn fn;
    const char* name;
};

// stateName() searches this table by comparing member pointers, so a new state needs a row here or
// its name comes back empty.
const StateName kStateNames[] = {
    {&FixtureLayerSM::inactiveState, "inactive"},
    {&FixtureLayerSM::activeState, "active"},
    {&FixtureLayerSM::dragNDropState, "dragNDrop"},
    {&FixtureLayerSM::draggingState, "dragging"},
    {&FixtureLayerSM::marqueeingState, "marqueeing"},
    {&FixtureLayerSM::showDmxAddressesState, "showDmxAddresses"},
    {&FixtureLayerSM::cloneFixturesWaitState, "cloneFixturesWait"},
    {&FixtureLayerSM::cloneFixturesCloneState, "cloneFixturesClone"},
    {&FixtureLayerSM::waitHotKeyCloningState, "waitHotKeyCloning"},
    {&FixtureLayerSM::hotKeyCloningState, "hotKeyCloning"},
    {&FixtureLayerSM::waitStopHotKeyCloningState, "waitStopHotKeyCloning"},
    {&FixtureLayerSM::editDmxAddressesState, "editDmxAddresses"},
};

} // namespace

FixtureLayerSM::FixtureLayerSM(QObject* parent, IFixtureLayer& layer)
    : QObject(parent), m_layer(layer), m_state(&FixtureLayerSM::inactiveState)
{
    // A default Event has type Enter, so the first state gets its Enter step as it would from
    // transitionTo(); inactiveState() does nothing with it.
    Event enter;
    (this->*m_state)(enter);
}

void FixtureLayerSM::event(Event& e)
{
    (this->*m_state)(e);
}

QString FixtureLayerSM::stateName() const
{
    for (const StateName& s : kStateNames) {
        if (s.fn == m_state)
            return QString::fromLatin1(s.name);
    }
    return QString();
}

// Runs Exit on the state in m_state, not on the function that asked for the change. When D is
// pressed during a drag, draggingState() forwards to activeState(), which calls this; Exit still
// goes to draggingState(), so stopDrag is sent. A change to the same state also runs Exit and
// Enter, which restarts it.
void FixtureLayerSM::transitionTo(StateFn next, const Event& e)
{
    // Only the type changes in the copy: Enter handlers get the press, fixture or drag event that
    // caused the change, while the caller's event keeps its own kind.
    Event copy = e;
    copy.type = Exit;
    (this->*m_state)(copy);
    m_state = next;
    copy.type = Enter;
    (this->*m_state)(copy);
}

void FixtureLayerSM::emitPaintWithAddresses(QPainter& painter)
{
    emit paintActive(painter);
    emit paintDmxAddresses(painter);
    emit paintActiveOverlay(painter);
}

void FixtureLayerSM::inactiveState(Event& e)
{
    switch (e.type) {
    case Activate:
        emit activateLayer();
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    case Paint:
        if (e.painter)
            emit paintInactive(*e.painter);
        break;
    default:
        break;
    }
}

void FixtureLayerSM::activeState(Event& e)
{
    switch (e.type) {
    case MousePress: {
        if (e.fixture) {
            transitionTo(&FixtureLayerSM::draggingState, e);
            break;
        }
        // The test below is for the right button alone: left and right held together still start a
        // marquee, as does a press that carries no mouse event.
        QMouseEvent* m = mouseOf(e);
        // A right click on empty space is the context menu's.
        if (m && m->buttons() == Qt::RightButton)
            break;
        transitionTo(&FixtureLayerSM::marqueeingState, e);
        break;
    }
    case KeyPress:
        switch (keyOf(e)) {
        case Qt::Key_C:
            // m_state is tested because sub-states forward their key presses here. C is ignored
            // during a drag, a marquee or tool cloning, but from showDmxAddresses or
            // editDmxAddresses it does switch to hot-key cloning.
            if (m_state != &FixtureLayerSM::draggingState && m_state != &FixtureLayerSM::marqueeingState
                && m_state != &FixtureLayerSM::cloneFixturesWaitState
                && m_state != &FixtureLayerSM::cloneFixturesCloneState)
                transitionTo(&FixtureLayerSM::waitHotKeyCloningState, e);
            break;
        case Qt::Key_D:
            transitionTo(&FixtureLayerSM::showDmxAddressesState, e);
            break;
        case Qt::Key_Backspace:
        case Qt::Key_Clear:
            SelectionManager::Instance()->handleDelete();
            break;
        default:
            break;
        }
        break;
    case FocusIn:
        emit gotFocus(eventAs<QFocusEvent>(e));
        break;
    case Deactivate:
        emit deactivateLayer();
        transitionTo(&FixtureLayerSM::inactiveState, e);
        break;
    case Paint:
        if (!e.painter)
            break;
        emit paintActive(*e.painter);
        if (Preferences::Instance()->alwaysShowFixtureAddresses())
            emit paintDmxAddresses(*e.painter);
        emit paintActiveOverlay(*e.painter);
        break;
    case EditDmxAddressesOn:
        transitionTo(&FixtureLayerSM::editDmxAddressesState, e);
        break;
    case CloneToolOn:
        transitionTo(&FixtureLayerSM::cloneFixturesWaitState, e);
        break;
    case DragEnter: {
        auto* drag = eventAs<QDragEnterEvent>(e);
        if (!drag)
            break;
        if (drag->mimeData() && m_layer.acceptDragNDropMimeType(*drag->mimeData())) {
            drag->accept();
            transitionTo(&FixtureLayerSM::dragNDropState, e);
        } else {
            drag->ignore();
        }
        break;
    }
    default:
        break;
    }
}

// The only way in is activeState() accepting a DragEnter, which is why Enter may cast the event to
// QDragEnterEvent. Kinds not listed are dropped here instead of reaching activeState(), so just
// DragLeave and Drop end this state.
void FixtureLayerSM::dragNDropState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit dragEnterEvent(eventAs<QDragEnterEvent>(e));
        break;
    case Paint:
        if (e.painter)
            emit paintDragNDrop(*e.painter);
        break;
    case DragMove:
        if (e.event)
            e.event->accept();
        emit dragMoveEvent(eventAs<QDragMoveEvent>(e));
        break;
    case DragLeave:
        if (e.event)
            e.event->accept();
        emit dragLeaveEvent(eventAs<QDragLeaveEvent>(e));
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    case Drop:
        if (e.event)
            e.event->accept();
        emit dropEvent(eventAs<QDropEvent>(e));
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        break;
    }
}

void FixtureLayerSM::draggingState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit startDrag(mouseOf(e), e.fixture);
        break;
    case Exit:
        // However the drag is left (release, D, a tool, the layer going),
        // it is finished as the release finishes it, so the moved
        // fixtures land and the map stops scrolling.
        emit stopDrag(releaseOf(e));
        break;
    case MouseMove:
        emit drag(mouseOf(e));
        break;
    case MouseRelease:
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::marqueeingState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit startMarquee(mouseOf(e));
        break;
    case Exit:
        // As for dragging: undo was switched off for the marquee and must come back.
        emit stopMarquee(releaseOf(e));
        break;
    case MouseMove:
        emit marquee(mouseOf(e));
        break;
    case MouseRelease:
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

// Lasts while D is held. A mouse press meanwhile goes to activeState() and starts a drag or
// marquee, whose release returns to active and not to this state.
void FixtureLayerSM::showDmxAddressesState(Event& e)
{
    switch (e.type) {
    case Enter:
    case Exit:
        break;
    case Paint:
        if (e.painter)
            emitPaintWithAddresses(*e.painter);
        break;
    case KeyRelease:
        if (keyOf(e) == Qt::Key_D)
            transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::cloneFixturesWaitState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit startCloneFixtures();
        break;
    case Exit:
        emit stopCloneFixtures();
        break;
    // startClone precedes stopCloneFixtures, which the Exit step sends during the transition;
    // after the release, stopClone is followed by startCloneFixtures from Enter. A press on empty
    // space does nothing, so no marquee starts while the tool waits.
    case MousePress:
        if (e.fixture) {
            emit startClone(mouseOf(e), e.fixture);
            transitionTo(&FixtureLayerSM::cloneFixturesCloneState, e);
        }
        break;
    case ToolOff:
        emit repaint();
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::cloneFixturesCloneState(Event& e)
{
    switch (e.type) {
    case Enter:
    case Exit:
        break;
    case MouseMove:
        emit clone(mouseOf(e));
        break;
    case MouseRelease:
        emit stopClone(mouseOf(e));
        transitionTo(&FixtureLayerSM::cloneFixturesWaitState, e);
        break;
    case ToolOff:
        emit repaint();
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

// C is held and no fixture has been pressed yet. Exit sends nothing here, since moving on to
// hotKeyCloningState() must not end the cloning; releasing C and an incoming drag send
// stopCloneFixtures themselves.
void FixtureLayerSM::waitHotKeyCloningState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit startCloneFixtures();
        break;
    case MousePress:
        if (e.fixture)
            transitionTo(&FixtureLayerSM::hotKeyCloningState, e);
        break;
    case KeyPress:
        break;
    case KeyRelease:
        if (keyOf(e) == Qt::Key_C) {
            emit stopCloneFixtures();
            transitionTo(&FixtureLayerSM::activeState, e);
        }
        break;
    case DragEnter:
        emit stopCloneFixtures();
        if (e.event)
            e.event->ignore();
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::hotKeyCloningState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit startClone(mouseOf(e), e.fixture);
        break;
    case MouseMove:
        emit clone(mouseOf(e));
        break;
    // Both stops are sent, then the Enter step of the next state sends startCloneFixtures again,
    // so with C still down another fixture can be cloned straight away.
    case MouseRelease:
        emit stopClone(mouseOf(e));
        emit stopCloneFixtures();
        transitionTo(&FixtureLayerSM::waitHotKeyCloningState, e);
        break;
    case KeyPress:
        break;
    // C was let go before the mouse button: the clone under way goes on in
    // waitStopHotKeyCloningState() until the release.
    case KeyRelease:
        if (keyOf(e) == Qt::Key_C)
            transitionTo(&FixtureLayerSM::waitStopHotKeyCloningState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::waitStopHotKeyCloningState(Event& e)
{
    switch (e.type) {
    case Enter:
    case KeyPress:
        break;
    case MouseMove:
        emit clone(mouseOf(e));
        break;
    case MouseRelease:
        emit stopCloneFixtures();
        emit stopClone(mouseOf(e));
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}

void FixtureLayerSM::editDmxAddressesState(Event& e)
{
    switch (e.type) {
    case Enter:
        emit repaint();
        break;
    case Exit:
        emit editNoDmxAddress();
        break;
    // Closes the open editor before another opens, and on empty space just closes it. The press is
    // not forwarded, so fixtures cannot be dragged in this mode.
    case MousePress:
        emit editNoDmxAddress();
        if (e.fixture)
            emit editDmxAddress(e.fixture);
        break;
    case KeyPress:
        if (keyOf(e) == Qt::Key_Backtab)
            emit editPreviousDmxAddress();
        else if (keyOf(e) == Qt::Key_Tab)
            emit editNextDmxAddress();
        else
            activeState(e); // C still starts hot-key cloning, closing the editor
        break;
    case Paint:
        if (e.painter)
            emitPaintWithAddresses(*e.painter);
        break;
    case ToolOff:
        emit repaint();
        transitionTo(&FixtureLayerSM::activeState, e);
        break;
    default:
        activeState(e);
        break;
    }
}
