#pragma once

#include <QObject>

class Group;
class IEffectLayer;
class QContextMenuEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QMouseEvent;
class QPainter;

// The effect layer's input machine: inactive, active, a drag of an effect
// type over the map, and the simulation of a playing show. Its decisions
// reach the layer's on_sm_ slots by name.
class EffectLayerSM : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        Entry = 0,
        Exit = 1,
        MousePress = 2,
        MouseMove = 3,
        MouseRelease = 4,
        MouseDoubleClick = 5,
        KeyPress = 6,
        KeyRelease = 7,
        FocusIn = 8,
        FocusOut = 9,
        Activate = 10,
        Deactivate = 11,
        Paint = 12,
        StartSimulating = 13,
        StopSimulating = 14,
        DragEnter = 15,
        DragMove = 16,
        DragLeave = 17,
        Drop = 18,
        ContextMenu = 19,
    };

    struct Event
    {
        QEvent* payload = nullptr;
        int type = Entry;
        QPainter* painter = nullptr;
    };

    using StateFn = void (EffectLayerSM::*)(Event&);

    EffectLayerSM(QObject* parent, IEffectLayer& layer);

    void event(Event& e);
    StateFn state() const { return m_state; }
    // The current state's name without its "State" suffix.
    QString stateName() const;
    // The group under the drag in progress.
    Group* overGroup() const { return m_overGroup; }

    void inactiveState(Event& e);
    void activeState(Event& e);
    void dragNDropState(Event& e);
    void simulatingState(Event& e);

signals:
    void paintActive(QPainter& painter);
    void paintInactive(QPainter& painter);
    void paintSimulation(QPainter& painter);
    void paintDragNDrop(QPainter& painter, Group* overGroup);
    void gotFocus(QFocusEvent* e);
    void lostFocus(QFocusEvent* e);
    void activateLayer();
    void deactivateLayer();
    void dragEnterEvent(QDragEnterEvent* e);
    void dragMoveEvent(QDragMoveEvent* e);
    void dragLeaveEvent(QDragLeaveEvent* e);
    void dropEvent(QDropEvent* e);
    void contextMenu(QContextMenuEvent* e);
    void mouseMove(QMouseEvent* e);
    void mouseRelease(QMouseEvent* e);
    void mouseDoubleClick(QMouseEvent* e);
    // Declared for completeness: presses go to the layer's ptClicked.
    void mousePress(QMouseEvent* e);

private:
    void transitionTo(StateFn next, const Event& e);

    IEffectLayer& m_layer;
    Group* m_overGroup = nullptr;
    StateFn m_state;
};
