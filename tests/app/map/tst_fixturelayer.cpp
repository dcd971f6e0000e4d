#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "map/marquee.h"
#include "project/fixture.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "shell/preferences.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/testmain.h"

#include <QPointer>
#include <QSignalSpy>

// A device controller that plays live and keeps every frame it was handed.
class RecordingController : public Controller
{
    Q_OBJECT
public:
    explicit RecordingController(int outputs) : Controller(nullptr, ControllerType::Os3)
    {
        setUid("{recording}");
        for (int i = 0; i < outputs; ++i)
            createNewControllerPort();
    }
    bool livePlayEnabled() override { return live; }
    bool writeLivePlayFrame(QList<char*>& buffers) override
    {
        QList<QByteArray> frame;
        for (char* b : buffers)
            frame << QByteArray(b, 512);
        frames << frame;
        return true;
    }
    bool live = true;
    QList<QList<QByteArray>> frames;
};

class TestFixtureLayer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addRemoveExpunge();
    void deleteAndUndoRestorePortAndAddresses();
    void removalRequestDeletesOnlySelectedFixtures();
    void selectionChangesAreBatched();
    void expungedFixtureWithPendingChangeIsSkipped();
    void identificationFrame();
    void identificationFrameNeedsLivePlayAndTheLayer();
    void leavingTheLayerEndsTheMarqueeAndEnablesUndo();
    void clearDeletesEverything();

private:
    // An 8-bit RGB fixture of n nodes, patched into the project's controller and on the map.
    Fixture* addPatched(int nodes);

    MapWidget* m_map = nullptr;
    FixtureLayer* m_layer = nullptr;
};

void TestFixtureLayer::init()
{
    Preferences::Instance()->setGridSize(30);
    Preferences::Instance()->setSnapToGrid(true);
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    m_map->setActiveLayer(FixtureLayerType);
    m_layer = m_map->fixtureLayer();
}

void TestFixtureLayer::cleanup()
{
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

Fixture* TestFixtureLayer::addPatched(int nodes)
{
    auto* f = new Fixture(m_layer, *m_layer, 0, "", 0);
    for (int i = 0; i < nodes; ++i)
        f->addNode(*new Node(*m_map, f, -1, 10.0 * i, 0, 10, 10, Node::Rectangle));
    ControllerModel::Instance()->insertFixture(f);
    m_layer->addFixture(f);
    return f;
}

void TestFixtureLayer::addRemoveExpunge()
{
    QSignalSpy added(m_layer, &FixtureLayer::fixtureAdded);
    QSignalSpy deleted(m_layer, &FixtureLayer::fixtureDeleted);
    Fixture* f = addPatched(2);
    QCOMPARE(added.count(), 1);
    QCOMPARE(m_layer->lastFixtureAdded(), f);
    QCOMPARE(m_layer->fixtures().value(f->uid()), f);
    QCOMPARE(m_layer->uid2node(f->node(1)->uid()), f->node(1));
    QVERIFY(!m_layer->uid2node(f->uid())); // a fixture is not a node

    QPointer<Fixture> guard(f);
    m_layer->removeFixture(f);
    QCOMPARE(deleted.count(), 1);
    QVERIFY(m_layer->fixtures().isEmpty());
    QCOMPARE(m_layer->removedFixtures().value(f->uid()), f);
    m_layer->expungeFixture("{not there}");
    QVERIFY(guard);
    m_layer->addFixture(f); // back from the removed table
    QVERIFY(m_layer->removedFixtures().isEmpty());
    m_layer->removeFixture(f);
    m_layer->expungeFixture(f->uid());
    QVERIFY(guard.isNull());
}

void TestFixtureLayer::deleteAndUndoRestorePortAndAddresses()
{
    addPatched(1);
    Fixture* f = addPatched(3);
    const QString port = f->portUid();
    QVERIFY(!port.isEmpty());
    const QList<int> addresses{f->nodeAddress(0), f->nodeAddress(1), f->nodeAddress(2)};
    QCOMPARE(addresses, (QList<int>{3, 6, 9}));

    Command* del = m_layer->createDeleteFixtureCommand(nullptr, f);
    QVERIFY(del->execute());
    QCOMPARE(del->description(), QString("Delete Fixture"));
    QVERIFY(f->portUid().isEmpty());
    QVERIFY(!m_layer->fixtures().contains(f->uid()));

    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->fixtures().value(f->uid()), f);
    QCOMPARE(f->portUid(), port);
    QCOMPARE((QList<int>{f->nodeAddress(0), f->nodeAddress(1), f->nodeAddress(2)}), addresses);
    QCOMPARE(f->node(0)->port(), ControllerModel::Instance()->powerSupplyPort(port));

    UndoManager::Instance()->redo();
    QVERIFY(!m_layer->fixtures().contains(f->uid()));
    QVERIFY(f->portUid().isEmpty());
}

void TestFixtureLayer::removalRequestDeletesOnlySelectedFixtures()
{
    Fixture* a = addPatched(1);
    Fixture* b = addPatched(1);
    const int before = UndoManager::Instance()->undoCount();
    m_layer->handleRemoveFixtureRequest({a, b});
    QCOMPARE(UndoManager::Instance()->undoCount(), before); // none selected: nothing runs
    QCOMPARE(m_layer->fixtures().size(), 2);

    m_layer->selection()->addFixture(b);
    m_layer->handleRemoveFixtureRequest({a, b});
    QCOMPARE(UndoManager::Instance()->undoCount(), before + 1);
    QVERIFY(m_layer->fixtures().contains(a->uid()));
    QVERIFY(!m_layer->fixtures().contains(b->uid()));
    QCOMPARE(m_layer->selection()->count(), 0);
}

void TestFixtureLayer::selectionChangesAreBatched()
{
    QList<Fixture*> fixtures;
    for (int i = 0; i < 5; ++i)
        fixtures << addPatched(1);
    QSignalSpy changed(m_layer, &FixtureLayer::fixtureSelectionChanged);
    // 50 flips in one gesture, ending with fixtures 0, 2 and 4 selected.
    for (int round = 0; round < 10; ++round) {
        for (int i = 0; i < 5; ++i)
            m_layer->handleFixtureActivated(fixtures.at(i)->uid(), round % 2 == 0 || i % 2 == 0);
    }
    m_layer->handleFixtureActivated("{not on the map}", true);
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 1000);
    QTest::qWait(250);
    QCOMPARE(changed.count(), 1);
    const QList<Fixture*> selected = changed.at(0).at(0).value<QList<Fixture*>>();
    QCOMPARE(selected.size(), 3);
    QVERIFY(selected.contains(fixtures.at(0)) && selected.contains(fixtures.at(2)) && selected.contains(fixtures.at(4)));
    QCOMPARE(m_layer->selectedFixtures().size(), 3);
}

void TestFixtureLayer::expungedFixtureWithPendingChangeIsSkipped()
{
    Fixture* f = addPatched(1);
    m_layer->handleFixtureActivated(f->uid(), true);
    m_layer->removeFixture(f);
    m_layer->expungeFixture(f->uid());
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(m_layer->selection()->count(), 0);
}

void TestFixtureLayer::identificationFrame()
{
    auto* live = new RecordingController(2);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());

    // Hint output 2, so the selected fixture lands there at addresses 0 and 3.
    Controller* own = ControllerModel::Instance()->fakeController();
    own->setLastModifiedControllerPort(own->portList().at(1));
    Fixture* f = addPatched(2);
    const QString output2 = own->portList().at(1)->supplyList().first()->portList().first()->uid();
    QCOMPARE(f->portUid(), output2);
    QCOMPARE(f->nodeAddress(0), 0);
    QCOMPARE(f->nodeAddress(1), 3);

    m_layer->selection()->addFixture(f); // selectionChanged writes the frame
    QVERIFY(!live->frames.isEmpty());
    const QList<QByteArray> frame = live->frames.last();
    QCOMPARE(frame.size(), 2);
    QCOMPARE(frame.at(0), QByteArray(512, 0));
    QByteArray expected(512, 0);
    expected[0] = char(255);
    expected[3] = char(255);
    QCOMPARE(frame.at(1), expected);

    // Nothing selected: every output dark.
    m_layer->selection()->removeFixture(f);
    QCOMPARE(live->frames.last(), (QList<QByteArray>{QByteArray(512, 0), QByteArray(512, 0)}));
}

void TestFixtureLayer::identificationFrameNeedsLivePlayAndTheLayer()
{
    auto* live = new RecordingController(1);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());
    Fixture* f = addPatched(1);

    live->live = false;
    m_layer->selection()->addFixture(f);
    QVERIFY(live->frames.isEmpty());

    live->live = true;
    m_map->setActiveLayer(NoLayer);
    m_layer->writeSelectionToController();
    QVERIFY(live->frames.isEmpty());

    // One output on the active controller, two on the project's: one frame.
    m_map->setActiveLayer(FixtureLayerType); // activating with a selection writes at once
    QCOMPARE(live->frames.size(), 1);
    QCOMPARE(live->frames.last().size(), 1);
    QCOMPARE(live->frames.last().at(0).at(0), char(255));
}

void TestFixtureLayer::leavingTheLayerEndsTheMarqueeAndEnablesUndo()
{
    m_layer->beginMarquee(10, 10);
    QVERIFY(m_layer->marquee()->dragging());
    QVERIFY(!UndoManager::Instance()->isEnabled());
    m_map->setActiveLayer(NoLayer);
    QVERIFY(!m_layer->marquee()->dragging());
    QVERIFY(UndoManager::Instance()->isEnabled());

    // Deactivating without a marquee leaves undo on as well.
    m_map->setActiveLayer(FixtureLayerType);
    UndoManager::Instance()->enable(false);
    m_map->setActiveLayer(NoLayer);
    QVERIFY(UndoManager::Instance()->isEnabled());
}

void TestFixtureLayer::clearDeletesEverything()
{
    QSignalSpy clearing(m_layer, &FixtureLayer::clearingLayer);
    QPointer<Fixture> onMap = addPatched(1);
    QPointer<Fixture> removed = addPatched(1);
    m_layer->removeFixture(removed);
    m_layer->selection()->addFixture(onMap);
    QPointer<FixtureSelection> oldSelection = m_layer->selection();
    m_layer->clear();
    QCOMPARE(clearing.count(), 1);
    QVERIFY(onMap.isNull());
    QVERIFY(removed.isNull());
    QVERIFY(oldSelection.isNull());
    QCOMPARE(m_layer->selection()->count(), 0);
    QVERIFY(m_layer->fixtures().isEmpty() && m_layer->removedFixtures().isEmpty());
}

LP_TEST_MAIN(TestFixtureLayer)
#include "tst_fixturelayer.moc"
