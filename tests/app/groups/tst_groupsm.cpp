/*
 * Runs the machine against a hand-written model of its tables. For each state a fresh machine is
 * driven there with real events, one more event is posted, and the names of the emitted signals
 * and the final state are compared with the model. The model tries the state's own cases first and
 * hands what is left to its parent, which puts the exit signal of the old state in front. A
 * second, explicit list covers modifiers, buttons, keys and resize handles, which the model leaves
 * out.
 */
#include "support/testmain.h"

#include "groups/groupsm.h"
#include "groups/igroup.h"

#include <QImage>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>

// The group's editing state machine: every (state, event) pair against the
// state tables, with the signals in order and the state it ends in.
namespace {

// Stands in for the group that the machine asks about the mouse position. Two fields steer the
// answers, so a test can put the mouse over a handle or the numbering spot without any geometry.
class FakeGroup : public IGroup
{
public:
    bool ptClicked(QMouseEvent*) override { return false; }
    Point* overPoint(QMouseEvent*) override { return nullptr; }
    int overResizeWidget(const QPointF&) const override { return handle; }
    bool overAutoNumberNodeWidget(const QPointF&) const override { return autoNumber; }
    bool containsPoint(double, double) override { return false; }
    // 0 means over no handle; other values name one.
    int handle = 0;
    bool autoNumber = false;
};

// Collects signal names in the order they are emitted. A slot without parameters can be connected
// to signals with any arguments, so one slot serves them all, but the arguments themselves are not
// recorded.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QStringList names;
public slots:
    // sender() and senderSignalIndex() are valid just while a slot runs from a direct connection,
    // so the name has to be taken here and not later.
    void record() { names << QString::fromLatin1(sender()->metaObject()->method(senderSignalIndex()).name()); }
};

using S = GroupSM;

// What activeState, the parent of every editing state, does with an event
// that a state passes on; exitOf is the exit action of the state left.
QString exitOf(S::State s)
{
    // Four states announce that they are left. The others return an empty text, so going from
    // point editing to a drag gives "startDrag" without "stopEditPoints"; that signal belongs to
    // event 11.
    switch (s) {
    case S::GroupMayResizeState: return "mayNotResize";
    case S::GroupResizeState: return "stopResize";
    case S::GroupDragState: return "stopDrag";
    case S::NodeOrderAutoNumberState: return "stopAutoNumberNodeOrder";
    default: return QString();
    }
}

// The result is compared as text with the recorded names joined by commas, so an empty side must
// not leave a stray comma.
QString join(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + "," + b;
}

// Signal names in emission order, separated by commas, and the state afterwards. An empty list
// means that no signal may be emitted.
struct Outcome
{
    QString signalList;
    S::State next;
};

// Events that change the state put the exit signal first: 10 in GroupMayResizeState gives
// "mayNotResize,startEditPoints". The paint events 18 and 19 and the query 24 stay in the state,
// so they must not trigger its exit. Numbers not listed are ignored.
Outcome parent(S::State s, int event)
{
    const QString ex = exitOf(s);
    switch (event) {
    case 7: return {join(ex, "startDrag"), S::GroupDragState};
    case 10: return {join(ex, "startEditPoints"), S::EditPointsState};
    case 12: return {join(ex, "startPenMode"), S::PenModeState};
    case 14: return {join(ex, "startChangeNodeOrder"), S::NodeOrderEditState};
    case 16: return {join(ex, "startExcludeNodes"), S::ExcludeNodesState};
    case 18: return {"paintActive", s};
    case 19: return {"paintOutline", s};
    case 23: return {ex, S::InactiveState};
    case 24: return {"queryResponse", s};
    default: return {QString(), s};
    }
}

// The state tables, for the default input: no modifiers, no buttons, the
// mouse over no handle and not over the numbering spot.
Outcome expected(S::State s, int e)
{
    // InactiveState has no active parent, so it answers alone and ignores 7, 10, 12, 14 and 16. It
    // reaches node exclusion and node ordering through 21 and 22 instead.
    switch (s) {
    case S::InactiveState:
        switch (e) {
        case 18: return {"paintInactive", s};
        case 19: return {"paintOutline", s};
        case 20: return {QString(), S::ActiveState};
        case 21: return {"startExcludeNodes", S::ExcludeNodesState};
        case 22: return {"startChangeNodeOrder", S::NodeOrderEditState};
        case 24: return {"queryResponse", s};
        default: return {QString(), s};
        }
    case S::ActiveState: return parent(s, e);
    // Here 7 starts a resize, where the parent would start a drag; this is why the state's own
    // cases have to come first. A mouse move over no handle leads back to ActiveState.
    case S::GroupMayResizeState:
        if (e == 3)
            return {"mayNotResize", S::ActiveState};
        if (e == 7)
            return {"mayNotResize,startResize", S::GroupResizeState};
        return parent(s, e);
    // 7, 14 and 16 are swallowed, so they can't break off a running resize, but 10 and 12 still
    // reach the parent: 10 gives "stopResize,startEditPoints". Finishing with 9 returns to
    // GroupMayResizeState, not to ActiveState.
    case S::GroupResizeState:
        if (e == 7 || e == 14 || e == 16)
            return {QString(), s};
        if (e == 8)
            return {"resize", s};
        if (e == 9)
            return {"stopResize,mayResize", S::GroupMayResizeState};
        return parent(s, e);
    // Unlike a resize, a drag doesn't swallow 7. The parent handles it and the state is left and
    // entered again, giving "stopDrag,startDrag".
    case S::GroupDragState:
        if (e == 8)
            return {"drag", s};
        if (e == 9)
            return {"stopDrag", S::ActiveState};
        if (e == 14 || e == 16)
            return {QString(), s};
        return parent(s, e);
    // Event 10 isn't listed, so the parent answers it with "startEditPoints" again and the state
    // stays the same.
    case S::EditPointsState:
        switch (e) {
        case 2: return {"editPointsMouseDown", s};
        case 3: return {"editPointsMouseMove", s};
        case 4: return {"editPointsMouseUp", s};
        case 11: return {"stopEditPoints", S::ActiveState};
        case 18: return {"paintEditMode", s};
        default: return parent(s, e);
        }
    case S::PenModeState:
        switch (e) {
        case 2: return {"addPoint", s};
        // Swallowing 3 matters although the parent model ignores it: with the mouse over a handle,
        // a move in ActiveState leads to GroupMayResizeState, and that must not interrupt drawing.
        case 3:
        case 4: return {QString(), s};
        case 13: return {"stopPenMode", S::ActiveState};
        case 18: return {"paintEditMode", s};
        default: return parent(s, e);
        }
    // Leaving through 15 emits three signals in a fixed order. Leaving through a parent event such
    // as 7 emits none of them, just "startDrag".
    case S::NodeOrderEditState:
        switch (e) {
        case 2: return {"clickNode", s};
        case 3: return {"changeOrderDrag", s};
        case 4: return {"setChangeOrderDrag", s};
        case 5:
        case 6:
        case 14: return {QString(), s};
        case 15: return {"stopChangeNodeOrder,goInCtrlMode,setChangeOrderDrag", S::ActiveState};
        case 18: return {"paintChangeNodeOrder", s};
        default: return parent(s, e);
        }
    // Nodes are excluded on the release, event 4; the press, event 2, goes to the parent and does
    // nothing. 21 is swallowed, while 16 starts the mode again through the parent.
    case S::ExcludeNodesState:
        switch (e) {
        case 3:
        case 21: return {QString(), s};
        case 4: return {"excludeNode", s};
        case 17: return {"stopExcludeNodes", S::ActiveState};
        case 18: return {"paintExcludeNodes", s};
        default: return parent(s, e);
        }
    // The state lasts while the mouse is over the numbering spot, so a move with the default input
    // ends it.
    case S::NodeOrderAutoNumberState:
        if (e == 3)
            return {"stopAutoNumberNodeOrder", S::ActiveState};
        return parent(s, e);
    }
    return {QString(), s};
}

// The names are indexed by the numeric value of the state, so they have to keep the order of the
// enum. They form row names such as "drag/7".
const char* stateName(S::State s)
{
    static const char* names[] = {"inactive",    "active",  "mayResize",      "resize",  "drag",
                                  "editPoints",  "pen",     "nodeOrderEdit",  "exclude", "autoNumber"};
    return names[s];
}

} // namespace

// Needed to store the state in a test data column. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(GroupSM::State)

class TestGroupSM : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void specialInput_data();
    void specialInput();
    void newMachineIsSelected();
    void enterKeyEndsNodeOrderEditingThroughTheGroup();

private:
    // One machine with all it needs. The member order counts: the group exists before the machine
    // that gets a reference to it, and the image before the painter on it, which is then also
    // destroyed first.
    struct Rig
    {
        FakeGroup group;
        GroupSM sm{nullptr, group};
        Recorder recorder;
        QImage image{4, 4, QImage::Format_ARGB32};
        QPainter painter{&image};
        Rig()
        {
            // Starting at methodOffset() skips the signals inherited from QObject. Connecting the
            // rest by reflection means that a signal added to GroupSM is recorded too, and an
            // unexpected one makes a row fail.
            const QMetaObject* mo = sm.metaObject();
            const QMetaMethod slot = recorder.metaObject()->method(recorder.metaObject()->indexOfSlot("record()"));
            for (int i = mo->methodOffset(); i < mo->methodCount(); ++i) {
                if (mo->method(i).methodType() == QMetaMethod::Signal)
                    QObject::connect(&sm, mo->method(i), &recorder, slot);
            }
        }
        void post(int type, QInputEvent* me = nullptr, QPointF pt = QPointF())
        {
            GroupSM::Event e;
            e.type = type;
            e.me = me;
            e.pt = pt;
            // Only the two paint events carry a painter.
            if (type == 18 || type == 19)
                e.painter = &painter;
            sm.event(e);
        }
        // Expects a fresh machine, which starts in ActiveState. A resize takes two steps: a move
        // over handle 1 to GroupMayResizeState, then event 7.
        void driveTo(S::State s)
        {
            QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            switch (s) {
            case S::InactiveState: post(23); break;
            case S::ActiveState: break;
            case S::GroupMayResizeState: group.handle = 1; post(3, &move); break;
            case S::GroupResizeState: group.handle = 1; post(3, &move); post(7); break;
            case S::GroupDragState: post(7); break;
            case S::EditPointsState: post(10); break;
            case S::PenModeState: post(12); break;
            case S::NodeOrderEditState: post(14); break;
            case S::ExcludeNodesState: post(16); break;
            case S::NodeOrderAutoNumberState: group.autoNumber = true; post(3, &move); break;
            }
            // The inputs go back to their defaults and the names gathered on the way are dropped,
            // so a row sees just the effect of its own event.
            group.handle = 0;
            group.autoNumber = false;
            recorder.names.clear();
        }
    };
};

void TestGroupSM::table_data()
{
    QTest::addColumn<GroupSM::State>("state");
    QTest::addColumn<int>("event");
    QTest::addColumn<QString>("signalList");
    QTest::addColumn<GroupSM::State>("next");
    // 10 states times the 23 events from 2 to 24 give 230 rows.
    for (int s = S::InactiveState; s <= S::NodeOrderAutoNumberState; ++s) {
        for (int e = 2; e <= 24; ++e) {
            const Outcome o = expected(S::State(s), e);
            QTest::addRow("%s/%d", stateName(S::State(s)), e) << S::State(s) << e << o.signalList << o.next;
        }
    }
}

void TestGroupSM::table()
{
    QFETCH(GroupSM::State, state);
    QFETCH(int, event);
    QFETCH(QString, signalList);
    QFETCH(GroupSM::State, next);
    Rig rig;
    rig.driveTo(state);
    // Checked first, so that a failure to reach the state isn't taken for a wrong reaction to the
    // event.
    QCOMPARE(rig.sm.currentState(), state);
    QMouseEvent mouse(event == 2 ? QEvent::MouseButtonPress : event == 4 ? QEvent::MouseButtonRelease : QEvent::MouseMove,
                      QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Key A has no meaning in any of the states, so 5 and 6 show what happens with an ordinary
    // key.
    QKeyEvent key(event == 5 ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QInputEvent* me = (event >= 2 && event <= 4) ? static_cast<QInputEvent*>(&mouse)
                                                 : (event == 5 || event == 6) ? &key : nullptr;
    rig.post(event, me, QPointF(5, 5));
    QCOMPARE(rig.recorder.names.join(','), signalList);
    QCOMPARE(rig.sm.currentState(), next);
}

// Rows for input that the model leaves out. With a handle under the mouse, for instance, a move in
// GroupDragState gives "stopDrag,mayResize", where the table expects nothing.
void TestGroupSM::specialInput_data()
{
    QTest::addColumn<GroupSM::State>("state");
    QTest::addColumn<int>("event");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("handle");
    QTest::addColumn<QString>("signalList");
    QTest::addColumn<GroupSM::State>("next");
    QTest::newRow("active move over handle") << S::ActiveState << 3 << 0 << 0 << 0 << 2 << "mayResize"
                                             << S::GroupMayResizeState;
    QTest::newRow("drag move over handle") << S::GroupDragState << 3 << 0 << 0 << 0 << 4 << "stopDrag,mayResize"
                                           << S::GroupMayResizeState;
    QTest::newRow("resize move over handle") << S::GroupResizeState << 3 << 0 << 0 << 0 << 4
                                             << "stopResize,mayResize" << S::GroupMayResizeState;
    QTest::newRow("mayResize stays over handle") << S::GroupMayResizeState << 3 << 0 << 0 << 0 << 5 << ""
                                                 << S::GroupMayResizeState;
    QTest::newRow("second drag start re-enters drag") << S::GroupDragState << 7 << 0 << 0 << 0 << 0
                                                      << "stopDrag,startDrag" << S::GroupDragState;
    QTest::newRow("edit points shift press") << S::EditPointsState << 2 << int(Qt::ShiftModifier) << 1 << 0 << 0
                                             << "editPointsShiftMouseDown" << S::EditPointsState;
    QTest::newRow("edit points control press") << S::EditPointsState << 2 << int(Qt::ControlModifier) << 1 << 0 << 0
                                               << "editPointsCtrlMouseDown" << S::EditPointsState;
    // The control mode has to be announced before the click, so that a receiver knows the mode
    // when the node arrives.
    QTest::newRow("node order control press") << S::NodeOrderEditState << 2 << int(Qt::ControlModifier) << 1 << 0
                                              << 0 << "goInCtrlMode,clickNode" << S::NodeOrderEditState;
    QTest::newRow("node order left drag") << S::NodeOrderEditState << 3 << 0 << int(Qt::LeftButton) << 0 << 0
                                          << "setChangeOrderDrag,changeOrderDrag" << S::NodeOrderEditState;
    QTest::newRow("node order left drag with control")
        << S::NodeOrderEditState << 3 << int(Qt::ControlModifier) << int(Qt::LeftButton) << 0 << 0
        << "setChangeOrderDrag,goInCtrlMode,changeOrderDrag" << S::NodeOrderEditState;
    QTest::newRow("node order control key, no button") << S::NodeOrderEditState << 5 << 0 << 0 << int(Qt::Key_Control)
                                                       << 0 << "" << S::NodeOrderEditState;
    // The key alone emits the signal and leaves the state as it is; ending the mode takes event
    // 15, which nobody posts in this rig.
    QTest::newRow("node order return") << S::NodeOrderEditState << 5 << 0 << 0 << int(Qt::Key_Return) << 0
                                       << "goToRegularMode" << S::NodeOrderEditState;
    QTest::newRow("node order enter") << S::NodeOrderEditState << 5 << 0 << 0 << int(Qt::Key_Enter) << 0
                                      << "goToRegularMode" << S::NodeOrderEditState;
    QTest::newRow("node order control released") << S::NodeOrderEditState << 6 << 0 << 0 << int(Qt::Key_Control)
                                                 << 0 << "goInCtrlMode" << S::NodeOrderEditState;
}

void TestGroupSM::specialInput()
{
    QFETCH(GroupSM::State, state);
    QFETCH(int, event);
    QFETCH(int, modifiers);
    QFETCH(int, buttons);
    QFETCH(int, key);
    QFETCH(int, handle);
    QFETCH(QString, signalList);
    QFETCH(GroupSM::State, next);
    Rig rig;
    rig.driveTo(state);
    // Set after driveTo(), which resets the handle to 0.
    rig.group.handle = handle;
    QMouseEvent mouse(event == 2 ? QEvent::MouseButtonPress : QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5),
                      Qt::MouseButton(buttons), Qt::MouseButtons(buttons), Qt::KeyboardModifiers(modifiers));
    QKeyEvent keyEvent(event == 5 ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QInputEvent* me = (event == 5 || event == 6) ? static_cast<QInputEvent*>(&keyEvent) : &mouse;
    rig.post(event, me, QPointF(5, 5));
    QCOMPARE(rig.recorder.names.join(','), signalList);
    QCOMPARE(rig.sm.currentState(), next);
}

void TestGroupSM::newMachineIsSelected()
{
    Rig rig;
    QCOMPARE(rig.sm.currentState(), S::ActiveState);
    // takeFirst() removes the emission it returns, so the second call reads the answer given after
    // event 23.
    QSignalSpy spy(&rig.sm, &GroupSM::queryResponse);
    rig.post(24);
    QCOMPARE(spy.takeFirst().at(0).toBool(), true);
    rig.post(23);
    rig.post(24);
    QCOMPARE(spy.takeFirst().at(0).toBool(), false);
}

void TestGroupSM::enterKeyEndsNodeOrderEditingThroughTheGroup()
{
    // The group's slot posts event 15 from inside the key handler; the
    // machine is back in activeState when the handler returns.
    Rig rig;
    rig.driveTo(S::NodeOrderEditState);
    // Qt calls slots in the order they were connected. The recorder was connected in the
    // constructor, so it notes goToRegularMode before this lambda posts 15 and the further signals
    // follow.
    QObject::connect(&rig.sm, &GroupSM::goToRegularMode, &rig.sm, [&rig] { rig.post(15); });
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
    rig.post(5, &enter);
    QCOMPARE(rig.sm.currentState(), S::ActiveState);
    QCOMPARE(rig.recorder.names.join(','),
             QStringLiteral("goToRegularMode,stopChangeNodeOrder,goInCtrlMode,setChangeOrderDrag"));
}

LP_TEST_MAIN(TestGroupSM)
#include "tst_groupsm.moc"
