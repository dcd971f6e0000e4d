/*
 * Runs MapWidgetSM without a map: short scripts of keys, mouse actions, tool choices and drags are
 * turned into events, and the signals that come out are compared with an expected list. The Driver
 * connects to the signals first and then feeds the steps in one at a time, writing a line of text
 * for each signal, so that order and repetition count as well as presence. Each script starts with
 * a new machine and ends with a check of the state name, which catches a wrong state that has not
 * yet shown itself in a signal.
 */
#include "map/mapwidgetsm.h"

#include "support/testmain.h"

#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <memory>

// Drives the machine with a compact script and records every signal:
//   P:key / R:key / A:key   key press, release, auto-repeated press
//   +x,y  ~x,y  -x,y        mouse press, move, release
//   T:n                     tool event n (18..22)
//   D                       drag enter
class Driver : public QObject
{
    Q_OBJECT
public:
    // Connects before any step is sent, so nothing is lost. Machine and driver live in the same
    // thread, so each lambda runs during the emit and the log keeps the order of emission.
    explicit Driver(MapWidgetSM& sm) : m_sm(sm)
    {
        // noPoint() marks a zoom without a mouse position and is written with empty brackets, so
        // zoomIn() and zoomIn(5,6) stay distinct in the expected lists.
        auto point = [](const char* name, QPoint p) {
            return p == MapWidgetSM::noPoint() ? QString("%1()").arg(name)
                                               : QString("%1(%2,%3)").arg(name).arg(p.x()).arg(p.y());
        };
        connect(&sm, &MapWidgetSM::startZoomIn, this, [this] { log << "startZoomIn"; });
        connect(&sm, &MapWidgetSM::startZoomOut, this, [this] { log << "startZoomOut"; });
        connect(&sm, &MapWidgetSM::stopZoom, this, [this] { log << "stopZoom"; });
        connect(&sm, &MapWidgetSM::zoomIn, this, [this, point](QPoint p) { log << point("zoomIn", p); });
        connect(&sm, &MapWidgetSM::zoomOut, this, [this, point](QPoint p) { log << point("zoomOut", p); });
        connect(&sm, &MapWidgetSM::mayDragLayer, this, [this] { log << "mayDragLayer"; });
        connect(&sm, &MapWidgetSM::mayNotDragLayer, this, [this] { log << "mayNotDragLayer"; });
        connect(&sm, &MapWidgetSM::startDragLayer, this,
                [this, point](QPoint p) { log << point("startDragLayer", p); });
        connect(&sm, &MapWidgetSM::dragLayer, this, [this](QMouseEvent* e) {
            log << QString("dragLayer(%1,%2)").arg(e->position().x()).arg(e->position().y());
        });
        connect(&sm, &MapWidgetSM::stopDragLayer, this,
                [this, point](QPoint p) { log << point("stopDragLayer", p); });
        connect(&sm, &MapWidgetSM::keyPressEvent, this, [this](QKeyEvent* e) { log << keyLog("keyPress", e); });
        connect(&sm, &MapWidgetSM::keyReleaseEvent, this, [this](QKeyEvent* e) { log << keyLog("keyRelease", e); });
        connect(&sm, &MapWidgetSM::mousePressEvent, this, [this](QMouseEvent*) { log << "mousePress"; });
        connect(&sm, &MapWidgetSM::mouseMoveEvent, this, [this](QMouseEvent*) { log << "mouseMove"; });
        connect(&sm, &MapWidgetSM::mouseReleaseEvent, this, [this](QMouseEvent*) { log << "mouseRelease"; });
        connect(&sm, &MapWidgetSM::dragEnterEvent, this, [this](QDragEnterEvent*) { log << "dragEnter"; });
    }

    void run(const QStringList& script)
    {
        for (const QString& step : script)
            send(step);
    }

    QStringList log;

private:
    static QString keyLog(const char* what, QKeyEvent* e)
    {
        return QString("%1(%2)").arg(what, QKeySequence(e->key()).toString());
    }

    // Names outside this list go through QKeySequence, so the A in R:A becomes Qt::Key_A.
    static int keyCode(const QString& name)
    {
        if (name == "Space")
            return Qt::Key_Space;
        if (name == "Control")
            return Qt::Key_Control;
        if (name == "Alt")
            return Qt::Key_Alt;
        if (name == "Minus")
            return Qt::Key_Minus;
        if (name == "Equal")
            return Qt::Key_Equal;
        if (name == "Unknown")
            return Qt::Key_unknown;
        return QKeySequence::fromString(name)[0].key();
    }

    // Builds one event from a step and hands it to the machine. The payload belongs to this call
    // and is deleted when it returns, so the machine and its listeners may use the pointer only
    // while event() runs.
    void send(const QString& step)
    {
        MapWidgetSM::Event e;
        std::unique_ptr<QEvent> payload;
        const QChar kind = step.at(0);
        if (kind == 'P' || kind == 'R' || kind == 'A') {
            // Key steps have a colon after the letter, so the name starts at index 2; mouse steps
            // have none, and their numbers start at index 1.
            const int key = keyCode(step.mid(2));
            const bool repeat = kind == 'A';
            // The repeat shows up twice: in the flag of the QKeyEvent and in an event type of its
            // own, by which the machine can tell it from a first press.
            payload.reset(new QKeyEvent(kind == 'R' ? QEvent::KeyRelease : QEvent::KeyPress, key, Qt::NoModifier,
                                        QString(), repeat));
            e.type = kind == 'R' ? MapWidgetSM::KeyRelease
                : repeat         ? MapWidgetSM::KeyPressRepeat
                                 : MapWidgetSM::KeyPress;
        } else if (kind == '+' || kind == '~' || kind == '-') {
            const QStringList xy = step.mid(1).split(',');
            const QPointF p(xy.at(0).toInt(), xy.at(1).toInt());
            const QEvent::Type type = kind == '+' ? QEvent::MouseButtonPress
                : kind == '~'                     ? QEvent::MouseMove
                                                  : QEvent::MouseButtonRelease;
            // Follows Qt's rules for mouse events: a move names no button as its cause, and a
            // release no longer lists the button as held. Moves report the left button as held
            // even in a script without a press.
            payload.reset(new QMouseEvent(type, p, p, kind == '~' ? Qt::NoButton : Qt::LeftButton,
                                          kind == '-' ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier));
            e.type = kind == '+' ? MapWidgetSM::MousePress
                : kind == '~'    ? MapWidgetSM::MouseMove
                                 : MapWidgetSM::MouseRelease;
        } else if (kind == 'T') {
            // Tool events carry no payload, so e.payload is null for them.
            e.type = step.mid(2).toInt();
        } else if (kind == 'D') {
            // The drag event keeps a pointer to the mime data and does not copy it, which is why
            // the data is a member and outlives the event.
            m_mime.setText("x");
            payload.reset(new QDragEnterEvent(QPoint(1, 1), Qt::CopyAction, &m_mime, Qt::LeftButton, Qt::NoModifier));
            e.type = MapWidgetSM::DragEnter;
        }
        e.payload = payload.get();
        m_sm.event(e);
    }

    // Only a reference, so the machine must outlive the driver.
    MapWidgetSM& m_sm;
    QMimeData m_mime;
};

class TestMapWidgetSM : public QObject
{
    Q_OBJECT
private slots:
    void scripts_data();
    void scripts();
};

// The tool numbers in the rows are 18 for the pointer, 19 for zooming in, 20 for zooming out, 21
// for the hand and 22 for switching the tool off.
void TestMapWidgetSM::scripts_data()
{
    QTest::addColumn<QStringList>("script");
    // The trailing underscore is needed because signals is a macro in Qt.
    QTest::addColumn<QStringList>("signals_");
    QTest::addColumn<QString>("finalState");

    QTest::newRow("space pans the map")
        << QStringList{"P:Space", "+10,10", "~15,12", "-15,12", "R:Space"}
        << QStringList{"mayDragLayer", "startDragLayer(10,10)", "dragLayer(15,12)", "stopDragLayer(15,12)",
                       "mayNotDragLayer"}
        << "idleState";
    // The state stays the one reached by the first press, and the repeats neither emit
    // mayDragLayer again nor reach the layer.
    QTest::newRow("auto-repeated space is dropped")
        << QStringList{"P:Space", "A:Space", "A:Space"} << QStringList{"mayDragLayer"} << "hotkeyDragLayerState";
    QTest::newRow("control release in idle reaches the layer")
        << QStringList{"R:Control"} << QStringList{"keyRelease(Control)"} << "idleState";
    // Three zooms come out of this script: one without a position when Equal goes down, one at 5,6
    // for the mouse press and one without a position for the release.
    QTest::newRow("control then equal zooms in at once, a click twice")
        << QStringList{"P:Control", "P:Equal", "+5,6", "-5,6"}
        << QStringList{"keyPress(Control)", "startZoomIn", "zoomIn()", "zoomIn(5,6)", "zoomIn()"}
        << "hotkeyZoomInState";
    // Control is still held, so the machine waits for the next key of a combination and does not
    // go back to idle.
    QTest::newRow("releasing equal returns to the control wait")
        << QStringList{"P:Control", "P:Equal", "R:Equal"}
        << QStringList{"keyPress(Control)", "startZoomIn", "zoomIn()", "stopZoom"} << "waitControlState";
    QTest::newRow("control then minus zooms out, control release pans")
        << QStringList{"P:Control", "P:Minus", "R:Control"}
        << QStringList{"keyPress(Control)", "startZoomOut", "zoomOut()", "stopZoom", "mayDragLayer"}
        << "hotkeyDragLayerState";
    // The press of Alt leaves no trace in the log, whereas the press of Control from idle is
    // passed on to the layer.
    QTest::newRow("control and alt then the unidentified key zoom out")
        << QStringList{"P:Control", "P:Alt", "P:Unknown"}
        << QStringList{"keyPress(Control)", "startZoomOut", "zoomOut()"} << "hotkeyZoomOutState";
    // Unlike zooming by keys, choosing the tool changes the cursor but does not zoom yet, and the
    // release of the click adds nothing.
    QTest::newRow("toolbar zoom-in click zooms once")
        << QStringList{"T:19", "+3,4", "-3,4"} << QStringList{"startZoomIn", "zoomIn(3,4)"} << "toolbarZoomInState";
    // stopZoom has to come before the next start signal: MapWidget pushes a cursor on each start
    // and pops one on each stop, so a skipped or late stop would leave the wrong cursor on its
    // stack.
    QTest::newRow("choosing another tool leaves the old one first")
        << QStringList{"T:19", "T:20"} << QStringList{"startZoomIn", "stopZoom", "startZoomOut"}
        << "toolbarZoomOutState";
    // The tool is left and entered again around the pan, so startZoomOut appears twice and the
    // machine remembers which tool to return to.
    QTest::newRow("space under the zoom-out tool returns to it")
        << QStringList{"T:20", "P:Space", "R:Space"}
        << QStringList{"startZoomOut", "stopZoom", "mayDragLayer", "mayNotDragLayer", "startZoomOut"}
        << "toolbarZoomOutState";
    QTest::newRow("tool off returns to idle") << QStringList{"T:21", "T:22"}
                                              << QStringList{"mayDragLayer", "mayNotDragLayer"} << "idleState";
    QTest::newRow("press with the pointer reaches the layer")
        << QStringList{"T:18", "+1,1"} << QStringList{"mousePress"} << "idleState";
    QTest::newRow("press with the hand tool pans instead")
        << QStringList{"T:21", "+1,1", "~4,4", "-4,4"}
        << QStringList{"mayDragLayer", "startDragLayer(1,1)", "dragLayer(4,4)", "stopDragLayer(4,4)"}
        << "toolbarDragLayerState";
    // No press came first, so the move is not a drag and is swallowed along with the key release.
    QTest::newRow("moves and key releases do not reach the layer while panning")
        << QStringList{"T:21", "~4,4", "R:A"} << QStringList{"mayDragLayer"} << "toolbarDragLayerState";
    // A hot key's release can go to another widget (a page switched by
    // Control and a number moves the keys): the drag still reaches the layer.
    QTest::newRow("drag enter awaiting control returns to idle and reaches the layer")
        << QStringList{"P:Control", "D"} << QStringList{"keyPress(Control)", "dragEnter"} << "idleState";
    QTest::newRow("drag enter awaiting alt") << QStringList{"P:Alt", "D"} << QStringList{"dragEnter"} << "idleState";
    QTest::newRow("drag enter awaiting control and alt")
        << QStringList{"P:Control", "P:Alt", "D"} << QStringList{"keyPress(Control)", "dragEnter"} << "idleState";
    // stopZoom comes before dragEnter, so the zoom cursor is gone by the time the layer hears of
    // the drag.
    QTest::newRow("drag enter while zooming in by keys")
        << QStringList{"P:Control", "P:Equal", "D"}
        << QStringList{"keyPress(Control)", "startZoomIn", "zoomIn()", "stopZoom", "dragEnter"} << "idleState";
    QTest::newRow("drag enter while zooming out by keys")
        << QStringList{"P:Control", "P:Minus", "D"}
        << QStringList{"keyPress(Control)", "startZoomOut", "zoomOut()", "stopZoom", "dragEnter"} << "idleState";
    QTest::newRow("drag enter with space held")
        << QStringList{"P:Space", "D"} << QStringList{"mayDragLayer", "mayNotDragLayer", "dragEnter"} << "idleState";
    // A chosen tool is not a held key, so the drag is passed on without leaving the tool's state.
    QTest::newRow("drag enter under a tool reaches the layer")
        << QStringList{"T:19", "D"} << QStringList{"startZoomIn", "dragEnter"} << "toolbarZoomInState";
    // A pan ended by an event without a mouse position stops where the mouse was last seen.
    QTest::newRow("tool switched off during a pan")
        << QStringList{"T:21", "+2,2", "~7,9", "T:22"}
        << QStringList{"mayDragLayer", "startDragLayer(2,2)", "dragLayer(7,9)", "stopDragLayer(7,9)",
                       "mayNotDragLayer"}
        << "idleState";
    // The signals follow the way out of the nested states: first the pan ends at 7,9, then the
    // hand is put away, and the key press is passed on last.
    QTest::newRow("control pressed during a space pan")
        << QStringList{"P:Space", "+2,2", "~7,9", "P:Control"}
        << QStringList{"mayDragLayer", "startDragLayer(2,2)", "dragLayer(7,9)", "stopDragLayer(7,9)",
                       "mayNotDragLayer", "keyPress(Control)"}
        << "waitControlState";
    // There was no move in this script, so the last known position is that of the press, 2,2.
    QTest::newRow("pointer tool during a toolbar pan")
        << QStringList{"T:21", "+2,2", "T:18"}
        << QStringList{"mayDragLayer", "startDragLayer(2,2)", "stopDragLayer(2,2)", "mayNotDragLayer"} << "idleState";
}

// The machine is declared before the driver and so is destroyed after it. The log is compared
// first, so a wrong signal is reported before a wrong final state.
void TestMapWidgetSM::scripts()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, signals_);
    QFETCH(QString, finalState);

    MapWidgetSM sm(nullptr);
    Driver driver(sm);
    driver.run(script);
    QCOMPARE(driver.log, signals_);
    QCOMPARE(sm.currentStateName(), finalState);
}

LP_TEST_MAIN(TestMapWidgetSM)
#include "tst_mapwidgetsm.moc"
