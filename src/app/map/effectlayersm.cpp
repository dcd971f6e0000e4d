/*
 * Runs the effect layer's input as a state machine whose states are member functions: event()
 * hands each input to the function m_state points at, which answers with a signal, a question to
 * the layer or a move through transitionTo(). Inactive, active and drag states drop the inputs
 * they do not name, while the simulating state passes them on to activeState(). m_overGroup
 * carries the group under a drag from one drag event to the next.
 */
#include "effectlayersm.h"

#include "ieffectlayer.h"
#include "selection/selectionmanager.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// The cast is unchecked, so the class asked for must belong to e.type. A null payload stays null.
template <typename T>
T* eventAs(const EffectLayerSM::Event& e)
{
    return static_cast<T*>(e.payload);
}

} // namespace

EffectLayerSM::EffectLayerSM(QObject* parent, IEffectLayer& layer)
    : QObject(parent), m_layer(layer), m_state(&EffectLayerSM::inactiveState)
{
    // A fresh Event has the type Entry, so the first state is entered the same way transitionTo()
    // enters a later one.
    Event entry;
    (this->*m_state)(entry);
}

void EffectLayerSM::event(Event& e)
{
    (this->*m_state)(e);
}

QString EffectLayerSM::stateName() const
{
    if (m_state == &EffectLayerSM::inactiveState)
        return QStringLiteral("inactive");
    if (m_state == &EffectLayerSM::activeState)
        return QStringLiteral("active");
    if (m_state == &EffectLayerSM::dragNDropState)
        return QStringLiteral("dragNDrop");
    return QStringLiteral("simulating");
}

void EffectLayerSM::transitionTo(StateFn next, const Event& e)
{
    // The copy keeps payload and painter, so the next state's entry can still use the event that
    // caused the change: dragNDropState() reads the drag-enter event there. The caller's own event
    // keeps its type.
    Event copy = e;
    copy.type = Exit;
    (this->*m_state)(copy);
    m_state = next;
    copy.type = Entry;
    (this->*m_state)(copy);
}

void EffectLayerSM::inactiveState(Event& e)
{
    switch (e.type) {
    case Activate:
        emit activateLayer();
        transitionTo(&EffectLayerSM::activeState, e);
        break;
    case Paint: emit paintInactive(*e.painter); break;
    default: break;
    }
}

void EffectLayerSM::activeState(Event& e)
{
    switch (e.type) {
    case MousePress:
        m_layer.ptClicked(eventAs<QMouseEvent>(e));
        break;
    case MouseMove: emit mouseMove(eventAs<QMouseEvent>(e)); break;
    case MouseRelease: emit mouseRelease(eventAs<QMouseEvent>(e)); break;
    case MouseDoubleClick: emit mouseDoubleClick(eventAs<QMouseEvent>(e)); break;
    case KeyPress: {
        auto* key = eventAs<QKeyEvent>(e);
        if (key && (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Clear))
            SelectionManager::Instance()->handleDelete();
        break;
    }
    case FocusIn: emit gotFocus(eventAs<QFocusEvent>(e)); break;
    case FocusOut: emit lostFocus(eventAs<QFocusEvent>(e)); break;
    case Deactivate:
        emit deactivateLayer();
        transitionTo(&EffectLayerSM::inactiveState, e);
        break;
    case Paint: emit paintActive(*e.painter); break;
    case StartSimulating: transitionTo(&EffectLayerSM::simulatingState, e); break;
    case DragEnter: {
        auto* enter = eventAs<QDragEnterEvent>(e);
        if (!enter)
            break;
        if (enter->mimeData() && m_layer.acceptDragNDropMimeType(*enter->mimeData())) {
            enter->accept();
            // Looked up before the transition, so the entry signal and the first paint of the drag
            // already find the group.
            m_overGroup = m_layer.overGroup(enter->position().toPoint());
            transitionTo(&EffectLayerSM::dragNDropState, e);
        } else {
            enter->ignore();
        }
        break;
    }
    case ContextMenu: emit contextMenu(eventAs<QContextMenuEvent>(e)); break;
    default: break;
    }
}

void EffectLayerSM::dragNDropState(Event& e)
{
    switch (e.type) {
    case Entry: emit dragEnterEvent(eventAs<QDragEnterEvent>(e)); break;
    case Paint: emit paintDragNDrop(*e.painter, m_overGroup); break;
    case DragMove:
        if (auto* move = eventAs<QDragMoveEvent>(e)) {
            move->accept();
            m_overGroup = m_layer.overGroup(move->position().toPoint());
            emit dragMoveEvent(move);
        }
        break;
    case DragLeave:
        if (auto* leave = eventAs<QDragLeaveEvent>(e))
            leave->accept();
        m_overGroup = nullptr;
        emit dragLeaveEvent(eventAs<QDragLeaveEvent>(e));
        transitionTo(&EffectLayerSM::activeState, e);
        break;
    case Drop: {
        auto* drop = eventAs<QDropEvent>(e);
        if (drop)
            drop->accept();
        // Only a drop over a group is announced. The group is cleared after the signal, since
        // listeners may still ask overGroup().
        if (m_overGroup)
            emit dropEvent(drop);
        m_overGroup = nullptr;
        transitionTo(&EffectLayerSM::activeState, e);
        break;
    }
    default: break;
    }
}

void EffectLayerSM::simulatingState(Event& e)
{
    switch (e.type) {
    case Entry:
    case StartSimulating: break;
    case Paint: emit paintSimulation(*e.painter); break;
    case StopSimulating: transitionTo(&EffectLayerSM::activeState, e); break;
    // Handled as when active, but m_state stays on simulatingState() unless that handler moves on;
    // Deactivate does.
    default: activeState(e); break;
    }
}
