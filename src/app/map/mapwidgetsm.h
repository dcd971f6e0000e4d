#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

class QContextMenuEvent;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

// The map's input state machine. It keeps zooming and dragging the whole map
// (from the tool bar or with hot keys held) for itself and passes every other
// event on through its signals, which the map widget's on_sm_ slots receive.
class MapWidgetSM : public QObject
{
    Q_OBJECT
public:
    enum EventType {
        Entry = 0,
        Exit = 1,
        Paint = 2,
        ContextMenu = 3,
        DragEnter = 4,
        DragMove = 5,
        DragLeave = 6,
        Drop = 7,
        KeyPress = 8,
        KeyPressRepeat = 9,
        KeyRelease = 10,
        KeyReleaseRepeat = 11,
        MousePress = 12,
        MouseMove = 13,
        MouseRelease = 14,
        MouseDoubleClick = 15,
        FocusIn = 16,
        FocusOut = 17,
        PointerTool = 18,
        ZoomInTool = 19,
        ZoomOutTool = 20,
        DragLayerTool = 21,
        ToolOff = 22
    };

    struct Event
    {
        QEvent* payload = nullptr;
        int type = 0;
    };

    // Asks for a zoom that keeps no point under the mouse.
    static QPoint noPoint() { return QPoint(-99999, -99999); }

    explicit MapWidgetSM(QObject* parent);
    ~MapWidgetSM() override;

    void event(Event& e);

    // Tests: the current state's name, e.g. "hotkeyDragLayerState".
    QString currentStateName() const;

signals:
    void startZoomIn();
    void zoomIn(QPoint pt);
    void startZoomOut();
    void zoomOut(QPoint pt);
    void stopZoom();
    void mayDragLayer();
    void mayNotDragLayer();
    void startDragLayer(QPoint pt);
    void dragLayer(QMouseEvent* e);
    void stopDragLayer(QPoint pt);

    void paintEvent(QPaintEvent* event);
    void contextMenuEvent(QContextMenuEvent* event);
    void dragEnterEvent(QDragEnterEvent* event);
    void dragMoveEvent(QDragMoveEvent* event);
    void dragLeaveEvent(QDragLeaveEvent* event);
    void dropEvent(QDropEvent* event);
    void keyPressEvent(QKeyEvent* e);
    void keyReleaseEvent(QKeyEvent* e);
    void mousePressEvent(QMouseEvent* e);
    void mouseMoveEvent(QMouseEvent* e);
    void mouseReleaseEvent(QMouseEvent* e);
    void mouseDoubleClickEvent(QMouseEvent* e);
    void focusInEvent(QFocusEvent* e);
    void focusOutEvent(QFocusEvent* e);

private:
    using StateFunction = void (MapWidgetSM::*)(Event&);
    // The states that last while the button is held: the release returns to
    // the resting state, everything else goes to outer (skipping a level
    // where the table says so).
    void buttonHeldState(Event& e, StateFunction restingState, StateFunction outer);
    void zoomingState(Event& e, void (MapWidgetSM::*zoomSignal)(QPoint), StateFunction outer);
    // A tool chosen on the tool bar: entering makes it the home state, a press starts its action.
    void toolbarToolState(Event& e, StateFunction self, StateFunction pressed, StateFunction outer);
    // Zoom-in and zoom-out: the cursor while the tool is on; moves and double-clicks stay here.
    void zoomToolState(Event& e, void (MapWidgetSM::*startSignal)());
    // A drag entering while a hot key is held or awaited: back to idle, and
    // the drag goes on to the layer from there.
    void dragEntersFromHotKeyState(Event& e);

    void idleState(Event& e);
    void waitControlState(Event& e);
    void waitAltState(Event& e);
    void waitControlAltState(Event& e);
    void zoomInState(Event& e);
    void toolbarZoomInState(Event& e);
    void hotkeyZoomInState(Event& e);
    void zoomingInState(Event& e);
    void toolbarZoomingInState(Event& e);
    void hotkeyZoomingInState(Event& e);
    void zoomOutState(Event& e);
    void toolbarZoomOutState(Event& e);
    void hotkeyZoomOutState(Event& e);
    void zoomingOutState(Event& e);
    void toolbarZoomingOutState(Event& e);
    void hotkeyZoomingOutState(Event& e);
    void dragLayerState(Event& e);
    void toolbarDragLayerState(Event& e);
    void hotkeyDragLayerState(Event& e);
    void draggingLayerState(Event& e);
    void toolbarDraggingLayerState(Event& e);
    void hotkeyDraggingLayerState(Event& e);

    class SMImpl;
    std::unique_ptr<SMImpl> m_impl;
    // Where the pan last saw the mouse: a pan left by a key or a tool event
    // (which carry no mouse position) stops there.
    QPoint m_lastPanPos;
};
