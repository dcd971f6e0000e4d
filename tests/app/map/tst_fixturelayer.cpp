/*
 * Tests the fixture layer of a map: its tables of live and removed fixtures, batched selection,
 * undoable commands, XML loading and saving, node lookup, DMX output and painting. Each test works
 * on a map of its own that init() creates and cleanup() deletes, while the controller model, undo
 * manager, preferences and show model are shared singletons that have to be put back. Fixtures
 * mostly come from addPatched(), which gives them a port and consecutive addresses. Commands are
 * built by the layer, take effect and enter the undo stack on execute(), and are deleted by the
 * test when they are not executed.
 */
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "controllers/powersupply.h"
#include "controllers/powersupplyport.h"
#include "dmxmapper/dmxmapwidget.h"
#include "map/addresslayer.h"
#include "map/backgroundlayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "map/marquee.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/nodeprofile.h"
#include "selection/fixtureselection.h"
#include "shell/preferences.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "undo/pastefixturescommand.h"
#include "undo/macrocommand.h"
#include "undo/addfixturecommand.h"
#include "project/fixturefactory.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QPdfWriter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <memory>

#include "support/faketimers.h"
#include "support/messagecatcher.h"
#include "support/pairwiseconflicts.h"
#include "support/recordingcontroller.h"
#include "support/testmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>

class TestFixtureLayer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_timers.install(); }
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
    void nextFreePosition();
    void pasteLandsBelowTheLowestFixture();
    void unreadableClipboardFixtureIsSkipped();
    void pasteRedoGivesBackWhatUndoTook_data();
    void pasteRedoGivesBackWhatUndoTook();
    void selectionFlipsThroughFixtures();
    void addUndoRedoKeepsIdentityPortAndAddresses();
    void addWithModelMinusOneAddsModelZero();
    void addWithAddressListAndPortText();
    void selectDeselectDeleteSelected();
    void marqueeGuard();
    void boundaryAndExtent();
    void elementRoundTrip();
    void loadingSelectsStoredSelection();
    void dmxPageDragClampsIntoTheUniverse();
    void blackThenCommitWritesEveryPatchedNode();
    void livePreviewShowsOneColourEverywhere();
    void zoomToFitUsesTheContentMargins();
    void paintingNeedsAnActiveShow();
    void printingRestoresTheZoom();
    void printedPageShowsTheMapWholeWithoutHandles_data();
    void printedPageShowsTheMapWholeWithoutHandles();
    void tileStrokesStayOnePixelWide_data();
    void tileStrokesStayOnePixelWide();
    void uid2nodeFindsExactlyTheLiveNodes();
    void repeatedNodeUidAnswersTheFirstInTableOrder();
    void fullPortLoadsWithItsOverlaps();
    void nodeThePortRefusesLoadsOffIt_data();
    void nodeThePortRefusesLoadsOffIt();

private:
    // An 8-bit RGB fixture of n nodes, patched into the project's controller and on the map.
    Fixture* addPatched(int nodes);

    // The layer's batching timer runs on time the tests move by hand.
    FakeTimers m_timers;
    // Owned by the test and renewed for each one; m_layer points into it and is valid only as long
    // as the map is.
    MapWidget* m_map = nullptr;
    FixtureLayer* m_layer = nullptr;
};

// The grid of 30 and snapping decide the positions the paste and free-place tests expect. The
// fixture layer is made active because pasting patches fixtures, and selecting them sends frames,
// only while it is.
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
    // The undo stack goes first, because its commands refer to fixtures and to the layer that are
    // deleted with the map.
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

// The nodes start with address -1, meaning none yet, and insertFixture() gives them the next free
// ones. An 8-bit RGB node takes 3 bytes, so after a fixture of one node, a fixture of three gets
// 3, 6 and 9.
Fixture* TestFixtureLayer::addPatched(int nodes)
{
    auto* f = new Fixture(m_layer, *m_layer, 0, "RectangularFixture", 0);
    for (int i = 0; i < nodes; ++i)
        f->addNode(*new Node(*m_map, f, -1, 10.0 * i, 0, 10, 10, Node::Rectangle));
    ControllerModel::Instance()->insertFixture(f);
    m_layer->addFixture(f);
    return f;
}

// A removed fixture is kept alive in a second table, from which addFixture() can bring it back
// with the same uid; expungeFixture() is what destroys it. The QPointer turns null at that moment,
// so it shows that an unknown uid destroys nothing.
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

// Deleting unpatches the fixture but keeps the object, so the pointer f stays usable throughout.
// Undo must bring back the port and exact addresses, and connect the node to the real port object
// as well as to its uid.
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
    // The request names both fixtures, yet the selection decides: with nothing selected not even
    // an empty undo step may appear.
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
    // A uid the layer does not know is dropped when the batch is handled, without spoiling the
    // rest of it.
    m_layer->handleFixtureActivated("{not on the map}", true);
    // After 100 ms the batch is still held back; a further second of the hand-moved time lets it
    // out as one signal carrying the final selection.
    m_timers.advance(100);
    QCOMPARE(changed.count(), 0);
    m_timers.advance(1000);
    QCOMPARE(changed.count(), 1);
    const QList<Fixture*> selected = changed.at(0).at(0).value<QList<Fixture*>>();
    QCOMPARE(selected.size(), 3);
    for (int i : {0, 2, 4})
        QVERIFY(selected.contains(fixtures.at(i)));
    QCOMPARE(m_layer->selectedFixtures().size(), 3);
}

// The change waits under the fixture's uid while the fixture itself is destroyed. Handling the
// batch must look the uid up again and pass over it, not use a pointer from before.
void TestFixtureLayer::expungedFixtureWithPendingChangeIsSkipped()
{
    Fixture* f = addPatched(1);
    m_layer->handleFixtureActivated(f->uid(), true);
    m_layer->removeFixture(f);
    m_layer->expungeFixture(f->uid());
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(m_layer->selection()->count(), 0);
}

// While fixtures are selected, the active controller gets a frame with 255 on the first channel of
// each selected node and 0 elsewhere. Each output has its own array of 512 bytes, so a fixture on
// output 2 must leave output 1 dark.
void TestFixtureLayer::identificationFrame()
{
    auto* live = new RecordingController(2);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());

    // Hint output 2, so the selected fixture lands there at addresses 0 and 3.
    Controller* own = ControllerModel::Instance()->fakeController();
    // Patching starts from the port modified last, so this sends the next fixture to output 2,
    // where it gets addresses from 0 because nothing else is there.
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

    // A batch of selection changes sends one frame, not one per change.
    Fixture* g = addPatched(1);
    // Counted after g is patched, so only what the two selection changes send is measured. g takes
    // address 6, behind the two nodes of f.
    const int sent = live->frames.size();
    m_layer->handleFixtureActivated(f->uid(), true);
    m_layer->handleFixtureActivated(g->uid(), true);
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(live->frames.size(), sent + 1);
    expected[g->nodeAddress(0)] = char(255); // g follows f on output 2
    QCOMPARE(live->frames.last().at(1), expected);

}

// Three conditions are tried in turn: a controller that is not live gets nothing, a layer that is
// not active sends nothing, and activating the layer with a selection sends without a further
// call.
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
    // The frame has as many arrays as the active controller has outputs, here one, although the
    // project's own controller has two.
    QCOMPARE(live->frames.last().size(), 1);
    QCOMPARE(live->frames.last().at(0).at(0), char(255));
}

// A marquee switches undo off while it is dragged. Leaving the layer in the middle of one must end
// it and switch undo on again, or the rest of the program would stay without undo.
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

// Fixtures in the removed table go as well as those on the map. The selection object is replaced
// by a new one, so a pointer to it must not be kept across clear().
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

// The x stays at one grid step from the left whatever the fixtures' own x is; only y moves below
// the lowest one.
void TestFixtureLayer::nextFreePosition()
{
    double x = -1, y = -1;
    m_layer->getNextAvailPosition(x, y);
    QCOMPARE(QPointF(x, y), QPointF(30, 30));
    Fixture* f = addPatched(1);
    f->setLocation(100, 200);
    f->setHeight(75); // ends at 275: next row at 305, snapped to 300
    m_layer->getNextAvailPosition(x, y);
    QCOMPARE(QPointF(x, y), QPointF(30, 300));
}

namespace {

// Builds the element a paste reads, with one child per fixture in list order. An empty list gives
// a root without children, which the marquee test uses.
QDomElement copiedFixtures(QDomDocument& doc, const QList<Fixture*>& fixtures)
{
    QDomElement root = doc.createElement("CopiedFixtures");
    doc.appendChild(root);
    for (Fixture* f : fixtures) {
        bool ok = false;
        root.appendChild(f->createElement(doc, ok));
    }
    return root;
}

} // namespace

void TestFixtureLayer::pasteLandsBelowTheLowestFixture()
{
    Fixture* lowest = addPatched(1);
    lowest->setLocation(0, 240);
    lowest->setHeight(50); // ends at 290

    // Three fixtures whose least x and y are 500 and 40, kept apart from the map.
    MapWidget source;
    QList<Fixture*> originals;
    // The group's top left corner is (500, 40), which no single fixture occupies. It is moved to
    // (30, 300), so the three land at (30, 360), (150, 300) and (90, 330).
    const QList<QPointF> places{QPointF(500, 100), QPointF(620, 40), QPointF(560, 70)};
    for (const QPointF& p : places) {
        Fixture* f = FixtureFactory::CreateFixture(source.fixtureLayer(), *source.fixtureLayer(), 0, -1);
        f->setLocation(p.x(), p.y());
        originals << f;
    }
    QDomDocument doc;
    QDomElement root = copiedFixtures(doc, originals);

    const int steps = UndoManager::Instance()->undoCount();
    PasteFixturesCommand* paste = m_layer->createPasteFixturesCommand(root, nullptr);
    QVERIFY(paste);
    QCOMPARE(paste->fixtures().size(), 3);
    QVERIFY(m_layer->fixtures().size() == 1); // built, not yet on the map
    QVERIFY(paste->execute());
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(paste->description(), QString("Paste Fixtures"));
    QCOMPARE(m_layer->fixtures().size(), 4);

    // The grid point of (30, 320) is (30, 300); offsets between them are kept.
    const QList<Fixture*> pasted = paste->fixtures();
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(pasted.at(i)->x(), places.at(i).x() - 500 + 30);
        QCOMPARE(pasted.at(i)->y(), places.at(i).y() - 40 + 300);
        QVERIFY(pasted.at(i)->uid() != originals.at(i)->uid());
        QVERIFY(!pasted.at(i)->portUid().isEmpty()); // patched: the fixture layer is active
    }

    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->fixtures().size(), 1);
    QCOMPARE(m_layer->removedFixtures().size(), 3);
    // A new step drops the undone paste: its fixtures are destroyed.
    QPointer<Fixture> gone = pasted.first();
    Command* add = m_layer->createAddFixtureCommand(nullptr, 0, -1, -1);
    QVERIFY(add->execute());
    QVERIFY(gone.isNull());
    QVERIFY(m_layer->removedFixtures().isEmpty());
}

void TestFixtureLayer::unreadableClipboardFixtureIsSkipped()
{
    // A good fixture between two that do not read: the paste ends, with the good one.
    MapWidget source;
    Fixture* good = FixtureFactory::CreateFixture(source.fixtureLayer(), *source.fixtureLayer(), 0, -1);
    QDomDocument doc;
    QDomElement root = copiedFixtures(doc, {good});
    // A negative width makes the element unreadable. One stands before and one after the good
    // fixture, so both going on after a failure and ending on one are covered.
    QDomElement bad = doc.createElement("Fixture");
    bad.setAttribute("width", "-5");
    root.insertBefore(bad, root.firstChild());
    // A DOM node has one place in the tree; appending the same element again would move it, so a
    // clone is added.
    root.appendChild(bad.cloneNode(true));
    PasteFixturesCommand* paste = m_layer->createPasteFixturesCommand(root, nullptr);
    QVERIFY(paste);
    QCOMPARE(paste->fixtures().size(), 1);
    QCOMPARE(paste->fixtures().first()->type(), good->type());
    QCOMPARE(paste->description(), QString("Paste Fixture"));
    // It was never executed, so the undo manager does not hold it and the test has to delete it.
    delete paste;
}

// Pasted on the map the fixtures are patched, on the Patch page's "Not
// Associated" tab they are not: redo gives each back as the paste left it.
void TestFixtureLayer::pasteRedoGivesBackWhatUndoTook_data()
{
    QTest::addColumn<bool>("onPatchPage");
    QTest::newRow("on the map") << false;
    QTest::newRow("not associated, on the Patch page") << true;
}

void TestFixtureLayer::pasteRedoGivesBackWhatUndoTook()
{
    QFETCH(bool, onPatchPage);
    // Takes addresses 0 to 5, so the pasted fixtures do not start at 0 and a redo that restarted
    // there would show.
    addPatched(2);
    MapWidget source;
    QList<Fixture*> originals;
    for (int i = 0; i < 3; ++i)
        originals << FixtureFactory::CreateFixture(source.fixtureLayer(), *source.fixtureLayer(), 12, -1);
    QDomDocument doc;
    QDomElement root = copiedFixtures(doc, originals);
    if (onPatchPage) {
        m_map->setActiveLayer(AddressLayerType);
        // The tab for fixtures without a port is the last one, after those of the ports; the check
        // below makes sure the layer sees it as the current one.
        QTabBar* tabs = m_map->addressLayer()->widget()->portTabBar();
        tabs->setCurrentIndex(tabs->count() - 1);
        QCOMPARE(m_layer->activeAddressLayerPort(), QString("Not Associated"));
    }
    PasteFixturesCommand* paste = m_layer->createPasteFixturesCommand(root, nullptr);
    QVERIFY(paste && paste->execute());
    // Writes port and the first two addresses as one text per fixture, so a single comparison
    // covers all three fixtures.
    auto where = [&paste] {
        QStringList at;
        for (const Fixture* f : paste->fixtures())
            at << QStringLiteral("%1@%2,%3").arg(f->portUid()).arg(f->nodeAddress(0)).arg(f->nodeAddress(1));
        return at;
    };
    const QStringList pasted = where();
    QCOMPARE(paste->fixtures().first()->portUid().isEmpty(), onPatchPage);
    // Twice, because the second redo starts from what the first one restored and not from the
    // original paste.
    for (int round = 0; round < 2; ++round) {
        UndoManager::Instance()->undo();
        UndoManager::Instance()->redo();
        QCOMPARE(where(), pasted);
    }
}

// Reaches the batching through Fixture::setActive() instead of calling the layer's handler. Of the
// 5 rounds the last is number 4, an even one, so all ten end up selected after 50 changes and one
// signal.
void TestFixtureLayer::selectionFlipsThroughFixtures()
{
    QList<Fixture*> fixtures;
    for (int i = 0; i < 10; ++i)
        fixtures << addPatched(1);
    QSignalSpy changed(m_layer, &FixtureLayer::fixtureSelectionChanged);
    for (int round = 0; round < 5; ++round) {
        for (Fixture* f : fixtures)
            f->setActive(round % 2 == 0);
    }
    QCOMPARE(changed.count(), 0);
    m_timers.advance(1000);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_layer->selectedFixtures().size(), 10);
}

// Redo must bring back the same object, not build a new fixture: later steps on the stack refer to
// it by pointer or uid. Its first address is 6 because the fixture before it has two nodes of 3
// bytes.
void TestFixtureLayer::addUndoRedoKeepsIdentityPortAndAddresses()
{
    addPatched(2);
    Command* add = m_layer->createAddFixtureCommand(nullptr, 0, -1, -1);
    QVERIFY(add->execute());
    QCOMPARE(add->description(), QString("Add Fixture"));
    Fixture* f = m_layer->lastFixtureAdded();
    const QString uid = f->uid();
    const QString port = f->portUid();
    QVERIFY(!port.isEmpty());
    QList<int> addresses;
    for (int i = 0; i < f->nodeCount(); ++i)
        addresses << f->nodeAddress(i);
    QCOMPARE(addresses.first(), 6);

    UndoManager::Instance()->undo();
    QVERIFY(!m_layer->fixtures().contains(uid));
    QVERIFY(f->portUid().isEmpty());
    UndoManager::Instance()->redo();
    QCOMPARE(m_layer->fixtures().value(uid), f);
    QCOMPARE(f->portUid(), port);
    QList<int> again;
    for (int i = 0; i < f->nodeCount(); ++i)
        again << f->nodeAddress(i);
    QCOMPARE(again, addresses);
}

void TestFixtureLayer::addWithModelMinusOneAddsModelZero()
{
    // The factory method returns the base class; the cast gives access to fixture(). The position
    // (40, 70) is off the grid of 30 and must be kept as given.
    auto* add = static_cast<AddFixtureCommand*>(m_layer->createAddFixtureCommand(nullptr, -1, 40.0, 70.0, -1, -1));
    QVERIFY(add->execute());
    Fixture* f = add->fixture();
    QCOMPARE(f->type(), 0);
    QCOMPARE(f->x(), 40.0);
    QCOMPARE(f->y(), 70.0);
    // Made without a parent as a reference for the model's own size and node count, and therefore
    // deleted here.
    Fixture* model = FixtureFactory::CreateFixture(nullptr, *m_layer, 0, -1);
    QCOMPARE(f->width(), model->width()); // width and height 0 keep the model's size
    QCOMPARE(f->nodeCount(), model->nodeCount());
    delete model;
}

void TestFixtureLayer::addWithAddressListAndPortText()
{
    AddFixtureCommand::Settings settings;
    settings.type = 0;
    settings.name = "Stage left";
    settings.portText = "2";
    settings.supplyText = "Supply on Output 2";
    // Addresses in the settings count from 1 as users see them, those of a node from 0, so 101
    // becomes 100. The port number counts from 1 too, so "2" is the entry at index 1.
    settings.address = 101;
    auto* add = new AddFixtureCommand(nullptr, *m_layer, settings);
    QVERIFY(add->execute());
    Fixture* f = add->fixture();
    QCOMPARE(f->name(), QString("Stage left"));
    QCOMPARE(f->nodeAddress(0), 100);
    Controller* own = ControllerModel::Instance()->fakeController();
    QCOMPARE(f->portUid(), own->portList().at(1)->supplyList().first()->portList().first()->uid());

    // A port number without a supply text leaves the fixture unpatched.
    settings.supplyText.clear();
    auto* unpatched = new AddFixtureCommand(nullptr, *m_layer, settings);
    QVERIFY(unpatched->execute());
    QVERIFY(unpatched->fixture()->portUid().isEmpty());
}

void TestFixtureLayer::selectDeselectDeleteSelected()
{
    Fixture* a = addPatched(1);
    Fixture* b = addPatched(1);
    Command* all = m_layer->createSelectAllFixturesCommand(nullptr);
    QCOMPARE(all->description(), QString("Select All Fixtures"));
    QVERIFY(all->execute());
    QVERIFY(a->active() && b->active());
    // The command makes the fixtures active at once, but selectedFixtures() follows with the
    // batch, so it is flushed before the count.
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(m_layer->selectedFixtures().size(), 2);

    // Everything selected: nothing left to select, an empty macro.
    auto* none = static_cast<MacroCommand*>(m_layer->createSelectAllFixturesCommand(nullptr));
    QCOMPARE(none->commandCount(), 0);
    delete none;

    MacroCommand* pick = m_layer->createSelectFixturesCommand(nullptr, {a});
    QCOMPARE(pick->description(), QString("Select all Fixtures"));
    QCOMPARE(pick->commandCount(), 1);
    delete pick;

    Command* del = m_layer->createDeleteSelectedFixturesCommand(nullptr);
    QCOMPARE(del->description(), QString("Delete Fixtures"));
    QVERIFY(del->execute());
    QVERIFY(m_layer->fixtures().isEmpty());
    // One undo brings both fixtures back, so deleting a selection is a single step, and their
    // ports return with them.
    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->fixtures().size(), 2);
    QVERIFY(!a->portUid().isEmpty());

    Command* deselect = m_layer->createDeselectAllFixturesCommand(nullptr);
    QCOMPARE(deselect->description(), QString("Deselect All Fixtures"));
    delete deselect;
}

// During a marquee the layer hands out no command for deleting, selecting, deselecting or pasting:
// each call returns null, which callers have to check for. After endMarquee() the same call gives
// a command again.
void TestFixtureLayer::marqueeGuard()
{
    addPatched(1);
    m_layer->beginMarquee(5, 5);
    QDomDocument doc;
    QDomElement root = copiedFixtures(doc, {});
    QVERIFY(!m_layer->createDeleteSelectedFixturesCommand(nullptr));
    QVERIFY(!m_layer->createSelectAllFixturesCommand(nullptr));
    QVERIFY(!m_layer->createDeselectAllFixturesCommand(nullptr));
    QVERIFY(!m_layer->createPasteFixturesCommand(root, nullptr));
    m_layer->endMarquee();
    QVERIFY(UndoManager::Instance()->isEnabled());
    Command* all = m_layer->createSelectAllFixturesCommand(nullptr);
    QVERIFY(all);
    delete all;
}

// The boundary is the box around the fixtures as they are now, while the extent reported by
// sizeChanged only grows.
void TestFixtureLayer::boundaryAndExtent()
{
    QCOMPARE(m_layer->boundaryRect(), QRectF(0, 0, 0, 0));
    QSignalSpy size(m_layer, &FixtureLayer::sizeChanged);
    Fixture* f = addPatched(1);
    f->setWidth(100);
    f->setHeight(50);
    f->setLocation(10, 20);
    QCOMPARE(m_layer->boundaryRect(), QRectF(10, 20, 100, 50));
    QVERIFY(size.count() >= 1);
    // The signal's second argument is the far corner of the content: 10 + 100 and 20 + 50. The
    // count above is only bounded from below, as each setter may report a change of its own.
    QCOMPARE(size.last().at(1).toPointF(), QPointF(110, 70));

    f->setLocation(400, 20); // beyond the right edge: wider
    QCOMPARE(size.last().at(1).toPointF(), QPointF(500, 70));
    const int emitted = size.count();
    f->setLocation(10, 20); // back: the extent never shrinks
    QCOMPARE(size.count(), emitted);

    f->setRotation(90);
    const QRectF turned = m_layer->boundaryRect();
    // A turned fixture keeps its location as the top left corner of the boundary; only the width
    // and height come from the turned outline.
    QCOMPARE(turned.topLeft(), QPointF(10, 20));
    QCOMPARE(turned.width(), f->polygon().boundingRect().width());
    QCOMPARE(turned.height(), f->polygon().boundingRect().height());

    // The map grows with the content.
    Fixture* far = addPatched(1);
    far->setLocation(6000, 100);
    // The hint is the right end of the content plus a margin of 20, so a fixture placed at 6000 is
    // not cut off.
    QCOMPARE(m_map->sizeHint().width(), int(far->x() + far->width() + 20));
}

void TestFixtureLayer::elementRoundTrip()
{
    Fixture* a = addPatched(2);
    a->setLocation(120, 60);
    a->setName("A");
    Fixture* b = addPatched(3);
    b->setLocation(300, 90);
    b->setRotation(45);

    // Each fixture element becomes its own text and the texts are sorted, so the comparison does
    // not depend on the order in which a map writes its fixtures.
    auto serialise = [](MapWidget& map) {
        QDomDocument doc;
        bool ok = false;
        QDomElement element = map.createElement(doc, ok);
        doc.appendChild(element);
        QStringList children;
        for (QDomElement f = element.firstChildElement("FixtureLayer").firstChildElement(); !f.isNull();
             f = f.nextSiblingElement()) {
            QString text;
            QTextStream stream(&text);
            f.save(stream, 0);
            children << text;
        }
        children.sort();
        return std::make_pair(doc, children);
    };
    auto [doc, before] = serialise(*m_map);
    QCOMPARE(before.size(), 2);
    QCOMPARE(doc.documentElement().attribute("activeLayer"), QString("1"));

    MapWidget loaded;
    QSignalSpy batch(loaded.fixtureLayer(), &FixtureLayer::aboutToAddOrDeleteMultipleFixturesSignal);
    QString error;
    QVERIFY2(loaded.loadDocument(XmlElement(doc.documentElement()), error), qPrintable(error));
    // The announcement comes once for the whole load and not once per fixture; here two are
    // loaded.
    QCOMPARE(batch.count(), 1);
    QCOMPARE(loaded.activeLayer(), FixtureLayerType);
    QCOMPARE(loaded.fixtureLayer()->fixtures().size(), 2);
    QVERIFY(loaded.fixtureLayer()->fixtures().contains(a->uid()));
    // Saving the loaded map again and comparing the texts covers each stored property without
    // naming them one by one.
    QCOMPARE(serialise(loaded).second, before);
}

void TestFixtureLayer::loadingSelectsStoredSelection()
{
    // The active flag is stored with the fixture itself, so it is saved although the batch has not
    // been handled yet.
    Fixture* a = addPatched(1);
    a->setActive(true);
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(m_map->createElement(doc, ok));

    MapWidget loaded;
    QString error;
    QVERIFY(loaded.loadDocument(XmlElement(doc.documentElement()), error));
    QCOMPARE(loaded.fixtureLayer()->selectedFixtures().size(), 1); // at once, no timer

    QDomDocument empty;
    QVERIFY(empty.setContent(
        QString("<P><MapWidget><FixtureLayer/><GroupLayer><GroupListModel/></GroupLayer></MapWidget></P>")));
    MapWidget bare;
    QSignalSpy batch(bare.fixtureLayer(), &FixtureLayer::aboutToAddOrDeleteMultipleFixturesSignal);
    QVERIFY(bare.loadDocument(XmlElement(empty.documentElement()), error));
    // An empty layer has nothing to announce, so listeners are not told of a bulk change that does
    // not come.
    QCOMPARE(batch.count(), 0);
    QVERIFY(bare.fixtureLayer()->fixtures().isEmpty());
}

void TestFixtureLayer::dmxPageDragClampsIntoTheUniverse()
{
    Fixture* f = addPatched(1);
    Fixture* g = addPatched(1);
    // The command takes an address counted from 1, so 506 starts the node at 505.
    QVERIFY(f->createSetNodeAddressCommand(nullptr, 0, 506)->execute()); // start 505
    QVERIFY(g->createSetNodeAddressCommand(nullptr, 0, 6)->execute()); // start 5
    QCOMPARE(f->nodeAddress(0), 505);
    const int steps = UndoManager::Instance()->undoCount();
    QMap<Fixture*, int> dragged;
    dragged.insert(f, 10);
    // A drag by 10 would take f to 515 and one by -20 would take g to -15. A universe has 512
    // bytes and the node needs 3, so f stops at 512 - 3 = 509 and g at 0. Both moves share one
    // undo step.
    dragged.insert(g, -20);
    m_layer->handleFixturesDragged(dragged);
    QCOMPARE(f->nodeAddress(0), 509); // the last start an 8-bit RGB node fits at
    QCOMPARE(g->nodeAddress(0), 0);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Set Fixture DMX Addresses"));
}

namespace {

// The bytes a node owns in its port's output buffer: as many as its profile needs, from its
// address on. They are copied, so later frames do not change them. The node must be on a port,
// since the pointer is used unchecked.
QByteArray portBytes(Node* n)
{
    PowerSupplyPort* port = n->port();
    return QByteArray(reinterpret_cast<const char*>(port->buffer()) + n->address(), n->profile()->nodeBytes());
}

} // namespace

void TestFixtureLayer::blackThenCommitWritesEveryPatchedNode()
{
    Fixture* a = addPatched(3);
    Fixture* b = addPatched(2);
    Fixture* loose = addPatched(1);
    // Without a port the node has no buffer to write to, and commitNodes() has to pass over it.
    loose->setPortUid(QString());
    for (Fixture* f : {a, b}) {
        for (int i = 0; i < f->nodeCount(); ++i)
            f->node(i)->paint(nullptr, ZqColor::fromRgb8(255, 128, 0));
    }
    // Painting only gives a node its colour; commitNodes() is what writes it into the port's
    // buffer. It takes a null painter when nothing is to be drawn.
    m_layer->commitNodes(nullptr);
    for (Fixture* f : {a, b}) {
        for (int i = 0; i < f->nodeCount(); ++i) {
            Node* n = f->node(i);
            const QByteArray bytes = portBytes(n);
            QCOMPARE(bytes, QByteArray(reinterpret_cast<const char*>(n->profile()->bytes()), 3));
            // Checked as well because two untouched buffers full of zeros would also be equal.
            QVERIFY(bytes != QByteArray(3, 0));
        }
    }

    m_layer->allNodesToBlack();
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter painter(&image);
    // With a painter the nodes are drawn too, and the painter's state must be left unchanged; a
    // new QPainter has a black pen.
    m_layer->commitNodes(&painter);
    QCOMPARE(painter.pen().color(), QColor(Qt::black)); // the painter comes back as it was
    for (Fixture* f : {a, b}) {
        for (int i = 0; i < f->nodeCount(); ++i)
            QCOMPARE(portBytes(f->node(i)), QByteArray(3, 0));
    }
}

// The first call runs without an active controller and must leave the buffer at zero. With one,
// the colour reaches each patched node and the controller gets a single frame for the whole map.
void TestFixtureLayer::livePreviewShowsOneColourEverywhere()
{
    Fixture* f = addPatched(2);
    m_map->livePreviewColor(ZqColor::fromRgb8(0, 0, 255));
    QCOMPARE(portBytes(f->node(0)), QByteArray(3, 0)); // no active controller: nothing happens

    auto* live = new RecordingController(2);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());
    m_map->livePreviewColor(ZqColor::fromRgb8(0, 0, 255));
    QCOMPARE(live->ownFrames, 1);
    for (int i = 0; i < 2; ++i) {
        const QByteArray bytes = portBytes(f->node(i));
        QCOMPARE(bytes.at(0), char(0));
        // The exact level of blue is left open, since the node's profile decides how a colour
        // becomes bytes.
        QVERIFY(bytes.at(2) != 0);
    }
}

void TestFixtureLayer::zoomToFitUsesTheContentMargins()
{
    Fixture* f = addPatched(1);
    f->setWidth(2000);
    f->setHeight(1000);
    f->setLocation(0, 0);
    QScrollArea area;
    area.setWidget(m_map);
    area.setWidgetResizable(false);
    m_map->setScrollArea(&area);
    area.resize(800, 600);
    // Content (0, 0, 2000, 1000) with the margins: (-20, -20, 2060, 1040).
    const QSize view = area.frameRect().size();
    m_map->zoomToFit();
    // The tighter side decides: 800 / 2060 is about 0.39 and 600 / 1040 about 0.58, so the width
    // sets the scale.
    QCOMPARE(m_map->currentScale(), std::min(view.width() / 2060.0, view.height() / 1040.0));
    // A scroll area deletes the widget it holds, so the map is taken out before the area goes out
    // of scope; cleanup() deletes it.
    area.takeWidget();
    m_map->setScrollArea(nullptr);
}

void TestFixtureLayer::paintingNeedsAnActiveShow()
{
    Fixture* f = addPatched(1);
    f->setLocation(10, 10);
    f->setWidth(100);
    f->setHeight(100);
    m_map->resize(300, 300);
    ShowModel::Instance()->setActiveShow(nullptr);
    QImage plain = m_map->grab().toImage();
    // No active show: white and the background only (here its grid of dots 30 apart).
    QCOMPARE(plain.pixelColor(65, 65), QColor(Qt::white));
    QVERIFY(plain.pixelColor(61, 61) != QColor(Qt::white));

    auto* show = new Show;
    ShowModel::Instance()->appendShow(show);
    ShowModel::Instance()->setActiveShow(show);
    const QImage drawn = m_map->grab().toImage();
    bool anyInk = false;
    for (int y = 10; y < 110 && !anyInk; ++y) {
        for (int x = 10; x < 110 && !anyInk; ++x) {
            // The dots lie within the first 5 pixels of each step of 30. Leaving these squares out
            // makes sure that the ink found belongs to the fixture and not to the background.
            const bool gridDot = x % 30 < 5 && y % 30 < 5;
            anyInk = !gridDot && drawn.pixelColor(x, y) != QColor(Qt::white);
        }
    }
    QVERIFY(anyInk);

    // A simulation request brings the effect page up as one undoable step.
    const int steps = UndoManager::Instance()->undoCount();
    m_map->requestPaintSimulation();
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(m_map->activeLayer(), EffectLayerType);
    UndoManager::Instance()->undo();
    QCOMPARE(m_map->activeLayer(), FixtureLayerType);
    // The show model is not reset between tests, so an active show left here would change what
    // later ones paint.
    ShowModel::Instance()->setActiveShow(nullptr);
}

void TestFixtureLayer::printingRestoresTheZoom()
{
    Fixture* f = addPatched(1);
    f->setLocation(100, 100);
    m_map->setScale(2.0);
    // Created after setScale(), so it counts signals from printing alone. The zoom may change
    // while the page is drawn, but listeners must not hear of it.
    QSignalSpy scaled(m_map, &MapWidget::scaleChanged);
    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath("map.pdf"));
    m_map->print(pdf);
    QCOMPARE(m_map->currentScale(), 2.0);
    QCOMPARE(m_map->origin(), QPointF(0, 0));
    QCOMPARE(scaled.count(), 0);
    QVERIFY(QFileInfo(dir.filePath("map.pdf")).size() > 0);
}

void TestFixtureLayer::printedPageShowsTheMapWholeWithoutHandles_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<double>("rotation");
    QTest::addColumn<QSize>("page");
    // The rows put a fixture right in the corner, turn one by 45 degrees near the top, and use a
    // page much wider than the map's content, so that neither side can set the scale in all cases.
    QTest::newRow("at the map's corner") << QPointF(0, 0) << 0.0 << QSize(600, 800);
    QTest::newRow("turned, near the top") << QPointF(200, 5) << 45.0 << QSize(600, 800);
    QTest::newRow("a wide page") << QPointF(0, 0) << 0.0 << QSize(1600, 400);
}

void TestFixtureLayer::printedPageShowsTheMapWholeWithoutHandles()
{
    QFETCH(QPointF, at);
    QFETCH(double, rotation);
    QFETCH(QSize, page);
    Preferences::Instance()->setAlwaysShowFixtureAddresses(false);
    m_map->backgroundLayer()->setDrawGrid(false); // the dots would reach the edges
    Fixture* f = addPatched(4);
    f->setWidth(120);
    f->setHeight(40);
    f->setLocation(at.x(), at.y());
    f->setRotation(rotation);
    Fixture* other = addPatched(2);
    other->setLocation(400, 300);
    auto print = [this, page] {
        QImage image(page, QImage::Format_ARGB32);
        // Transparent and not white, so that a strip the print leaves unpainted at an edge fails
        // the check for opaque white.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        m_map->paintPrintedPage(painter, page);
        return image;
    };

    // The same page whatever is selected on the active page.
    const QImage plain = print();
    f->setActive(true);
    other->setActive(true);
    m_layer->handleFixtureActivated_DPC();
    QCOMPARE(print(), plain);

    // Everything on the page, none of it at its edges: a white margin all round.
    bool ink = false;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const bool white = plain.pixel(x, y) == qRgb(255, 255, 255);
            // Two pixels on each side must be white, and ink has to appear somewhere, since an
            // empty page would pass the edge check alone.
            const bool edge = x < 2 || y < 2 || x >= page.width() - 2 || y >= page.height() - 2;
            if (edge)
                QVERIFY2(white, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
            ink = ink || !white;
        }
    }
    QVERIFY(ink);
    QCOMPARE(m_map->currentScale(), 1.0);
    QCOMPARE(m_map->origin(), QPointF(0, 0));
}

void TestFixtureLayer::tileStrokesStayOnePixelWide_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoomed out to 0.25") << 0.25;
    QTest::newRow("1") << 1.0;
    QTest::newRow("zoomed in to 2") << 2.0;
    QTest::newRow("zoomed in to 3") << 3.0;
}

void TestFixtureLayer::tileStrokesStayOnePixelWide()
{
    QFETCH(double, zoom);
    Fixture* tile = FixtureFactory::CreateFixture(m_layer, *m_layer, 2, -1); // the 235-unit tile of 12 x 12 cells
    tile->setLocation(40, 40);
    m_layer->addFixture(tile);
    auto* show = new Show;
    ShowModel::Instance()->appendShow(show);
    ShowModel::Instance()->setActiveShow(show);
    m_map->setScale(zoom);
    // The tile ends at 40 + 235 = 275 units, so 300 units and 20 pixels to spare show it whole at
    // each zoom.
    m_map->resize(int(300 * zoom) + 20, int(300 * zoom) + 20);
    const QImage image = m_map->grab().toImage();
    // Reset before the first check, because a failing check returns and would leave the show
    // active for the next test.
    ShowModel::Instance()->setActiveShow(nullptr);

    // Screen position of a drawing unit of the tile's artwork.
    auto sx = [&](double u) { return tile->xT() + u * zoom; };
    auto sy = [&](double u) { return tile->yT() + u * zoom; };
    // The lines run at 17, 37 and so on, 20 units apart, so 27 is the middle of a cell. The fill
    // must be neither ink nor paper, as the ink below is measured against it.
    const int fill = image.pixelColor(int(sx(27)), int(sy(27))).red(); // inside a cell
    QVERIFY2(fill > 64 && fill < 255, qPrintable(QString::number(fill)));
    // The stroke's coverage summed across a line: one pixel when the line is
    // one pixel wide, whatever the antialiasing spreads it over.
    auto inkAcross = [&](double u, bool vertical) {
        const int first = int(std::floor((vertical ? sx(u - 8) : sy(u - 8))));
        const int last = int(std::ceil((vertical ? sx(u + 8) : sy(u + 8))));
        const int along = vertical ? int(sy(27)) : int(sx(27)); // through the middle of a cell
        double ink = 0;
        for (int k = first; k <= last; ++k) {
            const int v = (vertical ? image.pixelColor(k, along) : image.pixelColor(along, k)).red();
            ink += std::max(0, fill - v) / double(fill);
        }
        return ink;
    };
    for (double u = 17; u < 235; u += 20) {
        for (bool vertical : {true, false}) {
            const double ink = inkAcross(u, vertical);
            QVERIFY2(ink > 0.75 && ink < 1.25, qPrintable(QStringLiteral("%1 line at %2: %3 pixels of stroke")
                                                              .arg(vertical ? "vertical" : "horizontal")
                                                              .arg(u)
                                                              .arg(ink)));
        }
    }
    // The outline: a pixel clearly darker than the cells on each side.
    auto darkest = [&](double u, bool vertical) {
        int least = 255;
        for (int k = int(std::floor(vertical ? sx(u - 2) : sy(u - 2))); k <= int(std::ceil(vertical ? sx(u + 2) : sy(u + 2))); ++k)
            least = std::min(least, (vertical ? image.pixelColor(k, int(sy(27))) : image.pixelColor(int(sx(27)), k)).red());
        return least;
    };
    for (double u : {0.5, 234.5}) {
        for (bool vertical : {true, false})
            QVERIFY2(darkest(u, vertical) < fill * 3 / 4, qPrintable(QStringLiteral("outline at %1").arg(u)));
    }
}

// The layer finds a node by uid from an index it keeps as fixtures and
// nodes come and go: every node whose fixture is on the map, and no other.
void TestFixtureLayer::uid2nodeFindsExactlyTheLiveNodes()
{
    Fixture* a = addPatched(2);
    Fixture* b = addPatched(3);
    Fixture* c = addPatched(1);
    // Added after the fixture is already on the map, so the index has to follow the fixture's own
    // changes and not just addFixture().
    b->addNode(*new Node(*m_map, b, 0, 40, 0, 10, 10, Node::Rectangle)); // joins a fixture on the map
    // Belongs to no parent, so the unique_ptr deletes it. It refers to the layer but is never
    // added to its table, and its node must not be found.
    std::unique_ptr<Fixture> offMap(new Fixture(nullptr, *m_layer, 0, "RectangularFixture", 0));
    offMap->addNode(*new Node(*m_map, offMap.get(), 0, 0, 0, 10, 10, Node::Rectangle));
    const QList<Fixture*> all{a, b, c, offMap.get()};
    // Kept as texts because clear() destroys the nodes, after which neither they nor wrong() can
    // be used.
    QStringList uids;
    for (Fixture* f : all) {
        for (Node* n : f->nodes())
            uids << n->uid();
    }
    // The nodes answered wrongly: each should give itself when its fixture is on the map, else null.
    auto wrong = [&] {
        QStringList out;
        for (Fixture* f : all) {
            const bool live = m_layer->fixtures().value(f->uid()) == f;
            for (Node* n : f->nodes()) {
                if (m_layer->uid2node(n->uid()) != (live ? n : nullptr))
                    out << n->uid();
            }
        }
        return out;
    };
    QCOMPARE(wrong(), QStringList());
    QCOMPARE(m_layer->uid2node(b->node(3)->uid()), b->node(3));

    QVERIFY(m_layer->createDeleteFixtureCommand(nullptr, b)->execute());
    QVERIFY(!m_layer->uid2node(b->node(0)->uid()));
    QCOMPARE(wrong(), QStringList());
    UndoManager::Instance()->undo();
    QCOMPARE(m_layer->uid2node(b->node(3)->uid()), b->node(3));
    QCOMPARE(wrong(), QStringList());
    UndoManager::Instance()->redo();
    QVERIFY(!m_layer->uid2node(b->node(3)->uid()));
    QCOMPARE(wrong(), QStringList());
    UndoManager::Instance()->undo();
    QCOMPARE(wrong(), QStringList());

    // The undo stack is emptied first, since its delete command still refers to a fixture that
    // clear() destroys.
    UndoManager::Instance()->clear();
    m_layer->clear();
    for (const QString& uid : std::as_const(uids)) {
        if (m_layer->uid2node(uid))
            QFAIL(qPrintable(uid + " is still found after clearing"));
    }
}

// A file may give one uid to several nodes: the layer answers the node a
// walk over its table meets first, as it always has, also when the fixture
// that held it leaves and comes back.
void TestFixtureLayer::repeatedNodeUidAnswersTheFirstInTableOrder()
{
    QDomDocument doc;
    // {x} occurs in three fixtures, {y} in two at swapped places, and {w} twice within one, so
    // both the order of fixtures and the order of nodes inside a fixture matter.
    QVERIFY(doc.setContent(QStringLiteral(
        "<MapWidget><FixtureLayer>"
        "<Fixture uid='{f1}'><Node uid='{x}' portUid=''/><Node uid='{y}' portUid=''/></Fixture>"
        "<Fixture uid='{f2}'><Node uid='{y}' portUid=''/><Node uid='{x}' portUid=''/></Fixture>"
        "<Fixture uid='{f3}'><Node uid='{z}' portUid=''/><Node uid='{x}' portUid=''/></Fixture>"
        "<Fixture uid='{f4}'><Node uid='{w}' portUid=''/><Node uid='{w}' portUid=''/></Fixture>"
        "</FixtureLayer></MapWidget>")));
    QDomElement map = doc.documentElement();
    QString error;
    QVERIFY2(m_layer->loadElement(map, error), qPrintable(error));
    QCOMPARE(m_layer->fixtures().size(), 4);
    // The slow reference the index is compared with. It walks the layer's own table, whose order
    // need not be that of the file, so no fixture is named as the expected holder of {x}.
    auto walk = [&](const QString& uid) -> Node* {
        for (Fixture* f : m_layer->fixtures()) {
            for (Node* n : f->nodes()) {
                if (n->uid() == uid)
                    return n;
            }
        }
        return nullptr;
    };
    const QStringList uids{"{x}", "{y}", "{z}", "{w}", "{none}"};
    auto answers = [&] {
        QList<Node*> out;
        for (const QString& uid : uids)
            out << m_layer->uid2node(uid);
        return out;
    };
    auto walked = [&] {
        QList<Node*> out;
        for (const QString& uid : uids)
            out << walk(uid);
        return out;
    };
    QCOMPARE(answers(), walked());
    Fixture* f4 = m_layer->fixtures().value("{f4}");
    QCOMPARE(m_layer->uid2node("{w}"), f4->node(0));

    // Whichever fixture answers for {x} is taken out. Another holder has to take over, and once
    // the fixture is back the answer must again be the one the walk gives.
    Fixture* first = m_layer->uid2node("{x}")->fixture();
    m_layer->removeFixture(first);
    QCOMPARE(answers(), walked());
    QVERIFY(m_layer->uid2node("{x}")->fixture() != first);
    m_layer->addFixture(first);
    QCOMPARE(answers(), walked());
}

// A supply port full of overlapping 8- and 16-bit nodes, read from a file:
// the port lists them in file order and works out its overlaps, buffer,
// address bitmap and search start as if each node had been filed on its own.
void TestFixtureLayer::fullPortLoadsWithItsOverlaps()
{
    PowerSupplyPort* port = Fixture::projectSupplyPorts().first();
    // A fixed start value and unsigned arithmetic that wraps at 32 bits give the same addresses on
    // each run and platform, so a failure can be repeated.
    quint32 state = 512;
    auto next = [&state](int bound) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % quint32(bound));
    };
    QString xml = QStringLiteral("<MapWidget><FixtureLayer>");
    QStringList written;
    int lastAddress = -1;
    for (int f = 0; f < 16; ++f) {
        const int type = f % 3 == 2 ? 1 : 0;
        xml += QStringLiteral("<Fixture uid='{f%1}' nodeType='%2' portUid='%3'>").arg(f).arg(type).arg(port->uid());
        for (int i = 0; i < 32; ++i) {
            // Starts range from 0 to 505, which leaves at least 7 bytes up to the end of the 512,
            // so the port takes each node. With 512 nodes of 3 bytes or more, overlaps cannot be
            // avoided.
            lastAddress = next(506);
            const QString uid = QStringLiteral("{f%1n%2}").arg(f).arg(i);
            xml += QStringLiteral("<Node uid='%1' address='%2' nodeType='%3' portUid='%4'/>")
                       .arg(uid)
                       .arg(lastAddress)
                       .arg(type)
                       .arg(port->uid());
            written << uid;
        }
        xml += QStringLiteral("</Fixture>");
    }
    xml += QStringLiteral("</FixtureLayer></MapWidget>");
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    QDomElement map = doc.documentElement();
    QString error;
    QVERIFY2(m_layer->loadElement(map, error), qPrintable(error));

    const QList<Node*> nodes = port->listNodes();
    QStringList listed;
    for (Node* n : nodes)
        listed << n->uid();
    QCOMPARE(listed, written);

    QList<bool> bitmap(512, false);
    quint32 highest = 0;
    for (Node* node : nodes) {
        const int a = node->address(), m = node->profile()->nodeBytes();
        QCOMPARE(node->port(), port);
        // One past the last byte the node uses, so the largest such value is the buffer size that
        // holds all nodes.
        highest = std::max(highest, quint32(a + m));
        for (int k = a; k < a + m; ++k)
            bitmap[k] = true;
    }
    const QList<Node*> expected = pairwiseConflicts(nodes);
    // Guards against a comparison of two nearly empty lists, which would say little about the
    // overlaps.
    QVERIFY(expected.size() > 100);
    QCOMPARE(port->conflictingNodes(), expected);
    QCOMPARE(port->addressBitmap(), bitmap);
    QCOMPARE(port->bufferSize(), highest);
    // The search for a free address goes on from the node filed last, which is the last one in the
    // file.
    QCOMPARE(port->searchStart(), lastAddress);
}

void TestFixtureLayer::nodeThePortRefusesLoadsOffIt_data()
{
    QTest::addColumn<int>("address");
    QTest::newRow("beyond the universe") << 520;
    // Starts inside the universe, but its 3 bytes would end at 513, one more than there is.
    QTest::newRow("running past its end") << 510;
    QTest::newRow("before its start") << -1;
}

// One node whose address its port cannot take no longer refuses the map: it
// loads with its address, stays off the port with a warning naming its
// fixture and address, and is written back as read; a new address that fits
// puts it on the port, and undoing that takes it off again.
void TestFixtureLayer::nodeThePortRefusesLoadsOffIt()
{
    QFETCH(int, address);
    PowerSupplyPort* port = Fixture::projectSupplyPorts().first();
    // The markers are filled in by chained calls from the lowest number up: uid, address, then
    // port. The outer text below takes its six parts in one call, so a percent sign in an inserted
    // part is not replaced again.
    const QString node = QStringLiteral("<Node uid='%1' address='%2' portUid='%3'/>");
    QDomDocument doc;
    QVERIFY(doc.setContent(QStringLiteral("<MapWidget><FixtureLayer>"
                                          "<Fixture uid='{good}' name='Good' portUid='%1'>%2%3</Fixture>"
                                          "<Fixture uid='{tile}' name='Tile 7' portUid='%1'>%4%5%6</Fixture>"
                                          "</FixtureLayer></MapWidget>")
                               .arg(port->uid(), node.arg("{g0}").arg(0).arg(port->uid()),
                                    node.arg("{g1}").arg(3).arg(port->uid()),
                                    node.arg("{t0}").arg(6).arg(port->uid()),
                                    node.arg("{t1}").arg(address).arg(port->uid()),
                                    node.arg("{t2}").arg(9).arg(port->uid()))));
    QDomElement map = doc.documentElement();
    QString error;
    MessageCatcher catcher;
    QVERIFY2(m_layer->loadElement(map, error), qPrintable(error));
    QCOMPARE(m_layer->fixtures().size(), 2);
    Fixture* tile = m_layer->fixtures().value("{tile}");
    Node* refused = tile->node(1);
    QCOMPARE(refused->address(), address);
    QVERIFY(!refused->port());
    QCOMPARE(tile->node(0)->port(), port);
    // The node behind the refused one in the same fixture must still reach the port, so one bad
    // address costs no other node its place.
    QCOMPARE(tile->node(2)->port(), port);
    QCOMPARE(m_layer->fixtures().value("{good}")->node(1)->port(), port);
    QCOMPARE(catcher.warnings().size(), 1);
    // The warning counts addresses from 1, so 520 is reported as 521. The space after the number
    // keeps a longer number that starts with the same digits from matching.
    QVERIFY2(catcher.warnings().first().contains("Tile 7")
                 && catcher.warnings().first().contains(QStringLiteral("address %1 ").arg(address + 1)),
             qPrintable(catcher.warnings().first()));

    // Frames write the other nodes and never try the refused one.
    catcher.clear();
    m_layer->allNodesToBlack();
    m_layer->commitNodes(nullptr);
    QCOMPARE(catcher.messages(), QStringList());

    QDomDocument out;
    bool ok = false;
    const QDomElement saved = tile->createElement(out, ok);
    const QDomElement second = saved.firstChildElement("Node").nextSiblingElement("Node");
    QCOMPARE(second.attribute("uid"), QString("{t1}"));
    QCOMPARE(second.attribute("address"), QString::number(address));
    // The port is written although the node is not on it, so saving the project does not lose what
    // the file said.
    QCOMPARE(second.attribute("portUid"), port->uid());

    // 101 counted from 1 is address 100, which is free and fits, so the node joins the port its
    // file named. Undo restores the address that did not fit and must take the node off the port
    // again.
    Command* move = tile->createSetNodeAddressCommand(nullptr, 1, 101);
    QVERIFY(move && move->execute());
    QCOMPARE(refused->address(), 100);
    QCOMPARE(refused->port(), port);
    UndoManager::Instance()->undo();
    QCOMPARE(refused->address(), address);
    QVERIFY(!refused->port());
    UndoManager::Instance()->redo();
    QCOMPARE(refused->port(), port);
}

// As the class with Q_OBJECT is defined in this .cpp file, moc's output is included after it,
// below.
LP_TEST_MAIN(TestFixtureLayer)
#include "tst_fixturelayer.moc"
