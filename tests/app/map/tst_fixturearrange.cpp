/*
 * Runs the fixture layer's actions on fixtures placed at known spots and compares positions, port
 * links and undo steps. place and select prepare the layer, trigger finds an action by its object
 * name and fires it, and positions, steps and lastStep read the result back. The port chooser is
 * answered by ScriptedPrompts, so an answer has to be queued before the action is triggered.
 * Controllers and undo history are shared by the whole program and are cleared around each test.
 */
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QAction>

using Positions = QList<QPointF>;

// Aligning, spreading, mirroring and patching the selected fixtures: one
// undo step each, none when nothing is to be done.
class TestFixtureArrange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void align_data();
    void align();
    void alignNeedsTwoAndAlwaysRecords();
    void distribute_data();
    void distribute();
    void flip_data();
    void flip();

    void associatePatchesWithoutReaddressing();
    void repeatedPortNamesEachPatchTheirOwnPort_data();
    void repeatedPortNamesEachPatchTheirOwnPort();
    void associateRefusesWhatDoesNotFit();
    void associateOverlapsBecomeConflicts();
    void associateCancelledLeavesNoStep();
    void unassociate();

private:
    Fixture* place(double x, double y, double w, double h, bool patched = true);
    void select(const QList<Fixture*>& fixtures);
    void trigger(const char* action);
    static Positions positions(const QList<Fixture*>& fixtures);
    int steps() const { return UndoManager::Instance()->undoCount(); }
    QString lastStep() const;
    PowerSupplyPort* supplyPort(int output) const;

    MapWidget* m_map = nullptr;
    // Taken from m_map in init and valid only as long as that map lives.
    FixtureLayer* m_layer = nullptr;
};

void TestFixtureArrange::init()
{
    Preferences::Instance()->setMapWidth(2000);
    Preferences::Instance()->setMapHeight(1500);
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    m_map->setActiveLayer(FixtureLayerType);
    m_layer = m_map->fixtureLayer();
    // Cleared a second time, so that steps recorded while the map was made and the layer activated
    // do not count in the tests.
    UndoManager::Instance()->clear();
}

void TestFixtureArrange::cleanup()
{
    // The history goes first, while the fixtures its steps are about still exist; after that the
    // map, then the controllers.
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

// Size and place are set before the fixture reaches the model and the layer. A patched fixture
// ends up on the first supply port with an address from the model; an unpatched one has no port,
// and tests that depend on its address set it themselves.
Fixture* TestFixtureArrange::place(double x, double y, double w, double h, bool patched)
{
    Fixture* f = FixtureFactory::CreateFixture(m_layer, *m_layer, 0, -1);
    f->setWidth(w);
    f->setHeight(h);
    f->setLocation(x, y);
    if (patched)
        ControllerModel::Instance()->insertFixture(f);
    m_layer->addFixture(f);
    return f;
}

// Only switches fixtures on, so a second call adds to the selection and does not replace it.
void TestFixtureArrange::select(const QList<Fixture*>& fixtures)
{
    for (Fixture* f : fixtures)
        f->setActive(true);
    // Called directly, so that the layer knows the new selection before an action is triggered.
    m_layer->handleFixtureActivated_DPC();
}

// trigger has no effect on a disabled QAction. Enabling it first lets the tests reach the handler
// with too few fixtures selected, or none. An unknown name fails the test but returns from this
// helper only.
void TestFixtureArrange::trigger(const char* action)
{
    QAction* a = m_layer->findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->setEnabled(true);
    a->trigger();
}

Positions TestFixtureArrange::positions(const QList<Fixture*>& fixtures)
{
    Positions result;
    for (const Fixture* f : fixtures)
        result.append(QPointF(f->x(), f->y()));
    return result;
}

// Gives an empty string when the history is empty, which flip uses as its sign for no step.
QString TestFixtureArrange::lastStep() const
{
    const Command* last = UndoManager::Instance()->lastCommand();
    return last ? last->description() : QString();
}

// Follows one output of the fake controller to the first port of its first supply. Output 0 leads
// to the port offered as "Supply Port 1", output 1 to "Supply Port 2".
PowerSupplyPort* TestFixtureArrange::supplyPort(int output) const
{
    Controller* own = ControllerModel::Instance()->fakeController();
    return own->portList().at(output)->supplyList().first()->portList().first();
}

// --- align, distribute, flip ---

void TestFixtureArrange::align_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Positions>("expected");

    // a: (10, 20) 50 x 40; b: (100, 80) 20 x 10. Box: 10..120 by 20..90.
    QTest::newRow("top") << "alignTopAction" << Positions{{10, 20}, {100, 20}};
    // The box's far edge less each fixture's own size: 90 - 40 = 50 and 90 - 10 = 80. Aligning
    // right works the same way from 120, with 120 - 50 = 70 and 120 - 20 = 100.
    QTest::newRow("bottom") << "alignBottomAction" << Positions{{10, 50}, {100, 80}};
    QTest::newRow("left") << "alignLeftAction" << Positions{{10, 20}, {10, 80}};
    QTest::newRow("right: max x 120") << "alignRightAction" << Positions{{70, 20}, {100, 80}};
    // The middle of the box is y = (20 + 90) / 2 = 55; less half the heights, 20 and 5, that gives
    // 35 and 50.
    QTest::newRow("horizontal centre lines up y") << "alignHorizontalCenterAction" << Positions{{10, 35}, {100, 50}};
    // The middle is x = (10 + 120) / 2 = 65; less half the widths, 25 and 10, that gives 40 and
    // 55.
    QTest::newRow("vertical centre lines up x") << "alignVerticalCenterAction" << Positions{{40, 20}, {55, 80}};
}

void TestFixtureArrange::align()
{
    QFETCH(QString, action);
    QFETCH(Positions, expected);

    Fixture* a = place(10, 20, 50, 40);
    Fixture* b = place(100, 80, 20, 10);
    a->setRotation(30); // the unturned box counts; rotation stays
    select({a, b});
    // Cleared after placing and selecting, so that the count below is the action's alone.
    UndoManager::Instance()->clear();
    trigger(qPrintable(action));
    QCOMPARE(positions({a, b}), expected);
    QCOMPARE(a->rotation(), 30.0);
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Align Fixtures"));
    UndoManager::Instance()->undo();
    // The extra parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    QCOMPARE(positions({a, b}), (Positions{{10, 20}, {100, 80}}));
}

void TestFixtureArrange::alignNeedsTwoAndAlwaysRecords()
{
    Fixture* a = place(10, 20, 50, 40);
    Fixture* b = place(10, 80, 20, 10);
    select({a});
    UndoManager::Instance()->clear();
    // With a single fixture there is nothing to align to, and no step is recorded.
    trigger("alignLeftAction");
    QCOMPARE(steps(), 0);

    select({a, b});
    trigger("alignLeftAction"); // already aligned: still the user's step
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Align Fixtures"));
    // Goes past the actions with the bare value 7, for which the handler records nothing: the
    // count stays at 1.
    m_layer->handleAlignSelectedFixtures(ILayer::Alignment(7));
    QCOMPARE(steps(), 1);
}

void TestFixtureArrange::distribute_data()
{
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QList<double>>("centres"); // in selection order
    QTest::addColumn<QList<double>>("expected");
    QTest::addColumn<int>("stepsAdded");

    // The outer two stay and the middle one goes to (100 + 200) / 2 = 150.
    QTest::newRow("three: the middle to the midpoint")
        << true << QList<double>{100, 110, 200} << QList<double>{100, 150, 200} << 1;
    // Sorted, the centres are 100, 105, 130 and 400, and the gap becomes (400 - 100) / 3 = 100. So
    // 105 moves to 200 and 130 to 300, listed here in the order of selection.
    QTest::newRow("four, out of order, vertical")
        << false << QList<double>{400, 105, 100, 130} << QList<double>{400, 200, 100, 300} << 1;
    // Unlike aligning, spreading fewer than three fixtures leaves no step, as there is none
    // between the outer ones.
    QTest::newRow("two: nothing moves, no step") << true << QList<double>{100, 300} << QList<double>{100, 300} << 0;
    QTest::newRow("one: no step") << true << QList<double>{100} << QList<double>{100} << 0;
}

void TestFixtureArrange::distribute()
{
    QFETCH(bool, horizontal);
    QFETCH(QList<double>, centres);
    QFETCH(QList<double>, expected);
    QFETCH(int, stepsAdded);

    QList<Fixture*> fixtures;
    for (int i = 0; i < centres.size(); ++i) {
        // Sizes differ, so centres and edges do.
        const double size = 10 + 4 * i;
        // From the wanted centre to the leading edge that place takes: the second fixture is 14
        // long, so a centre of 110 starts at 103.
        const double c = centres.at(i) - size / 2;
        fixtures << (horizontal ? place(c, 50 * i, size, 10) : place(50 * i, c, 10, size));
    }
    select(fixtures);
    UndoManager::Instance()->clear();
    trigger(horizontal ? "distributeHorizontalCentersAction" : "distributeVerticalCentersAction");
    // Centres are worked out again from position and size, because those are what gets evenly
    // spaced, not the edges.
    QList<double> got;
    for (const Fixture* f : fixtures)
        got << (horizontal ? f->x() + f->width() / 2 : f->y() + f->height() / 2);
    QCOMPARE(got, expected);
    QCOMPARE(steps(), stepsAdded);
    if (stepsAdded)
        QCOMPARE(lastStep(), QString("Distribute Fixtures"));
}

void TestFixtureArrange::flip_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("count");
    QTest::addColumn<Positions>("expected");
    QTest::addColumn<QString>("step");

    // a: (0, 10) 100 x 50; b: (200, 110) 10 x 5. Only leading edges mirror.
    QTest::newRow("horizontally") << "flipHorizontalAction" << 2 << Positions{{200, 10}, {0, 110}}
                                  << "Flip Fixtures Horizontally";
    // Each edge becomes the smallest plus the largest edge less itself: 10 + 110 - 10 = 110 and 10
    // + 110 - 110 = 10. The heights 50 and 5 play no part.
    QTest::newRow("vertically") << "flipVerticalAction" << 2 << Positions{{0, 110}, {200, 10}}
                                << "Flip Fixtures Vertically";
    // A lone fixture has the same smallest and largest edge and so mirrors onto itself, but the
    // step is recorded all the same.
    QTest::newRow("one fixture stays, one step")
        << "flipHorizontalAction" << 1 << Positions{{0, 10}, {200, 110}} << "Flip Fixtures Horizontally";
    QTest::newRow("none: no step") << "flipVerticalAction" << 0 << Positions{{0, 10}, {200, 110}} << QString();
}

void TestFixtureArrange::flip()
{
    QFETCH(QString, action);
    QFETCH(int, count);
    QFETCH(Positions, expected);
    QFETCH(QString, step);

    Fixture* a = place(0, 10, 100, 50);
    Fixture* b = place(200, 110, 10, 5);
    // Selects the first count fixtures. Both positions are compared afterwards, so one left
    // unselected must not move.
    select(QList<Fixture*>{a, b}.mid(0, count));
    UndoManager::Instance()->clear();
    trigger(qPrintable(action));
    QCOMPARE(positions({a, b}), expected);
    QCOMPARE(steps(), step.isEmpty() ? 0 : 1);
    QCOMPARE(lastStep(), step);
}

// --- port association ---

void TestFixtureArrange::associatePatchesWithoutReaddressing()
{
    Fixture* a = place(0, 0, 40, 40);
    Fixture* b = place(100, 0, 40, 40, false);
    // The second fixture has an address but no port, the first has both. Association changes the
    // port and has to leave either address as it was.
    b->setNodeAddress(0, 200);
    const QList<int> before{a->nodeAddress(0), b->nodeAddress(0)};
    QCOMPARE(a->portUid(), supplyPort(0)->uid());
    select({a, b});
    UndoManager::Instance()->clear();

    ScriptedPrompts prompts;
    // The answer has to match one of the offered items, and it is queued before the action asks.
    prompts.answerText("Supply Port 2");
    trigger("associateAction");
    QCOMPARE(prompts.lastCall().kind, QString("list"));
    QCOMPARE(prompts.lastCall().label, QString("Choose a port to associate the selected fixtures"));
    QCOMPARE(prompts.lastCall().items, (QStringList{"Supply Port 1", "Supply Port 2"}));
    QCOMPARE(a->portUid(), supplyPort(1)->uid());
    QCOMPARE(b->portUid(), supplyPort(1)->uid());
    QCOMPARE((QList<int>{a->nodeAddress(0), b->nodeAddress(0)}), before);
    // The link is kept on both sides: the fixture knows its port and the port lists the fixture.
    QVERIFY(supplyPort(1)->listFixtures().contains(b));
    QCOMPARE(steps(), 1);
    QCOMPARE(lastStep(), QString("Associate Fixtures"));

    UndoManager::Instance()->undo();
    QCOMPARE(a->portUid(), supplyPort(0)->uid());
    // Undo returns each fixture to its own earlier state, the first to port 0 and the second to no
    // port.
    QVERIFY(b->portUid().isEmpty());
    QCOMPARE((QList<int>{a->nodeAddress(0), b->nodeAddress(0)}), before);
}

void TestFixtureArrange::repeatedPortNamesEachPatchTheirOwnPort_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("output");
    QTest::newRow("first") << "Supply Port 1" << 0;
    QTest::newRow("second, counted") << "Supply Port 1 (2)" << 1;
}

void TestFixtureArrange::repeatedPortNamesEachPatchTheirOwnPort()
{
    QFETCH(QString, choice);
    QFETCH(int, output);

    // Both ports now carry the same name. The chooser adds a count to the second, and the chosen
    // text has to lead to the right one of the two.
    QVERIFY(supplyPort(1)->setPortName("Supply Port 1"));
    Fixture* f = place(0, 0, 40, 40, false);
    f->setNodeAddress(0, 0);
    select({f});
    ScriptedPrompts prompts;
    prompts.answerText(choice);
    trigger("associateAction");
    QCOMPARE(prompts.lastCall().items, (QStringList{"Supply Port 1", "Supply Port 1 (2)"}));
    QCOMPARE(f->portUid(), supplyPort(output)->uid());
}

void TestFixtureArrange::associateRefusesWhatDoesNotFit()
{
    Fixture* fits = place(0, 0, 40, 40, false);
    Fixture* late = place(100, 0, 40, 40, false);
    fits->setNodeAddress(0, 0);
    late->setNodeAddress(0, 510); // three bytes: 510..512, one past the universe
    select({fits, late});
    UndoManager::Instance()->clear();

    ScriptedPrompts prompts;
    prompts.answerText("Supply Port 1");
    trigger("associateAction");
    // The message comes after the port has been chosen, so the last call is no longer the list.
    QCOMPARE(prompts.lastCall().kind, QString("message"));
    QCOMPARE(prompts.lastCall().request.text, QString("Fixture addresses don't fit on the specified port."));
    QVERIFY(prompts.lastCall().request.title.endsWith(" Error"));
    // It is all or nothing: the fixture that would fit is not patched either.
    QVERIFY(fits->portUid().isEmpty());
    QVERIFY(late->portUid().isEmpty());
    QCOMPARE(late->nodeAddress(0), 510);
    QCOMPARE(steps(), 0);
}

void TestFixtureArrange::associateOverlapsBecomeConflicts()
{
    Fixture* on = place(0, 0, 40, 40);
    Fixture* off = place(100, 0, 40, 40, false);
    // Gives both fixtures the same address. The second has no port yet, so the port sees no
    // conflict until the association.
    off->setNodeAddress(0, on->nodeAddress(0));
    QVERIFY(supplyPort(0)->conflictingNodes().isEmpty());
    select({off});
    ScriptedPrompts prompts;
    prompts.answerText("Supply Port 1");
    trigger("associateAction");
    QCOMPARE(off->portUid(), supplyPort(0)->uid());
    QCOMPARE(off->nodeAddress(0), on->nodeAddress(0));
    // Unlike addresses past the end of the universe, an overlap is accepted, and the nodes of both
    // fixtures are reported.
    QCOMPARE(supplyPort(0)->conflictingNodes().size(), 2);
}

void TestFixtureArrange::associateCancelledLeavesNoStep()
{
    Fixture* f = place(0, 0, 40, 40);
    ScriptedPrompts prompts;
    // Nothing selected: the chooser is still asked, nothing is recorded.
    prompts.answerText("Supply Port 2");
    trigger("associateAction");
    QCOMPARE(prompts.calls.size(), 1);
    // Placing a fixture records nothing, so the history is still as empty as init left it.
    QCOMPARE(steps(), 0);

    select({f});
    UndoManager::Instance()->clear();
    // Closing the chooser without a choice leaves the fixture on its port and the history empty.
    prompts.answerCancel();
    trigger("associateAction");
    QCOMPARE(f->portUid(), supplyPort(0)->uid());
    QCOMPARE(steps(), 0);
}

void TestFixtureArrange::unassociate()
{
    Fixture* on = place(0, 0, 40, 40);
    Fixture* off = place(100, 0, 40, 40, false);
    // Kept to show that losing the port does not change the fixture's address.
    const int address = on->nodeAddress(0);
    select({off});
    UndoManager::Instance()->clear();
    ScriptedPrompts prompts;
    trigger("unassociateAction");
    QCOMPARE(steps(), 1); // nothing to see, still the user's step
    QCOMPARE(lastStep(), QString("Unassociate Fixtures"));
    QVERIFY(prompts.calls.isEmpty());

    // Adds to the selection made above; the fixture without a port is not switched off here.
    select({on});
    trigger("unassociateAction");
    QVERIFY(on->portUid().isEmpty());
    QCOMPARE(on->nodeAddress(0), address);
    QVERIFY(!supplyPort(0)->listFixtures().contains(on));
    // Takes back the second step only, which puts the fixture on its port again and into the
    // port's list.
    UndoManager::Instance()->undo();
    QCOMPARE(on->portUid(), supplyPort(0)->uid());
    QVERIFY(supplyPort(0)->listFixtures().contains(on));
}

LP_TEST_MAIN(TestFixtureArrange)
#include "tst_fixturearrange.moc"
