/*
 * Sends mouse, key, drop and context menu events to a shown map and checks what the fixture layer
 * makes of them: selection, positions, node addresses and the number and text of undo steps. The
 * tests place fixtures directly on the layer, which adds no undo step, so the counts show only
 * what the gesture did. Preferences and the undo manager are singletons shared by the tests, and
 * init() resets them before it shows a new map. Selection changes reach the selection list in
 * batches, which some tests take up by calling the layer's handler themselves. Address tests go
 * through editOn(), which needs a fixture already on the map.
 */
#include "map/circularlist.h"
#include "map/dragposwithsnap.h"
#include "map/fixturelayer.h"
#include "map/fixturelayersm.h"
#include "map/mapwidget.h"
#include "map/marquee.h"
#include "map/nodeaddresseditwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "zqcommon/keyboardstate.h"

#include "support/dropdata.h"
#include "support/recordingpaintdevice.h"
#include "support/scriptedprompts.h"
#include "support/shownfixturemap.h"
#include "support/signallog.h"
#include "support/testmain.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

// The fixture layer driven through a shown map, as the user drives it.
class TestFixtureLayerInput : public ShownFixtureMap
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickSelectsInOneStep_data();
    void clickSelectsInOneStep();
    void dragMovesTheSelectionInOneStep();
    void gestureCutShortIsFinished_data();
    void gestureCutShortIsFinished();
    void marqueeCatchesCentresAndTurnedOutlines();
    void marqueeUndoBringsBackThePicksItReplaced_data();
    void marqueeUndoBringsBackThePicksItReplaced();
    void dropAddsOnlyWholeKnownTypes_data();
    void dropAddsOnlyWholeKnownTypes();
    void contextMenuFollowsTheSelection_data();
    void contextMenuFollowsTheSelection();
    void toolTipNamesTheFirstFixtureInTableOrder();
    void holdingDDrawsEveryAddress();

    void editorKeys_data();
    void editorKeys();
    void nodeOrderIsARasterOverTheMap();
    void tabWalksTheNodesAndWraps();
    void typedAddressIsOneStep_data();
    void typedAddressIsOneStep();
    void closingTheEditor_data();
    void closingTheEditor();
    void movingTheFixtureClosesTheEditorUnstored();
    void expungedFixtureLeavesTheNodeOrder();

private:
    // A fixture of 40 × 40 with its nodes (10 × 10) in a row, on the map.
    Fixture* place(double x, double y, int nodes = 1, const QString& name = QString());
    // Opens the editor on the fixture as a click in address editing does.
    NodeAddressEditWidget* editOn(Fixture* f);
    // Compared with exact numbers, which works because init() clears the stack and place()
    // bypasses it.
    int undoSteps() const { return UndoManager::Instance()->undoCount(); }

};

void TestFixtureLayerInput::init()
{
    // Expected positions further down depend on these values: a grid of 10 with snapping on turns
    // a drop at (123, 87) into (120, 80). Addresses are not shown by default, so that
    // holdingDDrawsEveryAddress() can count the images that D adds.
    Preferences* prefs = Preferences::Instance();
    prefs->setMapWidth(2000);
    prefs->setMapHeight(1500);
    prefs->setGridSize(10);
    prefs->setSnapToGrid(true);
    prefs->setAlwaysShowFixtureAddresses(false);
    // The manager outlives a single test. A marquee switches it off until it ends, so a test that
    // failed halfway through one would leave it off for the next without the enable call.
    UndoManager::Instance()->clear();
    UndoManager::Instance()->enable(true);

    // A failure here makes Qt Test skip the test function, so no test goes on with a map that was
    // not shown.
    QVERIFY(showMap());
}

void TestFixtureLayerInput::cleanup()
{
    closeMap();
}

// Builds the fixture completely, with size, nodes, location and name, before the layer gets it.
// Its centre is at (x + 20, y + 20), the point most tests press. No command is involved, so
// placing leaves the undo count alone.
Fixture* TestFixtureLayerInput::place(double x, double y, int nodes, const QString& name)
{
    auto* f = new Fixture(m_layer, *m_layer, -1, "RectangularFixture", 0);
    f->setWidth(40);
    f->setHeight(40);
    // Nodes start at x = 5, 17 and 29 and are 10 wide, so three of them end at 39 and just fit
    // into the width of 40; a fourth would start at 41, outside the fixture. They take up y = 5 to
    // 15, which leaves the lower part free for presses that hit no node.
    for (int i = 0; i < nodes; ++i)
        f->addNode(*new Node(*m_map, f, 0, 5 + 12.0 * i, 5, 10, 10, Node::Rectangle));
    f->setLocation(x, y);
    if (!name.isEmpty())
        f->setName(name);
    m_layer->addFixture(f);
    return f;
}


// Returns the editor the layer has open after the click, which the callers check or go on to use.
// The tool has to be on before the press, since the same press without it selects and starts a
// drag.
NodeAddressEditWidget* TestFixtureLayerInput::editOn(Fixture* f)
{
    m_layer->handleEditDMXAddressesToggled(true);
    // Two to the right is left of the first node at 5, and 30 down is below the node row, which
    // ends at 15. The click therefore hits the fixture but none of its nodes, and the editor opens
    // on node 0.
    const QPoint inside(int(f->xT()) + 2, int(f->yT()) + 30);
    press(inside);
    release(inside);
    return m_layer->addressEditor();
}

// --- selecting and dragging ---

void TestFixtureLayerInput::clickSelectsInOneStep_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("othersStay");

    QTest::newRow("plain click replaces") << Qt::KeyboardModifiers(Qt::NoModifier) << false;
    QTest::newRow("Shift adds") << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
    QTest::newRow("Control adds") << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
}

void TestFixtureLayerInput::clickSelectsInOneStep()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, othersStay);

    Fixture* a = place(60, 30);
    Fixture* b = place(200, 30);
    a->setActive(true);
    // The override supplies the held modifiers, as press() is given only a point.
    ZqCommonUtils::KeyboardState::setOverride(true, modifiers);

    // (220, 50) is the centre of b. Press and release at one point make a drag of no length, so
    // the selection is the only step recorded.
    press(QPoint(220, 50));
    release(QPoint(220, 50));
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(lastStep(), QString("Select Fixtures"));
    QVERIFY(b->active());
    QCOMPARE(a->active(), othersStay);

    // An already selected fixture: nothing changes.
    press(QPoint(220, 50));
    release(QPoint(220, 50));
    QCOMPARE(undoSteps(), 1);

    // With a plain click, undo has to bring a back as well as drop b. With Shift or Control a was
    // never deselected, so the same two checks hold for all rows.
    UndoManager::Instance()->undo();
    QVERIFY(!b->active());
    QVERIFY(a->active());
}

void TestFixtureLayerInput::dragMovesTheSelectionInOneStep()
{
    Fixture* a = place(60, 30);
    Fixture* offGrid = place(203, 31);

    // The press alone selects the fixture, opens the drag and starts the auto-scroll timer; the
    // release has to stop the timer again.
    press(QPoint(80, 50));
    QVERIFY(a->dragging());
    QVERIFY(m_map->autoScrollTimerId() != 0);
    moveTo(QPoint(100, 60));
    moveTo(QPoint(120, 70));
    release(QPoint(120, 70));
    // The mouse went from (80, 50) to (120, 70), which is 40 right and 20 down, so (60, 30)
    // becomes (100, 50). The two steps are the selection made by the press and one move, however
    // many mouse moves came between.
    QCOMPARE(QPointF(a->x(), a->y()), QPointF(100, 50));
    QVERIFY(!a->dragging());
    QCOMPARE(m_map->autoScrollTimerId(), 0);
    QCOMPARE(undoSteps(), 2);
    QCOMPARE(lastStep(), QString("Move Selected Fixtures"));

    // Takes back the move only. The fixture stays selected, so the next press on it adds no
    // selection step and the count below remains 1.
    UndoManager::Instance()->undo();
    QCOMPARE(QPointF(a->x(), a->y()), QPointF(60, 30));

    // Back where it started: no step.
    press(QPoint(80, 50));
    moveTo(QPoint(130, 90));
    moveTo(QPoint(80, 50));
    release(QPoint(80, 50));
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(QPointF(a->x(), a->y()), QPointF(60, 30));

    // A click on a fixture off the grid selects it and leaves it where it is.
    press(QPoint(220, 50));
    release(QPoint(220, 50));
    QCOMPARE(lastStep(), QString("Select Fixtures"));
    // Snapping to the grid of 10 would have shifted it to (200, 30), so this catches a release
    // that snaps although the mouse did not move.
    QCOMPARE(QPointF(offGrid->x(), offGrid->y()), QPointF(203, 31));
}

void TestFixtureLayerInput::gestureCutShortIsFinished_data()
{
    QTest::addColumn<bool>("marquee");
    QTest::addColumn<QString>("cut");

    // Three ways to leave the gesture without a mouse release, each tried on both gestures, give
    // six rows. The names are matched by the if chain in the test, where anything other than "D"
    // or "o" counts as a deactivation.
    for (const char* cut : {"D", "o", "deactivate"}) {
        QTest::addRow("marquee, %s", cut) << true << cut;
        QTest::addRow("drag, %s", cut) << false << cut;
    }
}

void TestFixtureLayerInput::gestureCutShortIsFinished()
{
    QFETCH(bool, marquee);
    QFETCH(QString, cut);

    Fixture* a = place(60, 30);
    if (marquee) {
        // Starts on empty space and ends at (150, 120), so the marquee holds the fixture's centre
        // at (80, 50) and has selected it before the button is let go.
        press(QPoint(30, 10));
        moveTo(QPoint(150, 120));
        QVERIFY(a->active());
        // The undo manager is off while the marquee changes the selection. Whatever ends the
        // gesture must switch it on again and record the whole change as one step.
        QVERIFY(!UndoManager::Instance()->isEnabled());
    } else {
        press(QPoint(80, 50));
        moveTo(QPoint(120, 70));
        QVERIFY(a->dragging());
    }
    QVERIFY(m_map->autoScrollTimerId() != 0);

    if (cut == "D")
        key(Qt::Key_D);
    else if (cut == "o")
        m_layer->handleEditDMXAddressesToggled(true);
    else
        m_map->setActiveLayer(NoLayer);

    // Finished as the release would have finished it.
    QVERIFY(UndoManager::Instance()->isEnabled());
    QVERIFY(!m_layer->marquee()->dragging());
    QVERIFY(!m_layer->dragTracker()->dragging());
    QVERIFY(!a->dragging());
    QCOMPARE(m_map->autoScrollTimerId(), 0);
    QVERIFY(a->active());
    // The drag counts one step more, because its press already recorded "Select Fixtures". The
    // mouse moved by (40, 20), which takes the fixture from (60, 30) to (100, 50).
    if (marquee) {
        QCOMPARE(undoSteps(), 1);
        QCOMPARE(lastStep(), QString("Marquee Selection"));
    } else {
        QCOMPARE(undoSteps(), 2);
        QCOMPARE(lastStep(), QString("Move Selected Fixtures"));
        QCOMPARE(QPointF(a->x(), a->y()), QPointF(100, 50));
    }
}

// An upright fixture is caught when the marquee holds its centre, a turned one as soon as the
// marquee touches its outline. The selection follows the marquee while it grows and shrinks, and
// fixtures picked beforehand with Shift held stay selected throughout.
void TestFixtureLayerInput::marqueeCatchesCentresAndTurnedOutlines()
{
    Fixture* upright = place(100, 100);
    Fixture* before = place(150, 100); // selected before the marquee
    Fixture* left = place(200, 100);
    Fixture* turned = place(300, 100);
    // The centre is (320, 120) and half the diagonal of a 40 square is about 28.3, hence 320 -
    // 28.3 = 291.7.
    turned->setRotation(45); // a diamond whose left corner is at x ≈ 291.7, y = 120
    before->setActive(true);
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);

    press(QPoint(90, 90));
    moveTo(QPoint(115, 115)); // over the corner, short of the centre (120, 120)
    QVERIFY(!upright->active());
    moveTo(QPoint(135, 135));
    QVERIFY(upright->active());
    moveTo(QPoint(295, 125)); // touches the diamond's corner, far from its centre
    QVERIFY(turned->active());
    QVERIFY(left->active());
    moveTo(QPoint(135, 135)); // and leaves both again
    QVERIFY(!turned->active());
    QVERIFY(!left->active());
    // Its centre (170, 120) lay inside the wide marquee and is outside the small one. It stays
    // selected all the same, since it was picked before the marquee began.
    QVERIFY(before->active());
    release(QPoint(135, 135));

    // All the catching and releasing on the way comes out as one step, whose undo drops upright
    // and leaves the earlier pick alone.
    QCOMPARE(undoSteps(), 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    UndoManager::Instance()->undo();
    QVERIFY(!upright->active());
    QVERIFY(before->active());

    // Without Shift a marquee starts from an empty selection.
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::NoModifier);
    // The old selection goes at the press, before the mouse has moved.
    press(QPoint(500, 500));
    QVERIFY(!before->active());
    release(QPoint(500, 500));
}

void TestFixtureLayerInput::marqueeUndoBringsBackThePicksItReplaced_data()
{
    // Used as a yes or no: 1 adds the first of the three lower fixtures to the picks as a sixth,
    // so that it is selected both before and after the marquee.
    QTest::addColumn<int>("alsoCaught");
    QTest::newRow("five picks, a marquee of three others") << 0;
    QTest::newRow("five picks, a marquee of three, one of them picked") << 1;
}

void TestFixtureLayerInput::marqueeUndoBringsBackThePicksItReplaced()
{
    QFETCH(int, alsoCaught);
    // Five picks, Shift-clicked one by one in this order; three fixtures below them.
    QList<Fixture*> picks;
    // The picks stand at x = 340, 100, 420, 180 and 260, so the order of picking differs from left
    // to right, and a selection restored by position would not match.
    for (int i : {3, 0, 4, 1, 2})
        picks << place(100 + 80 * i, 100);
    QList<Fixture*> caught;
    // Centres at (120, 320), (200, 320) and (280, 320) fall inside the later marquee from (80,
    // 280) to (330, 360), while the picks at y = 100 to 140 stay outside it.
    for (int i = 0; i < 3; ++i)
        caught << place(100 + 80 * i, 300);
    if (alsoCaught)
        picks.append(caught.first());
    ZqCommonUtils::KeyboardState::setOverride(true, Qt::ShiftModifier);
    for (Fixture* f : picks) {
        press(QPoint(int(f->xT()) + 20, int(f->yT()) + 20));
        release(QPoint(int(f->xT()) + 20, int(f->yT()) + 20));
    }
    ZqCommonUtils::KeyboardState::setOverride(false);
    // Activations wait as a batch before they show up in the selection list. Calling the handler
    // here takes them up at once, so that the comparison sees the finished list.
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(m_layer->selection()->fixtures(), picks);
    // Counted instead of written out, because the Shift-clicks record five or six steps depending
    // on the row.
    const int before = undoSteps();

    // A marquee round the three, without Shift: they replace the picks.
    press(QPoint(80, 280));
    moveTo(QPoint(200, 330));
    moveTo(QPoint(330, 360));
    release(QPoint(330, 360));
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(undoSteps(), before + 1);
    QCOMPARE(lastStep(), QString("Marquee Selection"));
    // Goes over all fixtures on the layer, so both a missed one and a pick left selected fail.
    // After the undo the active flags alone would not prove the order, which is why the selection
    // list is compared too.
    for (Fixture* f : m_layer->fixtures())
        QCOMPARE(f->active(), caught.contains(f));

    // One undo: exactly the picks, in the order they were picked.
    UndoManager::Instance()->undo();
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(m_layer->selection()->fixtures(), picks);
    for (Fixture* f : m_layer->fixtures())
        QCOMPARE(f->active(), picks.contains(f));
    UndoManager::Instance()->redo();
    m_layer->handleFixtureActivated_DPC();
    for (Fixture* f : m_layer->fixtures())
        QCOMPARE(f->active(), caught.contains(f));

    // A press on empty space clears the selection in one step of its own.
    press(QPoint(900, 700));
    release(QPoint(900, 700));
    QCOMPARE(lastStep(), QString("Deselect Fixtures"));
    UndoManager::Instance()->undo();
    for (Fixture* f : m_layer->fixtures())
        QCOMPARE(f->active(), caught.contains(f));
}

void TestFixtureLayerInput::dropAddsOnlyWholeKnownTypes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("added");

    // QDataStream writes a qint32 as four bytes, so the payloads built here are complete whatever
    // their value. The two-byte row fails for its length, the others that add nothing for a number
    // outside the catalogue, whose last model is 46.
    auto type = [](qint32 t) {
        QByteArray bytes;
        QDataStream(&bytes, QIODevice::WriteOnly) << t;
        return bytes;
    };
    QTest::newRow("model 5") << type(5) << true;
    QTest::newRow("last model 46") << type(46) << true;
    QTest::newRow("negative") << type(-1) << false;
    QTest::newRow("47, past the catalogue") << type(47) << false;
    QTest::newRow("two bytes") << QByteArray(2, '\0') << false;
}

void TestFixtureLayerInput::dropAddsOnlyWholeKnownTypes()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, added);

    // One fixture is there beforehand, so the expected totals are 2 after a good drop and 1 after
    // a refused one.
    place(0, 0);
    const int stepsBefore = undoSteps();
    auto data = DropData::mimeData({{"data/x-fixture-type", payload}});
    // The drag carries the right format in all rows and is let in even when its payload is bad;
    // the payload only tells at the drop. The enter has to come first, because it puts the state
    // machine into the state that handles drops.
    QVERIFY(DropData::sendDragEnter(m_map, data.get(), QPoint(123, 87)));
    QVERIFY(DropData::sendDrop(m_map, data.get(), QPoint(123, 87)));
    QCOMPARE(m_layer->fixtures().size(), added ? 2 : 1);
    QCOMPARE(undoSteps(), stepsBefore + (added ? 1 : 0));
    // A refused drop must also end the drag, or the layer would no longer react to ordinary
    // presses.
    QCOMPARE(m_layer->stateMachine()->stateName(), QString("active"));
    if (added) {
        QCOMPARE(lastStep(), QString("Add Fixture"));
        Fixture* f = m_layer->lastFixtureAdded();
        // Both coordinates go down to the grid: 123 becomes 120, and 87 becomes 80 although 90 is
        // nearer.
        QCOMPARE(QPointF(f->x(), f->y()), QPointF(120, 80));
    }
}

// --- context menu, tool tip, painting ---

void TestFixtureLayerInput::contextMenuFollowsTheSelection_data()
{
    QTest::addColumn<bool>("selected");
    QTest::newRow("nothing selected") << false;
    QTest::newRow("a fixture selected") << true;
}

void TestFixtureLayerInput::contextMenuFollowsTheSelection()
{
    QFETCH(bool, selected);

    Fixture* f = place(60, 30);
    if (selected)
        f->setActive(true); // the menu takes up the pending batch itself
    // Has to exist before the event is sent, so that the menu ends up in its list of calls.
    ScriptedPrompts prompts;
    // (500, 500) is empty space, well away from the fixture at (60, 30). The entries are therefore
    // enabled by the selection and not by what lies under the pointer.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(500, 500), m_map->mapToGlobal(QPoint(500, 500)));
    QApplication::sendEvent(m_map, &menu);

    QCOMPARE(prompts.calls.size(), 1);
    const ScriptedPrompts::Call call = prompts.lastCall();
    QCOMPARE(call.kind, QString("menu"));
    QCOMPARE(call.items.size(), 17);
    // These entries are present in both rows and only their enabled state changes. The total of 17
    // also covers entries not named here.
    for (const char* entry : {"Clone...", "Delete", "Flip Horizontally", "Flip Vertically", "Align", "Distribute",
                              "Associate...", "Unassociate"}) {
        const int i = call.items.indexOf(QString::fromLatin1(entry));
        QVERIFY2(i >= 0, entry);
        QVERIFY2(call.enabled.at(i) == selected, entry);
    }
    // Looked up by object name among the layer's child objects, so renaming an action or giving it
    // another parent breaks this check.
    for (const char* name :
         {"cloneAction", "flipHorizontalAction", "flipVerticalAction", "alignTopAction", "alignBottomAction",
          "alignLeftAction", "alignRightAction", "alignHorizontalCenterAction", "alignVerticalCenterAction",
          "distributeHorizontalCentersAction", "distributeVerticalCentersAction", "associateAction",
          "unassociateAction"})
        QVERIFY2(m_layer->findChild<QAction*>(QString::fromLatin1(name)), name);
}

// Alpha covers 100 to 140 and Beta 110 to 150 both ways, so (125, 125) lies in both and (105, 105)
// in Alpha alone. The expected name is found by walking fixtures() instead of being fixed, so the
// test does not depend on which of the two comes first there.
void TestFixtureLayerInput::toolTipNamesTheFirstFixtureInTableOrder()
{
    place(100, 100, 1, "Alpha");
    place(110, 110, 1, "Beta");
    const QPoint both(125, 125);
    QString first;
    for (Fixture* f : m_layer->fixtures()) {
        if (f->isAtPoint(both)) {
            first = f->name();
            break;
        }
    }
    QVERIFY(!first.isEmpty());
    QCOMPARE(m_layer->toolTipForPoint(both), first);
    QCOMPARE(m_layer->toolTipForPoint(QPoint(105, 105)), QString("Alpha"));
    QCOMPARE(m_layer->toolTipForPoint(QPoint(600, 600)), QString());
}

void TestFixtureLayerInput::holdingDDrawsEveryAddress()
{
    place(100, 100, 3);
    // Paints the whole layer into a recording device and counts the images drawn. Comparing
    // against the plain count keeps images that have nothing to do with addresses out of the
    // result; each of the three nodes adds one.
    auto imagesPainted = [this]() {
        RecordingPaintDevice device;
        QPainter painter(&device);
        m_layer->paintLayer(painter);
        painter.end();
        return device.images.size();
    };
    const int plain = imagesPainted();
    key(Qt::Key_D);
    QCOMPARE(imagesPainted(), plain + 3);
    key(Qt::Key_X, false); // another key's release keeps them
    QCOMPARE(imagesPainted(), plain + 3);
    key(Qt::Key_D, false);
    QCOMPARE(imagesPainted(), plain);
}

// --- node addresses typed on the map ---

void TestFixtureLayerInput::editorKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("signalsOut");

    QTest::newRow("Up counts up") << "510" << int(Qt::Key_Up) << "511" << QStringList();
    QTest::newRow("Down counts down") << "7" << int(Qt::Key_Down) << "6" << QStringList();
    QTest::newRow("Down stops at 0") << "0" << int(Qt::Key_Down) << "0" << QStringList();
    // Text that is no number counts as 0, so Up gives 1. Stepping up or down changes only the text
    // and stores nothing.
    QTest::newRow("Up on no number") << "abc" << int(Qt::Key_Up) << "1" << QStringList();
    QTest::newRow("Return stores and steps on")
        << "12" << int(Qt::Key_Return) << "12" << QStringList{"gotAddress", "nextNode"};
    QTest::newRow("Enter stores and steps on")
        << "12" << int(Qt::Key_Enter) << "12" << QStringList{"gotAddress", "nextNode"};
    QTest::newRow("Tab stores and steps on") << "12" << int(Qt::Key_Tab) << "12"
                                             << QStringList{"gotAddress", "nextNode"};
    QTest::newRow("Backtab stores and steps back")
        << "12" << int(Qt::Key_Backtab) << "12" << QStringList{"gotAddress", "previousNode"};
    QTest::newRow("Escape cancels") << "12" << int(Qt::Key_Escape) << "12" << QStringList{"canceled"};
    QTest::newRow("a digit is typed") << "12" << int(Qt::Key_3) << "123" << QStringList();
}

// Tests the editor on its own, without layer or map, so what matters is which signals it sends and
// in which order: the address goes out before the request to move on.
void TestFixtureLayerInput::editorKeys()
{
    QFETCH(QString, text);
    QFETCH(int, key);
    QFETCH(QString, shown);
    QFETCH(QStringList, signalsOut);

    NodeAddressEditWidget editor;
    editor.setText(text);
    // Puts the cursor behind the text with nothing selected, so the digit 3 typed into "12" gives
    // "123" and does not replace it.
    editor.end(false);
    SignalLog log(&editor);
    QStringList addresses;
    connect(&editor, &NodeAddressEditWidget::gotAddress, this, [&](const QString& a) { addresses << a; });
    // Backtab is sent with Shift, as a keyboard produces it.
    QTest::keyClick(&editor, Qt::Key(key), key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(editor.text(), shown);
    // The counted number is left selected as a whole, so the next digit typed replaces it.
    if (key == Qt::Key_Up || key == Qt::Key_Down)
        QCOMPARE(editor.selectedText(), shown);
    // A line edit also sends signals of its own when its text or cursor changes; only the four
    // that the layer's address editing is built on are compared.
    QStringList own;
    for (const QString& name : log.names) {
        if (name == "gotAddress" || name == "nextNode" || name == "previousNode" || name == "canceled")
            own << name;
    }
    QCOMPARE(own, signalsOut);
    // The signal carries the text as typed. Turning "12" into the stored address 11 is left to the
    // receiver.
    if (signalsOut.contains("gotAddress"))
        QCOMPARE(addresses, QStringList{text});

    // Losing the focus stores and closes; there is no context menu.
    log.names.clear();
    QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
    QVERIFY(QApplication::sendEvent(&editor, &out));
    // Compared without the filter, so losing the focus must send these two and nothing else, the
    // address before the closing.
    QCOMPARE(log.names, (QStringList{"gotAddress", "canceled"}));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2), QPoint(2, 2));
    QVERIFY(QApplication::sendEvent(&editor, &menu));
}

// Nodes are ordered by height on the map first and from left to right within a row. The rows here
// are at y = 40, 100 and 300, so the fixture at x = 400 comes first and the one at x = 10 last.
void TestFixtureLayerInput::nodeOrderIsARasterOverTheMap()
{
    Fixture* a = place(100, 100, 3);
    Fixture* b = place(200, 100, 3);
    Fixture* higher = place(400, 40, 3); // further right, but higher
    Fixture* lower = place(10, 300, 3);
    m_layer->buildNodeList();
    QList<Node*> expected;
    for (Fixture* f : {higher, a, b, lower})
        expected += f->nodes();
    QCOMPARE(m_layer->nodeOrder().items(), expected);
    QCOMPARE(m_layer->nodeOrder().current(), higher->node(0));
}

void TestFixtureLayerInput::tabWalksTheNodesAndWraps()
{
    Fixture* left = place(100, 100, 3);
    Fixture* right = place(200, 100, 3);
    NodeAddressEditWidget* editor = editOn(left);
    QVERIFY(editor);
    QVERIFY(editor->isVisible());
    QCOMPARE(m_layer->nodeOrder().current(), left->node(0));

    // Six nodes and six Tabs: the sixth leads from the last node back to the one the editor was
    // opened on.
    const QList<Node*> walk = {left->node(1), left->node(2), right->node(0), right->node(1), right->node(2),
                               left->node(0)};
    for (Node* expected : walk) {
        // The editor is fetched from the layer for each key, since stepping to another node may
        // put a different widget in its place.
        QTest::keyClick(m_layer->addressEditor(), Qt::Key_Tab);
        QCOMPARE(m_layer->nodeOrder().current(), expected);
    }
    QTest::keyClick(m_layer->addressEditor(), Qt::Key_Backtab);
    QCOMPARE(m_layer->nodeOrder().current(), right->node(2));
    // Each Tab handed in the address already shown, and storing an unchanged address records
    // nothing.
    QCOMPARE(undoSteps(), 0);

    // Tab on the map with no editor open begins at the second node.
    m_layer->handleEditDMXAddressesToggled(false);
    QVERIFY(!m_layer->addressEditor());
    m_layer->handleEditDMXAddressesToggled(true);
    // The current node starts out as the first, and Tab steps before it opens the editor, hence
    // node 1.
    key(Qt::Key_Tab);
    QCOMPARE(m_layer->nodeOrder().current(), left->node(1));
    QVERIFY(m_layer->addressEditor());
}

void TestFixtureLayerInput::typedAddressIsOneStep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");

    // Addresses are typed counting from 1 and stored counting from 0, so "25" is stored as 24.
    // Text that is no valid address leaves the old 9 in place.
    QTest::newRow("a new address") << "25" << 24;
    QTest::newRow("the same address") << "10" << 9;
    QTest::newRow("no number") << "abc" << 9;
    QTest::newRow("negative") << "-3" << 9;
}

void TestFixtureLayerInput::typedAddressIsOneStep()
{
    QFETCH(QString, typed);
    QFETCH(int, address);

    Fixture* f = place(100, 100, 3);
    // Set on the node directly, so it adds no undo step. The editor opens on node 0 and one Tab
    // brings it here, where 9 is shown as "10".
    f->node(1)->setAddress(9);
    editOn(f);
    QTest::keyClick(m_layer->addressEditor(), Qt::Key_Tab);
    NodeAddressEditWidget* editor = m_layer->addressEditor();
    QCOMPARE(editor->text(), QString("10"));

    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(f->node(1)->address(), address);
    // Here 9 doubles as the sign for "unchanged", so a row that typed a different address must not
    // expect 9.
    QCOMPARE(undoSteps(), address == 9 ? 0 : 1);
    if (address != 9)
        QCOMPARE(lastStep(), QString("Set DMX Address"));
    // The editor moved on either way.
    QCOMPARE(m_layer->nodeOrder().current(), f->node(2));
    // The next node still has address 0, shown as "1", which proves that the rejected text was not
    // carried along.
    QCOMPARE(m_layer->addressEditor()->text(), QString("1"));
}

void TestFixtureLayerInput::closingTheEditor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("address");

    QTest::newRow("Escape keeps the old address") << "escape" << 0;
    QTest::newRow("a click elsewhere stores first") << "click" << 76;
    QTest::newRow("the tool going off stores") << "tool off" << 76;
}

void TestFixtureLayerInput::closingTheEditor()
{
    QFETCH(QString, how);
    QFETCH(int, address);

    Fixture* f = place(100, 100, 3);
    // QPointer turns null when the widget is destroyed, which lets the end of the test tell a
    // deleted editor from one merely forgotten by the layer.
    QPointer<NodeAddressEditWidget> editor = editOn(f);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "77");
    if (how == "escape") {
        QTest::keyClick(editor, Qt::Key_Escape);
    } else if (how == "click") {
        press(QPoint(600, 600));
        release(QPoint(600, 600));
    } else {
        m_layer->handleEditDMXAddressesToggled(false);
    }
    QCOMPARE(f->node(0)->address(), address);
    // The address starts at 0, so 0 in a row means nothing was stored and no step is due; "77" is
    // stored as 76 in a single step.
    QCOMPARE(undoSteps(), address ? 1 : 0);
    QVERIFY(!m_layer->addressEditor());
    // The layer lets go of the editor at once, but the widget is deleted later through a posted
    // event. No event loop runs in the test, so that event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
}

void TestFixtureLayerInput::movingTheFixtureClosesTheEditorUnstored()
{
    Fixture* f = place(100, 100, 3);
    // Executed before the editor opens, so that the undo below moves the fixture from y = 200 back
    // to 100 while its address is being edited.
    Command* move = f->createSetFixtureLocationCommand(nullptr, 100, 200);
    QVERIFY(move->execute());
    QPointer<NodeAddressEditWidget> editor = editOn(f);
    QVERIFY(editor);
    QTest::keyClicks(editor, "55");

    UndoManager::Instance()->undo();
    QCOMPARE(f->y(), 100.0);
    QVERIFY(!m_layer->addressEditor());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!editor);
    // If closing had stored the text, the address would be 54 and a new step would stand on the
    // stack in the middle of the undo.
    QCOMPARE(f->node(0)->address(), 0);
    QCOMPARE(undoSteps(), 0);
}

void TestFixtureLayerInput::expungedFixtureLeavesTheNodeOrder()
{
    Fixture* kept = place(100, 100, 3);
    Fixture* gone = place(200, 100, 3);
    editOn(kept);
    QCOMPARE(m_layer->nodeOrder().size(), 6);

    // Copied while the fixture is still on the layer, because the expunge is asked for by uid and
    // the pointer is not used after it.
    const QString uid = gone->uid();
    m_layer->removeFixture(gone);
    m_layer->expungeFixture(uid);
    // The whole order is dropped, including the nodes of the fixture that stays, and the open
    // editor closes with it.
    QVERIFY(m_layer->nodeOrder().isEmpty());
    QVERIFY(!m_layer->addressEditor());
    m_layer->handleGotAddress(QStringLiteral("40")); // no node to store it for
    QCOMPARE(undoSteps(), 0);

    key(Qt::Key_Tab); // rebuilt from the nodes still on the map
    QCOMPARE(m_layer->nodeOrder().size(), 3);
    // The rebuilt order starts at node 0 and the Tab steps on from there. The address "40" is then
    // stored for that node as 39.
    QCOMPARE(m_layer->nodeOrder().current(), kept->node(1));
    m_layer->handleGotAddress(QStringLiteral("40"));
    QCOMPARE(kept->node(1)->address(), 39);
}

// The class with Q_OBJECT is declared in this source file, so its moc output has to be included
// after it.
LP_TEST_MAIN(TestFixtureLayerInput)
#include "tst_fixturelayerinput.moc"
