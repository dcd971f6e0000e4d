#pragma once

#include <QObject>

#include <memory>

class Group;
class IGroupLayer;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;

// Decides what an input of the group layer means in the current mode:
// selecting by click, cycling through stacked groups, dragging, marquee,
// point editing, pen, node numbering, excluding nodes and drops of group
// types. It announces its decisions as signals, which reach the layer's
// on_sm_ slots by name. A hierarchical machine: the mode states lie inside
// active and hand it what they do not handle themselves.
class GroupLayerSM : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        Entry = 0,
        Exit = 1,
        MousePress = 2,
        MouseMove = 3,
        MouseRelease = 4,
        KeyPress = 5,
        KeyRelease = 6,
        FocusIn = 7,
        FocusOut = 8,
        Activate = 9,
        Deactivate = 10,
        EditPointsOn = 11,
        PenOn = 12,
        ChangeNodeOrderOn = 13,
        ExcludeNodesOn = 14,
        LeaveMode = 15,
        Paint = 16,
        ToolOff = 17,
        DragEnter = 18,
        DragMove = 19,
        DragLeave = 20,
        Drop = 21,
    };

    struct Event
    {
        QEvent* payload = nullptr;
        int type = Entry;
        QPainter* painter = nullptr;
    };

    GroupLayerSM(QObject* parent, IGroupLayer& layer);
    ~GroupLayerSM() override;

    void event(Event& e);
    // The current state's name without its "State" suffix, e.g. "marqueeing".
    QString stateName() const;

    void inactiveState(Event& e);
    void activeState(Event& e);
    void draggingState(Event& e);
    void marqueeingState(Event& e);
    void editPointsState(Event& e);
    void marqueeingPointsState(Event& e);
    void penModeState(Event& e);
    void changeNodeOrderState(Event& e);
    void excludeNodesState(Event& e);
    void dragNDropState(Event& e);

signals:
    void paintActive(QPainter& painter);
    void paintInactive(QPainter& painter);
    void paintDragNDrop(QPainter& painter);
    void mousePress(QMouseEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseRelease(QMouseEvent* e);
    void keyRelease(QKeyEvent* e);
    void keyPress(QKeyEvent* e);
    void checkButtonsToggled();
    void groupActivated(Group* g);
    void selectNextGroupUnderMouse(QMouseEvent* e);
    void startDrag(QMouseEvent* e);
    void drag(QMouseEvent* e);
    void stopDrag(QMouseEvent* e);
    void startMarquee(QMouseEvent* e);
    void marquee(QMouseEvent* e);
    void stopMarquee(QMouseEvent* e);
    void startEditPoints();
    void stopEditPoints();
    void startMarqueePoints(QMouseEvent* e);
    void marqueePoints(QMouseEvent* e);
    void stopMarqueePoints(QMouseEvent* e);
    void startPenMode();
    void stopPenMode();
    void startChangeNodeOrder();
    void stopChangeNodeOrder();
    void startExcludeNodes();
    void stopExcludeNodes();
    void gotFocus(QFocusEvent* e);
    void lostFocus(QFocusEvent* e);
    void activateLayer();
    void deactivateLayer();
    void dragEnterEvent(QDragEnterEvent* e);
    void dragMoveEvent(QDragMoveEvent* e);
    void dragLeaveEvent(QDragLeaveEvent* e);
    void dropEvent(QDropEvent* e);

private:
    using StateFn = void (GroupLayerSM::*)(Event&);
    class SMImpl;

    void transitionTo(StateFn next, const Event& e);
    // A drag or marquee left other than by its release ends as the release would.
    void finishDrag(const Event& e);
    void finishMarquee(const Event& e);
    static bool leavesState(int kind);

    IGroupLayer& m_layer;
    std::unique_ptr<SMImpl> m_impl;
    bool m_dragOpen = false;
    bool m_marqueeOpen = false;
};
