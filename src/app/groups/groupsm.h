/*
 * Declares a state machine in which a state is a member function and an event is a small struct.
 * The owner fills an Event, passes it to event() and listens to the signals; nothing is returned
 * through the struct. currentState() and the Query event are two ways to ask where the machine
 * stands. Entry and Exit run through the same handlers as other events, so what a state does on
 * starting and ending is written beside the rest of it.
 */
#pragma once

#include <QObject>
#include <QPointF>

class IGroup;
class QInputEvent;
class QPainter;

// The editing state of one group: not selected, selected, dragging, resizing,
// editing points, pen, numbering nodes, excluding nodes, choosing an order.
// Each event goes synchronously to the current state's handler, which turns it
// into signals; the group does the work in its on_sm_ slots. Events a state
// does not handle go to activeState, the parent of every editing state.
class GroupSM : public QObject
{
    Q_OBJECT
public:
    // The machine sends Entry and Exit itself. Entry has to stay 0, because the constructor uses a
    // default Event as its first Entry.
    enum EventType {
        Entry = 0,
        Exit = 1,
        MousePress = 2,
        MouseMove = 3,
        MouseRelease = 4,
        KeyPress = 5,
        KeyRelease = 6,
        DragStarted = 7,
        DragMoved = 8,
        DragStopped = 9,
        StartEditPoints = 10,
        StopEditPoints = 11,
        StartPenMode = 12,
        StopPenMode = 13,
        StartChangeNodeOrder = 14,
        StopChangeNodeOrder = 15,
        StartExcludeNodes = 16,
        StopExcludeNodes = 17,
        PaintGroup = 18,
        PaintOutline = 19,
        Select = 20,
        SelectExcludeNodes = 21,
        SelectChangeNodeOrder = 22,
        Deselect = 23,
        Query = 24
    };

    struct Event
    {
        int type = 0;
        // Passed on unchanged to the signals; the machine calculates no positions or distances.
        QPointF pt;
        // Null when no input event lies behind it, but MousePress while editing points or in pen
        // mode asserts that it is set.
        QInputEvent* me = nullptr;
        // Must be set for PaintGroup and PaintOutline, whose handlers dereference it.
        QPainter* painter = nullptr;
    };

    // The order is tied to the handler table in currentState(); a new state needs an entry at the
    // same place in both.
    enum State {
        InactiveState,
        ActiveState,
        GroupMayResizeState,
        GroupResizeState,
        GroupDragState,
        EditPointsState,
        PenModeState,
        NodeOrderEditState,
        ExcludeNodesState,
        NodeOrderAutoNumberState
    };

    GroupSM(QObject* parent, IGroup& group);

    void event(Event& e);
    State currentState() const;

signals:
    void paintActive(QPainter& painter);
    void paintInactive(QPainter& painter);
    void paintOutline(QPainter& painter);
    void paintEditMode(QPainter& painter);
    void paintChangeNodeOrder(QPainter& painter);
    void paintExcludeNodes(QPainter& painter);
    void startDrag(QPointF pos);
    // Carries the point of DragMoved, so the sender decides what it is measured from.
    void drag(QPointF delta);
    void stopDrag(QPointF pos);
    void mayResize(QPointF pos);
    void mayNotResize();
    void startResize(QPointF pos);
    void resize(QPointF delta);
    void stopResize(QPointF pos);
    void startEditPoints();
    void editPointsMouseDown(QPointF pos);
    void editPointsShiftMouseDown(QPointF pos);
    void editPointsCtrlMouseDown(QPointF pos);
    void editPointsMouseUp(QPointF pos);
    void editPointsMouseMove(QPointF pos);
    void stopEditPoints();
    void startPenMode();
    void stopPenMode();
    void addPoint(QPointF pos);
    void startChangeNodeOrder();
    void clickNode(QPointF pos);
    void changeOrderDrag(QPointF pos);
    void setChangeOrderDrag(bool on);
    void stopChangeNodeOrder();
    void startExcludeNodes();
    void stopExcludeNodes();
    void excludeNode(QPointF pos);
    void startAutoNumberNodeOrder();
    void stopAutoNumberNodeOrder();
    // The answer to Query, emitted before event() returns.
    void queryResponse(bool active);
    void goInCtrlMode(bool on);
    void goToRegularMode();

private:
    using Handler = void (GroupSM::*)(Event&);

    void transition(Handler target, const Event& cause);
    void inactiveState(Event& e);
    void activeState(Event& e);
    void groupMayResizeState(Event& e);
    void groupResizeState(Event& e);
    void groupDragState(Event& e);
    void editPointsState(Event& e);
    void penModeState(Event& e);
    void nodeOrderEditState(Event& e);
    void excludeNodesState(Event& e);
    void nodeOrderAutoNumberState(Event& e);

    // Never null: the constructor sets it and transition() replaces it with another handler.
    Handler m_state;
    // Held by reference, so the group has to exist for as long as events are sent.
    IGroup& m_group;
    // True from press to release, tracked only while node order is being edited.
    bool m_buttonDown = false;
};
