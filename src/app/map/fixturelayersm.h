#pragma once

#include <QObject>

class Fixture;
class IFixtureLayer;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QMouseEvent;
class QPainter;

// Decides what an input of the fixture layer means in the current mode
// (selecting and dragging, marquee, drops, showing or editing addresses, the
// two ways of cloning) and announces it as signals, which reach the layer's
// on_sm_ slots by name. Every sub-state of active hands on what it does not
// handle to active, so it behaves as a nested state.
class FixtureLayerSM : public QObject
{
    Q_OBJECT
public:
    enum Kind {
        Enter = 0,
        Exit = 1,
        MousePress = 2,
        MouseMove = 3,
        MouseRelease = 4,
        KeyPress = 5,
        KeyPressRepeat = 6,
        KeyRelease = 7,
        KeyReleaseRepeat = 8,
        FocusIn = 9,
        FocusOut = 10,
        Activate = 11,
        Deactivate = 12,
        Paint = 13,
        EditDmxAddressesOn = 14,
        CloneToolOn = 15,
        ToolOff = 16,
        DragEnter = 17,
        DragMove = 18,
        DragLeave = 19,
        Drop = 20,
    };

    struct Event
    {
        QEvent* event = nullptr;
        int type = Enter;
        // The fixture under a mouse press; null otherwise.
        Fixture* fixture = nullptr;
        QPainter* painter = nullptr;
    };

    using StateFn = void (FixtureLayerSM::*)(Event&);

    FixtureLayerSM(QObject* parent, IFixtureLayer& layer);

    void event(Event& e);

    StateFn state() const { return m_state; }
    // The current state's name without its "State" suffix, e.g. "marqueeing".
    QString stateName() const;

    void inactiveState(Event& e);
    void activeState(Event& e);
    void dragNDropState(Event& e);
    void draggingState(Event& e);
    void marqueeingState(Event& e);
    void showDmxAddressesState(Event& e);
    void cloneFixturesWaitState(Event& e);
    void cloneFixturesCloneState(Event& e);
    void waitHotKeyCloningState(Event& e);
    void hotKeyCloningState(Event& e);
    void waitStopHotKeyCloningState(Event& e);
    void editDmxAddressesState(Event& e);

signals:
    void repaint();
    void paintActive(QPainter& painter);
    void paintInactive(QPainter& painter);
    void paintDmxAddresses(QPainter& painter);
    void paintDragNDrop(QPainter& painter);
    void paintActiveOverlay(QPainter& painter);
    void startDrag(QMouseEvent* e, Fixture* f);
    void drag(QMouseEvent* e);
    void stopDrag(QMouseEvent* e);
    void startMarquee(QMouseEvent* e);
    void marquee(QMouseEvent* e);
    void stopMarquee(QMouseEvent* e);
    void startCloneFixtures();
    void stopCloneFixtures();
    void startClone(QMouseEvent* e, Fixture* f);
    void clone(QMouseEvent* e);
    void stopClone(QMouseEvent* e);
    void gotFocus(QFocusEvent* e);
    void activateLayer();
    void deactivateLayer();
    void lostFocus(QFocusEvent* e);
    void dragEnterEvent(QDragEnterEvent* e);
    void dragMoveEvent(QDragMoveEvent* e);
    void dragLeaveEvent(QDragLeaveEvent* e);
    void dropEvent(QDropEvent* e);
    void editDmxAddress(Fixture* f);
    void editNextDmxAddress();
    void editPreviousDmxAddress();
    void editNoDmxAddress();

private:
    void transitionTo(StateFn next, const Event& e);
    void emitPaintWithAddresses(QPainter& painter);

    IFixtureLayer& m_layer;
    StateFn m_state;
};
