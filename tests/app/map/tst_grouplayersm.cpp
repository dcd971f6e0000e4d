/*
 * Runs the group layer's state machine on its own, without a map or a real layer, and checks which
 * signals it emits and which state it ends in. A fake layer answers its questions about what lies
 * under the mouse, and a counting clipboard selection, registered with the selection manager,
 * records delete requests. Single decisions are rows of one table: the test walks the machine from
 * inactive to the starting state, sets the fake's answers, sends one event and compares the
 * outcome. Two further tests follow longer sequences, a point marquee and a drop.
 */
#include "support/fakepanandscale.h"
#include "support/signallog.h"
#include "support/testmain.h"

#include "groups/group.h"
#include "map/grouplayersm.h"
#include "map/igrouplayer.h"
#include "selection/iclipboardselection.h"
#include "selection/selectionmanager.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

// The hit tests the machine asks, answered as the test sets them.
struct FakeGroupLayer : IGroupLayer
{
    // Null stands for empty space. overGroup() returns this group, and overActiveGroup() also
    // looks at the group's own active flag, so a test makes the group selected by setting that
    // flag.
    Group* under = nullptr;
    // Answer of editOrExcludeState(). When it is true, a left press in the active state selects a
    // group without starting a drag.
    bool nodeTool = false;
    // Stays false in these tests, so a press in point editing counts as off any point and starts a
    // point marquee.
    bool onPoint = false;

    // Only the format name counts; the bytes behind it are not looked at.
    bool acceptDragNDropMimeType(const QMimeData& data) override { return data.hasFormat("data/x-group-type"); }
    Group* overGroup(QMouseEvent*) override { return under; }
    bool overActiveGroup(QMouseEvent*) override { return under && under->active(); }
    bool overActiveGroupResizeHandle(QMouseEvent*) override { return false; }
    Group* activeGroup() override { return under; }
    bool overPoint(QMouseEvent*) override { return onPoint; }
    bool editOrExcludeState() override { return nodeTool; }
};

// Counts the deletes the Backspace key asks for.
struct DeleteCounter : IClipboardSelection
{
    int deletes = 0;
    void handleCut() override {}
    void handleCopy() override {}
    void handlePaste() override {}
    void handleDelete() override { ++deletes; }
    void handleSelectAll() override {}
    // These three answers are fixed at true, so a delete that is not counted comes from the
    // machine's decision and not from an empty selection.
    bool hasItems() override { return true; }
    bool hasItemsSelected() override { return true; }
    bool hasActiveItems() override { return true; }
    bool pasteSupports(const QMimeData*) override { return false; }
};

// What a row puts under the mouse: no group, a group with its active flag off, or a group with the
// flag on.
enum Target { Nothing, Unselected, Selected };

} // namespace

// QTest needs a registered metatype for the Target column, and the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Target)

// The group layer's input machine: each (state, event) decides the signals
// the layer reacts to and the state that follows.
class TestGroupLayerSM : public QObject
{
    Q_OBJECT
private slots:
    void decisions_data();
    void decisions();
    void pointMarqueeReentersPointEditing();
    void dropOnlyOfGroupTypes();
};

void TestGroupLayerSM::decisions_data()
{
    // Each row streams its values in exactly this column order. The first seven describe the
    // situation and the event, the last three the expected outcome.
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("kind");
    QTest::addColumn<Target>("target");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("nodeTool");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("deletes");

    using K = GroupLayerSM;
    // Held as int because QTest checks the type of each streamed value against its column, and the
    // button and modifier columns are int.
    const int left = Qt::LeftButton;
    const int right = Qt::RightButton;
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;

    QTest::newRow("inactive: activate") << "inactive" << int(K::Activate) << Nothing << left << none << 0 << false
                                         << QStringList{"activateLayer"} << "active" << 0;
    QTest::newRow("inactive: press ignored") << "inactive" << int(K::MousePress) << Unselected << left << none << 0
                                              << false << QStringList{} << "inactive" << 0;
    // The signal names are compared in order: the group is activated first, so the drag starts
    // with it selected.
    QTest::newRow("left press on unselected group: select and drag")
        << "active" << int(K::MousePress) << Unselected << left << none << 0 << false
        << QStringList{"groupActivated", "startDrag"} << "dragging" << 0;
    // When a press in the active state selects but no drag may follow, checkButtonsToggled is
    // emitted in the place of startDrag.
    QTest::newRow("right press on unselected group: select only")
        << "active" << int(K::MousePress) << Unselected << right << none << 0 << false
        << QStringList{"groupActivated", "checkButtonsToggled"} << "active" << 0;
    QTest::newRow("left press on selected group: drag") << "active" << int(K::MousePress) << Selected << left << none
                                                         << 0 << false << QStringList{"startDrag"} << "dragging" << 0;
    // The target is the same selected group as in the row above. Alt makes the machine ask for the
    // next group first, and the drag then starts as usual.
    QTest::newRow("option press: next group under the mouse")
        << "active" << int(K::MousePress) << Selected << left << alt << 0 << false
        << QStringList{"selectNextGroupUnderMouse", "startDrag"} << "dragging" << 0;
    // The machine is in active here while the fake reports a node tool, so a left press ends like
    // the right press above.
    QTest::newRow("press with a node tool on never drags")
        << "active" << int(K::MousePress) << Unselected << left << none << 0 << true
        << QStringList{"groupActivated", "checkButtonsToggled"} << "active" << 0;
    QTest::newRow("press on empty space: marquee") << "active" << int(K::MousePress) << Nothing << left << none << 0
                                                    << false << QStringList{"startMarquee"} << "marqueeing" << 0;
    // keyPress is emitted whether or not a delete follows. The delete is no signal but a call to
    // handleDelete() on the registered selection, which the last column counts.
    QTest::newRow("backspace in active deletes") << "active" << int(K::KeyPress) << Nothing << left << none
                                                  << int(Qt::Key_Backspace) << false << QStringList{"keyPress"}
                                                  << "active" << 1;
    QTest::newRow("clear in active deletes") << "active" << int(K::KeyPress) << Nothing << left << none
                                              << int(Qt::Key_Clear) << false << QStringList{"keyPress"} << "active"
                                              << 1;
    QTest::newRow("other key: no delete") << "active" << int(K::KeyPress) << Nothing << left << none
                                           << int(Qt::Key_A) << false << QStringList{"keyPress"} << "active" << 0;
    QTest::newRow("backspace in point editing deletes")
        << "editPoints" << int(K::KeyPress) << Nothing << left << none << int(Qt::Key_Backspace) << false
        << QStringList{"keyPress"} << "editPoints" << 1;
    // In the node order and exclusion states Backspace is passed on as keyPress only, so no
    // selected group is deleted while one of these tools is on.
    QTest::newRow("backspace in node order: no delete")
        << "changeNodeOrder" << int(K::KeyPress) << Nothing << left << none << int(Qt::Key_Backspace) << true
        << QStringList{"keyPress"} << "changeNodeOrder" << 0;
    QTest::newRow("backspace in exclusion: no delete")
        << "excludeNodes" << int(K::KeyPress) << Nothing << left << none << int(Qt::Key_Backspace) << true
        << QStringList{"keyPress"} << "excludeNodes" << 0;
    // Between tools, the state being left emits its stop signal before the new state emits its
    // start signal.
    QTest::newRow("point editing to pen") << "editPoints" << int(K::PenOn) << Nothing << left << none << 0 << false
                                          << QStringList{"stopEditPoints", "startPenMode"} << "penMode" << 0;
    // The mouse is over a selected group, yet no drag starts: in point editing a press that misses
    // the points begins a marquee for points.
    QTest::newRow("point editing: press off any point marquees points")
        << "editPoints" << int(K::MousePress) << Selected << left << none << 0 << false
        << QStringList{"startMarqueePoints"} << "marqueeingPoints" << 0;
    QTest::newRow("pen: tool off") << "penMode" << int(K::ToolOff) << Nothing << left << none << 0 << false
                                   << QStringList{"stopPenMode"} << "active" << 0;
    QTest::newRow("pen: leave mode") << "penMode" << int(K::LeaveMode) << Nothing << left << none << 0 << false
                                     << QStringList{"stopPenMode"} << "active" << 0;
    QTest::newRow("node order: press on unselected group only selects")
        << "changeNodeOrder" << int(K::MousePress) << Unselected << left << none << 0 << true
        << QStringList{"groupActivated"} << "changeNodeOrder" << 0;
    // The two node tools differ here. In node order a press that selects a group goes no further,
    // and only a press on a selected group is passed on as mousePress. In exclusion one press does
    // both.
    QTest::newRow("node order: press on selected group reaches the groups")
        << "changeNodeOrder" << int(K::MousePress) << Selected << left << none << 0 << true
        << QStringList{"mousePress"} << "changeNodeOrder" << 0;
    QTest::newRow("exclusion: press on unselected group selects and reaches the groups")
        << "excludeNodes" << int(K::MousePress) << Unselected << left << none << 0 << true
        << QStringList{"groupActivated", "mousePress"} << "excludeNodes" << 0;
    QTest::newRow("node order to exclusion") << "changeNodeOrder" << int(K::ExcludeNodesOn) << Nothing << left
                                             << none << 0 << true
                                             << QStringList{"stopChangeNodeOrder", "startExcludeNodes"}
                                             << "excludeNodes" << 0;
    // The order differs from the interrupted gestures below: here deactivateLayer comes before the
    // stop signal, while a drag or marquee emits its stop signal first.
    QTest::newRow("deactivate from exclusion") << "excludeNodes" << int(K::Deactivate) << Nothing << left << none
                                               << 0 << true << QStringList{"deactivateLayer", "stopExcludeNodes"}
                                               << "inactive" << 0;
    QTest::newRow("dragging: release") << "dragging" << int(K::MouseRelease) << Selected << left << none << 0
                                       << false << QStringList{"stopDrag"} << "active" << 0;
    // A tool hot key or a deactivation in the middle of a gesture first ends it as its release would.
    QTest::newRow("dragging cut by the node order tool")
        << "dragging" << int(K::ChangeNodeOrderOn) << Selected << left << none << 0 << true
        << QStringList{"stopDrag", "startChangeNodeOrder"} << "changeNodeOrder" << 0;
    QTest::newRow("dragging cut by deactivation") << "dragging" << int(K::Deactivate) << Selected << left << none
                                                  << 0 << false << QStringList{"stopDrag", "deactivateLayer"}
                                                  << "inactive" << 0;
    QTest::newRow("marquee cut by the exclusion tool")
        << "marqueeing" << int(K::ExcludeNodesOn) << Nothing << left << none << 0 << true
        << QStringList{"stopMarquee", "startExcludeNodes"} << "excludeNodes" << 0;
    QTest::newRow("marquee cut by deactivation") << "marqueeing" << int(K::Deactivate) << Nothing << left << none
                                                 << 0 << false << QStringList{"stopMarquee", "deactivateLayer"}
                                                 << "inactive" << 0;
    QTest::newRow("marquee: release") << "marqueeing" << int(K::MouseRelease) << Nothing << left << none << 0
                                      << false << QStringList{"stopMarquee"} << "active" << 0;
}

void TestGroupLayerSM::decisions()
{
    QFETCH(QString, from);
    QFETCH(int, kind);
    QFETCH(Target, target);
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(bool, nodeTool);
    QFETCH(QStringList, emitted);
    QFETCH(QString, to);
    QFETCH(int, deletes);

    FakePanAndScale pan;
    Group group(nullptr, pan);
    FakeGroupLayer layer;
    GroupLayerSM sm(nullptr, layer);
    DeleteCounter selection;
    // The machine's deletes arrive through the selection manager, so the counter has to be
    // registered there before the event is sent.
    SelectionManager::Instance()->setSelection(&selection);

    // The payload stays null for kinds that carry no Qt event, such as Activate or the tool
    // switches.
    auto send = [&](int k, QEvent* payload = nullptr) {
        GroupLayerSM::Event e;
        e.type = k;
        e.payload = payload;
        sm.event(e);
    };
    // Brings the machine into the starting state.
    QMouseEvent setupPress(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                           Qt::LeftButton, Qt::NoModifier);
    // The other starting states are all reached by way of active, so Activate goes first.
    if (from != "inactive")
        send(GroupLayerSM::Activate);
    if (from == "editPoints")
        send(GroupLayerSM::EditPointsOn);
    else if (from == "penMode")
        send(GroupLayerSM::PenOn);
    else if (from == "changeNodeOrder")
        send(GroupLayerSM::ChangeNodeOrderOn);
    else if (from == "excludeNodes")
        send(GroupLayerSM::ExcludeNodesOn);
    else if (from == "dragging" || from == "marqueeing") {
        // The same press leads to two states: over an active group it starts a drag, over empty
        // space a marquee. nodeTool is still false at this point, so it cannot hold back the drag.
        group.setActive(true);
        layer.under = from == "dragging" ? &group : nullptr;
        send(GroupLayerSM::MousePress, &setupPress);
    }
    // Stops here if the setup went wrong, before that could pass for a wrong decision.
    QCOMPARE(sm.stateName(), from);

    // From here on the fake gives the row's answers instead of those used for the setup. For a row
    // that starts in dragging, the group was active until now whatever the row says.
    group.setActive(target == Selected);
    layer.under = target == Nothing ? nullptr : &group;
    layer.nodeTool = nodeTool;
    // Attached after the setup, so activateLayer, startDrag and the like from reaching the
    // starting state are not in the log.
    SignalLog log(&sm);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    const auto mouseButton = Qt::MouseButton(button);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), mouseButton, mouseButton, mods);
    // A release reports the buttons still held, and none is left, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), mouseButton, Qt::NoButton,
                        mods);
    QKeyEvent keyPress(QEvent::KeyPress, key, mods);
    QEvent* payload = nullptr;
    if (kind == GroupLayerSM::MousePress)
        payload = &press;
    else if (kind == GroupLayerSM::MouseRelease)
        payload = &release;
    else if (kind == GroupLayerSM::KeyPress)
        payload = &keyPress;
    send(kind, payload);

    QCOMPARE(log.names, emitted);
    QCOMPARE(sm.stateName(), to);
    QCOMPARE(selection.deletes, deletes);
    // The counter is a local of this function and the manager lives on, so the pointer is taken
    // back before the counter goes.
    SelectionManager::Instance()->setSelection(nullptr);
}

void TestGroupLayerSM::pointMarqueeReentersPointEditing()
{
    FakeGroupLayer layer;
    GroupLayerSM sm(nullptr, layer);
    GroupLayerSM::Event e;
    e.type = GroupLayerSM::Activate;
    sm.event(e);
    e.type = GroupLayerSM::EditPointsOn;
    sm.event(e);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // Attached after EditPointsOn, so the startEditPoints in the log can only come from entering
    // the state again after the release.
    SignalLog log(&sm);
    e.type = GroupLayerSM::MousePress;
    e.payload = &press;
    sm.event(e);
    e.type = GroupLayerSM::MouseRelease;
    e.payload = &release;
    sm.event(e);
    // The release returns to point editing through its entry: the groups hear the start again.
    QCOMPARE(log.names, QStringList({"startMarqueePoints", "stopMarqueePoints", "startEditPoints"}));
    QCOMPARE(sm.stateName(), QString("editPoints"));
}

void TestGroupLayerSM::dropOnlyOfGroupTypes()
{
    FakeGroupLayer layer;
    GroupLayerSM sm(nullptr, layer);
    GroupLayerSM::Event e;
    e.type = GroupLayerSM::Activate;
    sm.event(e);

    // An effect is the wrong kind of data for this layer: the event stays unaccepted and the
    // machine remains in active.
    QMimeData other;
    other.setData("data/x-effect-type", QByteArray(4, 0));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &other, Qt::LeftButton, Qt::NoModifier);
    e.type = GroupLayerSM::DragEnter;
    e.payload = &refused;
    sm.event(e);
    QVERIFY(!refused.isAccepted());
    QCOMPARE(sm.stateName(), QString("active"));

    QMimeData groupType;
    groupType.setData("data/x-group-type", QByteArray(4, 0));
    QDragEnterEvent taken(QPoint(5, 5), Qt::CopyAction, &groupType, Qt::LeftButton, Qt::NoModifier);
    // The type is still DragEnter and only the payload changes, so the two cases differ in the
    // mime format alone.
    e.payload = &taken;
    sm.event(e);
    QVERIFY(taken.isAccepted());
    QCOMPARE(sm.stateName(), QString("dragNDrop"));

    // Tools and deactivation wait for the drop.
    SignalLog log(&sm);
    // Deactivate has no Qt event, so the pointer to the earlier drag event is cleared.
    e.payload = nullptr;
    e.type = GroupLayerSM::Deactivate;
    sm.event(e);
    QCOMPARE(sm.stateName(), QString("dragNDrop"));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &groupType, Qt::LeftButton, Qt::NoModifier);
    e.type = GroupLayerSM::Drop;
    e.payload = &drop;
    sm.event(e);
    // The deactivation sent during the drag is not made up for after the drop: deactivateLayer is
    // absent from the log, and the machine ends in active, not inactive.
    QCOMPARE(log.names, QStringList({"dropEvent"}));
    QCOMPARE(sm.stateName(), QString("active"));
}

LP_TEST_MAIN(TestGroupLayerSM)
#include "tst_grouplayersm.moc"
