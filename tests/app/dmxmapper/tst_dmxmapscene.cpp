/*
 * Tests the DMX map scene through its view: grid geometry, keys, port switching, stacked cells,
 * live output, bulk changes and drops. Each test starts with 512 base cells for port P and 512 for
 * port Q, P being current, and adds fixture items through addItem. Base cells form the fixed grid
 * below, while fixture cells lie on top and decide which base cells can be selected. Input goes in
 * as key clicks or hand-made drag events, and results are read from selection, positions, counters
 * and signals. The controller model is one instance for the process, so it is cleared before and
 * after each test.
 */
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapscene.h"
#include "dmxmapper/dmxmapview.h"

#include "support/recordingcontroller.h"
#include "support/testmain.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QUrl>
#include <QResizeEvent>
#include <QSignalSpy>

#include <memory>

class TestDmxMapScene : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void gridGeometry_data();
    void gridGeometry();
    void narrowViewPutsEveryCellInOneColumn();
    void arrowKeysMoveTheSelection_data();
    void arrowKeysMoveTheSelection();
    void periodTogglesTheSelectableBaseCells();
    void onlyBaseCellsUnderTheCurrentPortAreSelectable();
    void switchingPortsShowsOnlyThatPort();
    void stackedCellsCountOnTheirOwnPort();
    void removingAllCellsKeepsTheGridsClean();
    void liveFrameLightsTheSelectedChannels();
    void bulkChangesRunOnePassEach();
    void deleteKeyAsksForTheSelectedFixtureCells();
    void dropsLandBackToBack_data();
    void dropsLandBackToBack();
    void dragHighlightsTheTargetCells();
    void otherDragsAreRefused_data();
    void otherDragsAreRefused();
    void projectFilesAreOfferedForOpening();

private:
    // A fixture item of one cell per channel given, on a port.
    DmxMapFixture* addItem(int channel, const QString& port = "P", int cells = 1);
    // Gives the first match in the order the items were added, whatever its port, and null if no
    // cell has the channel. The tests use the result unchecked, so they ask only for channels they
    // have added.
    DmxMapChannel* cellAt(int channel) const;
    // True asks for the base cells of the selection, false for the fixture cells.
    QList<int> selectedChannels(bool base) const;

    DmxMapScene* m_scene = nullptr;
    DmxMapView* m_view = nullptr;
    // The items belong to the test. Whoever deletes one earlier must also take it out of this
    // list, or cleanup() deletes it again.
    QList<DmxMapFixture*> m_items;
};

// Builds the scene and view afresh for each test and data row. P's grid is made first, so in
// baseChannels() channel c of P has index c and channel c of Q has index 512 + c.
void TestDmxMapScene::init()
{
    ControllerModel::Instance()->clear(true);
    m_scene = new DmxMapScene(nullptr);
    m_view = new DmxMapView;
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Pins the scene to the top left of the viewport. A scene smaller than the view would
    // otherwise be centred, and drop points taken from channelToPoint would miss their cells.
    m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_view->setScene(m_scene);
    m_view->resize(800, 700);
    // A hidden view lays its viewport out on its resize event.
    QResizeEvent resized(m_view->size(), QSize());
    QApplication::sendEvent(m_view, &resized);
    for (const QString& port : {QString("P"), QString("Q")})
        m_scene->createBaseChannels(1, port);
    m_scene->setCurrentPort("P");
}

void TestDmxMapScene::cleanup()
{
    // The items go first, while the scene they are in still exists, then the view, and last the
    // scene it shows.
    qDeleteAll(m_items);
    m_items.clear();
    delete m_view;
    delete m_scene;
    ControllerModel::Instance()->clear(true);
}

DmxMapFixture* TestDmxMapScene::addItem(int channel, const QString& port, int cells)
{
    auto* item = new DmxMapFixture(nullptr, "T", 0, cells, channel, port, 0);
    for (DmxMapChannel* cell : item->channelList()) {
        // The cell takes the scene's scale before it is added, and the scene is told once after
        // the last cell, so an item of many cells asks for a single update.
        cell->setScale(m_scene->scale());
        m_scene->addChannel(cell);
    }
    m_items << item;
    m_scene->setChannelsDirty();
    return item;
}

DmxMapChannel* TestDmxMapScene::cellAt(int channel) const
{
    for (DmxMapFixture* item : m_items) {
        for (DmxMapChannel* cell : item->channelList()) {
            if (cell->channel() == channel)
                return cell;
        }
    }
    return nullptr;
}

QList<int> TestDmxMapScene::selectedChannels(bool base) const
{
    QList<int> channels;
    for (QGraphicsItem* item : m_scene->selectedItems()) {
        // The cast relies on each selected item being a cell; nothing else is put into this scene
        // by the tests.
        auto* cell = static_cast<DmxMapChannel*>(item);
        if (cell->isBase() == base)
            channels << cell->channel();
    }
    // selectedItems() comes in no particular order, so sorting makes the lists comparable.
    std::sort(channels.begin(), channels.end());
    return channels;
}

void TestDmxMapScene::gridGeometry_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("perRow");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<QRect>("inner");
    QTest::newRow("scale 1.0") << 1.0 << 16 << 17 << QPoint(50, 50) << QRect(QPoint(51, 51), QPoint(99, 99));
    // A cell is 62.5 pixels wide here and 800 / 62.5 is 12.8, so 12 fit. Channel 13 is then the
    // second cell of the second row, and its corner at 62.5 is cut to 62. The corners of a QRect
    // are inclusive, so 63 to 123 leaves out the cell's border.
    QTest::newRow("scale 1.25") << 1.25 << 12 << 13 << QPoint(62, 62) << QRect(QPoint(63, 63), QPoint(123, 123));
    QTest::newRow("scale 2.0") << 2.0 << 8 << 9 << QPoint(100, 100) << QRect(QPoint(101, 101), QPoint(199, 199));
}

void TestDmxMapScene::gridGeometry()
{
    QFETCH(double, scale);
    QFETCH(int, perRow);
    QFETCH(int, channel);
    QFETCH(QPoint, topLeft);
    QFETCH(QRect, inner);
    m_scene->setScale(scale);
    QCOMPARE(m_scene->cellsPerRow(), perRow);
    QCOMPARE(m_scene->channelToPoint(channel), topLeft);
    QCOMPARE(m_scene->channelToRect(channel), inner);
    // The point lies well inside the cell and not on its corner, so the way back from point to
    // channel must round down to the cell.
    QCOMPARE(m_scene->pointToChannel(topLeft + QPoint(25, 10)), channel);
    // Every cell sits where its channel says.
    QCOMPARE(m_scene->baseChannels().at(channel)->pos(), QPointF(topLeft));
}

void TestDmxMapScene::narrowViewPutsEveryCellInOneColumn()
{
    m_view->resize(30, 700);
    QResizeEvent resized(m_view->size(), QSize(800, 700));
    QApplication::sendEvent(m_view, &resized);
    m_scene->reflowAllItems();
    // Thirty pixels hold no cell of 50, so the count is 0 and anything that divides by it needs
    // its own case. The reflow stacks the cells in one column, channel 3 at 3 * 50 = 150, while
    // channelToPoint answers with the origin.
    QCOMPARE(m_scene->cellsPerRow(), 0);
    QCOMPARE(m_scene->baseChannels().at(3)->pos(), QPointF(0, 150));
    QCOMPARE(m_scene->channelToPoint(3), QPoint(0, 0));
}

// The fixture cells are on 10, 12, 14 and 20. Right goes to the next cell above the highest
// selected one, left to the next below the lowest, and with nothing selected either key picks the
// lowest cell. Page Up and Page Down act as left and right.
void TestDmxMapScene::arrowKeysMoveTheSelection_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<int>("hiddenAt"); // a fixture cell on the other port, or -1
    const QList<int> none;
    QTest::newRow("right with nothing selected") << none << int(Qt::Key_Right) << 0 << QList<int>{10} << 30;
    QTest::newRow("left with nothing selected") << none << int(Qt::Key_Left) << 0 << QList<int>{10} << 30;
    QTest::newRow("a lower cell on another port is passed over") << none << int(Qt::Key_Right) << 0
                                                                 << QList<int>{10} << 3;
    QTest::newRow("right from 10 and 12") << QList<int>{10, 12} << int(Qt::Key_Right) << 0 << QList<int>{14} << -1;
    QTest::newRow("shift right adds the next") << QList<int>{10, 12} << int(Qt::Key_Right) << int(Qt::ShiftModifier)
                                               << QList<int>{10, 12, 14} << -1;
    QTest::newRow("left from 12 and 14") << QList<int>{12, 14} << int(Qt::Key_PageUp) << 0 << QList<int>{10} << 3;
    // There is no cell above 20, so the selection shrinks to 20 alone and does not wrap round to
    // 10.
    QTest::newRow("right at the highest collapses") << QList<int>{14, 20} << int(Qt::Key_PageDown) << 0
                                                    << QList<int>{20} << -1;
}

void TestDmxMapScene::arrowKeysMoveTheSelection()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QList<int>, after);
    QFETCH(int, hiddenAt);
    // Added from high to low, so a step that followed the order of creation and not the channel
    // would fail.
    for (int c : {20, 14, 12, 10})
        addItem(c);
    if (hiddenAt >= 0)
        addItem(hiddenAt, "Q");
    // The key click needs a view that is really on screen, so the test waits until the window is
    // exposed.
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    for (int c : selected)
        cellAt(c)->setSelected(true);

    QTest::keyClick(m_view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(selectedChannels(false), after);
    QCOMPARE(selectedChannels(true), QList<int>());
}

void TestDmxMapScene::periodTogglesTheSelectableBaseCells()
{
    for (int c : {10, 12})
        addItem(c);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    // The period takes the base cells that lie under fixture cells, here 10 and 12, and not the
    // whole grid.
    QTest::keyClick(m_view, Qt::Key_Period);
    QCOMPARE(selectedChannels(true), (QList<int>{10, 12}));
    QTest::keyClick(m_view, Qt::Key_Period);
    QCOMPARE(selectedChannels(true), QList<int>());

    // Anything selected, fixture cells included, makes "." a deselection.
    cellAt(10)->setSelected(true);
    QTest::keyClick(m_view, Qt::Key_Period);
    QCOMPARE(selectedChannels(true), QList<int>());

    // Right with nothing selected picks the lowest fixture cell.
    m_scene->deselectAll();
    QTest::keyClick(m_view, Qt::Key_Right);
    QCOMPARE(selectedChannels(false), QList<int>{10});
}

void TestDmxMapScene::onlyBaseCellsUnderTheCurrentPortAreSelectable()
{
    addItem(7);
    addItem(7); // two fixture cells on one address: still one selectable base cell
    addItem(9, "Q");
    // Adds 1000 for port Q, so one number tells both port and channel: 1009 is channel 9 of Q. The
    // loop runs over base cells, so two fixture cells on one address still give one entry.
    auto selectable = [this]() {
        QList<int> channels;
        for (DmxMapChannel* base : m_scene->baseChannels()) {
            if (base->flags() & QGraphicsItem::ItemIsSelectable)
                channels << base->channel() + (base->fixture()->port() == "Q" ? 1000 : 0);
        }
        return channels;
    };
    QCOMPARE(selectable(), QList<int>{7});
    m_scene->setCurrentPort("Q");
    QCOMPARE(selectable(), QList<int>{1009});
}

void TestDmxMapScene::switchingPortsShowsOnlyThatPort()
{
    DmxMapFixture* p = addItem(5);
    DmxMapFixture* q = addItem(5, "Q");
    QVERIFY(p->channelList().first()->isVisible());
    QVERIFY(!q->channelList().first()->isVisible());
    p->channelList().first()->setSelected(true);
    m_scene->setCurrentPort("Q");
    QVERIFY(!p->channelList().first()->isVisible());
    QVERIFY(!p->channelList().first()->isSelected()); // hiding deselects
    QVERIFY(q->channelList().first()->isVisible());
    // Q's grid follows P's 512 cells in the list, hence the index 512 + 5.
    QVERIFY(m_scene->baseChannels().at(512 + 5)->isVisible());
    QVERIFY(!m_scene->baseChannels().at(5)->isVisible());

    // A fixture moved to the current port shows there.
    m_scene->fixturePortChanged(p, "Q");
    QVERIFY(p->channelList().first()->isVisible());
}

void TestDmxMapScene::stackedCellsCountOnTheirOwnPort()
{
    DmxMapFixture* first = addItem(5);
    DmxMapFixture* hidden = addItem(5, "Q");
    QCOMPARE(m_scene->fixtureCellCountAt(5), 1); // a cell of another port is no overlap
    DmxMapFixture* second = addItem(5);
    QCOMPARE(m_scene->fixtureCellCountAt(5), 2);
    QCOMPARE(m_scene->fixtureCellsAt(5).size(), 2);
    QVERIFY(!m_scene->fixtureCellsAt(5).contains(hidden->channelList().first()));

    // Choosing one of the stacked cells puts its fixture on top of the other.
    DmxMapChannel* chosen = second->channelList().first();
    DmxMapChannel* other = first->channelList().first();
    other->setSelected(true);
    // Raising a cell also moves the selection to it, which is why the other one is selected
    // beforehand. items() lists the topmost item first, so the chosen cell must lead the list at
    // that point.
    m_scene->handleChannelZRaiseRequested(chosen);
    QVERIFY(chosen->isSelected());
    QVERIFY(!other->isSelected());
    QCOMPARE(m_scene->items(chosen->scenePos() + QPointF(25, 40)).first(), chosen);

    // Moving a cell off the address, or its item away, counts at once.
    second->setDmxAddress(9);
    QCOMPARE(m_scene->fixtureCellCountAt(5), 1);
    QCOMPARE(m_scene->fixtureCellCountAt(9), 1);
    // Taken off the list before it is deleted, since cleanup() deletes whatever the list still
    // holds.
    m_items.removeOne(second);
    delete second;
    QCOMPARE(m_scene->fixtureCellCountAt(9), 0);
    // Left are both grids and the two single-cell items, the one on P and the one on Q. The count
    // covers cells of the port that is not shown too.
    QCOMPARE(m_scene->cellCount(), 2 * DmxMapScene::DMX_BUFFER_SIZE + 2);
}

void TestDmxMapScene::removingAllCellsKeepsTheGridsClean()
{
    for (int c : {10, 12})
        addItem(c);
    addItem(5, "Q");
    addItem(10); // stacked on the base cell of 10
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QTest::keyClick(m_view, Qt::Key_Period);
    QCOMPARE(selectedChannels(true), (QList<int>{10, 12}));
    // Kept to show later that the very same base cells survive, not new ones in their place.
    const QList<DmxMapChannel*> grids = m_scene->baseChannels();
    QCOMPARE(grids.size(), 2 * DmxMapScene::DMX_BUFFER_SIZE);

    // As a new project clears the page: the items go, the grids stay.
    m_scene->removeAllCells(m_items);
    // removeAllCells only takes the cells out of the scene; the items are still the caller's to
    // delete. Clearing the list afterwards keeps cleanup() from deleting them twice.
    qDeleteAll(m_items);
    m_items.clear();
    QCOMPARE(m_scene->baseChannels(), grids);
    QCOMPARE(m_scene->cellCount(), 2 * DmxMapScene::DMX_BUFFER_SIZE);
    QVERIFY(m_scene->selectedItems().isEmpty());
    QCOMPARE(m_scene->fixtureCellCountAt(10), 0);
    for (DmxMapChannel* base : grids) {
        QVERIFY(!base->isSelected());
        QVERIFY(!(base->flags() & QGraphicsItem::ItemIsSelectable));
        // Only the current port's grid is in the scene, shown where it was.
        const bool current = base->fixture()->port() == "P";
        // The grid of the other port is out of the scene altogether and not merely hidden,
        // although cellCount() still counts it.
        QCOMPARE(base->scene() == m_scene, current);
        QCOMPARE(base->isVisible(), current);
    }

    // The kept grid serves the next project's items as a new one would.
    addItem(7);
    // Only 7 comes back, so neither the old selection nor the old addresses 10 and 12 linger in
    // the kept grid.
    QTest::keyClick(m_view, Qt::Key_Period);
    QCOMPARE(selectedChannels(true), QList<int>{7});
    m_scene->setCurrentPort("Q");
    QVERIFY(grids.at(DmxMapScene::DMX_BUFFER_SIZE + 7)->isVisible());
    QVERIFY(!grids.at(7)->isVisible());
}

void TestDmxMapScene::liveFrameLightsTheSelectedChannels()
{
    // Takes down the frames it is sent, one buffer per port. With this controller of two ports
    // active, the model's own controller offers two supply port names, and the cells are matched
    // to an output by those names.
    auto* live = new RecordingController(2);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());
    Controller* own = ControllerModel::Instance()->fakeController();
    QCOMPARE(own->supplyPortNameList(), (QStringList{"Supply Port 1", "Supply Port 2"}));
    m_scene->createBaseChannels(1, "Supply Port 2");
    m_scene->setCurrentPort("Supply Port 2");
    for (int c : {0, 511, 40})
        addItem(c, "Supply Port 2");
    addItem(3, "Not Associated");
    cellAt(0)->setSelected(true);
    cellAt(511)->setSelected(true);

    // Not the shown page: nothing goes out.
    m_scene->writeSelectionToController();
    QVERIFY(live->frames.isEmpty());

    // Live output has to be switched on for the scene first; the write before this line left no
    // frame.
    m_scene->setLiveOutputEnabled(true);
    m_scene->writeSelectionToController();
    QCOMPARE(live->frames.size(), 1);
    // Channels 0 and 511 are the two ends of a buffer, so a shift by one would show. Channel 40 is
    // on the same port but not selected, so it stays 0, and the first port gets a buffer of zeros.
    QByteArray expected(512, 0);
    expected[0] = char(255);
    expected[511] = char(255);
    QCOMPARE(live->frames.last(), (QList<QByteArray>{QByteArray(512, 0), expected}));

    // An output without a supply has no name: its tab's cells find no output.
    own->portList().at(0)->clear();
    m_scene->writeSelectionToController();
    QCOMPARE(live->frames.size(), 2);
    QCOMPARE(live->frames.last(), (QList<QByteArray>{QByteArray(512, 0), expected}));

    // Live play off: nothing.
    live->live = false;
    m_scene->writeSelectionToController();
    QCOMPARE(live->frames.size(), 2);
}

void TestDmxMapScene::bulkChangesRunOnePassEach()
{
    // Both counters already moved during init(), so the test compares against these starting
    // values.
    const int reflows = m_scene->reflowCount();
    const int passes = m_scene->selectablePassCount();
    // One at a time: each request runs at once.
    addItem(1);
    // addItem() has asked for the selectable pass and this asks for the reflow, so each counter
    // goes up by one at once.
    m_scene->setFlowDirty();
    QCOMPARE(m_scene->reflowCount(), reflows + 1);
    QCOMPARE(m_scene->selectablePassCount(), passes + 1);

    m_scene->setAddingOrDeletingMultipleFixtures();
    QElapsedTimer clock;
    clock.start();
    // Twenty requests of each kind are only noted. No event loop runs in here, so a deferred pass
    // cannot start before the two counts below are read.
    for (int i = 0; i < 20; ++i) {
        addItem(20 + i);
        m_scene->setFlowDirty();
    }
    QCOMPARE(m_scene->reflowCount(), reflows + 1);
    QCOMPARE(m_scene->selectablePassCount(), passes + 1);
    QTRY_COMPARE(m_scene->reflowCount(), reflows + 2);
    QTRY_COMPARE(m_scene->selectablePassCount(), passes + 2);
    QVERIFY(clock.elapsed() >= 45); // coarse timers may fire a little early
    // Waits well beyond the delay to show that the twenty requests led to one pass of each kind
    // and that no second one follows.
    QTest::qWait(120);
    QCOMPARE(m_scene->reflowCount(), reflows + 2);
    QCOMPARE(m_scene->selectablePassCount(), passes + 2);
    // The flag went with the passes: the next request runs at once again.
    m_scene->setFlowDirty();
    QCOMPARE(m_scene->reflowCount(), reflows + 3);
}

void TestDmxMapScene::deleteKeyAsksForTheSelectedFixtureCells()
{
    addItem(4);
    // One item with two cells, on 6 and 7. Selecting one of them selects both, so the request
    // names two cells.
    DmxMapFixture* two = addItem(6, "P", 2);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QList<int> asked;
    connect(m_scene, &DmxMapScene::deleteChannelsRequested, this,
            [&asked](QList<DmxMapChannel*>& cells) { asked << int(cells.size()); });
    QTest::keyClick(m_view, Qt::Key_Delete);
    QCOMPARE(asked, QList<int>()); // nothing selected, nothing asked
    two->channelList().first()->setSelected(true); // the whole item follows
    // This base cell can be selected because the item on 4 covers it. It is in the selection when
    // the key is pressed and must not be counted.
    m_scene->baseChannels().at(4)->setSelected(true);
    QTest::keyClick(m_view, Qt::Key_Backspace);
    QCOMPARE(asked, QList<int>{2}); // base cells are never deleted
}

namespace {

// The element picker's two fixture payloads: (serial, channels) pairs and model indices.
QByteArray fixturePairs(const QList<int>& channels)
{
    QByteArray bytes;
    // A pair takes 12 bytes, eight for the serial and four for the number of channels. The reading
    // side has to take the same widths in the same order, and the rows with cut lists depend on
    // these sizes.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int c : channels)
        stream << quint64(0) << qint32(c);
    return bytes;
}

QByteArray models(const QList<int>& list)
{
    QByteArray bytes;
    // Four bytes for each index, in the same order as the pairs, so entry i of one list belongs to
    // entry i of the other.
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    for (int m : list)
        stream << qint32(m);
    return bytes;
}

// The top left of a channel's cell in viewport coordinates, a little inside.
QPoint over(const DmxMapScene& scene, int channel) { return scene.channelToPoint(channel) + QPoint(25, 30); }

} // namespace

void TestDmxMapScene::dropsLandBackToBack_data()
{
    QTest::addColumn<QByteArray>("pairs");
    QTest::addColumn<QByteArray>("types");
    QTest::addColumn<int>("over");
    QTest::addColumn<QList<int>>("starts");
    // These fixtures have 12, 3 and 36 channels, 51 together. Dropped at 480 they would run past
    // the port, so the block starts at 512 - 51 = 461, and the others follow at 473 and 476.
    const QByteArray three = fixturePairs({12, 3, 36});
    QTest::newRow("near the end: moved back as a block") << three << models({0, 1, 0}) << 480
                                                         << QList<int>{461, 473, 476};
    QTest::newRow("at 7") << three << models({0, 1, 0}) << 7 << QList<int>{7, 19, 22};
    // The skipped fixture takes no room: the third one starts at 7 + 12 = 19, right behind the
    // first.
    QTest::newRow("a negative model is skipped") << three << models({0, -1, 0}) << 7 << QList<int>{7, 19};
    QTest::newRow("model 47 is skipped like a negative one") << fixturePairs({3}) << models({47}) << 7
                                                             << QList<int>();
    // One missing model refuses the whole drop; the two fixtures that do have a model are not
    // placed either.
    QTest::newRow("model list shorter than the fixtures") << three << models({0, 1}) << 7 << QList<int>();
    QTest::newRow("model list cut inside an entry") << fixturePairs({3}) << models({0}).left(2) << 7
                                                    << QList<int>();
    // Two pairs are 24 bytes, so 14 leave the second pair broken. The whole first pair is not
    // placed either.
    QTest::newRow("fixture list cut inside a pair") << fixturePairs({3, 3}).left(14) << models({0, 0}) << 7
                                                    << QList<int>();
}

void TestDmxMapScene::dropsLandBackToBack()
{
    QFETCH(QByteArray, pairs);
    QFETCH(QByteArray, types);
    QFETCH(int, over);
    QFETCH(QList<int>, starts);
    QMimeData data;
    data.setData("fixture/x-fixture", pairs);
    data.setData("data/x-fixture-type", types);
    QSignalSpy dropped(m_view, &DmxMapView::fixtureDropped);
    // The fetched variable over hides the helper of the same name, so the helper is called with a
    // leading double colon.
    QDragEnterEvent enter(::over(*m_scene, over), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The handlers are called directly, in the order of a real drag: the enter event comes before
    // the drop.
    m_view->dragEnterEvent(&enter);
    QDropEvent drop(QPointF(::over(*m_scene, over)), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_view->dropEvent(&drop);
    QList<int> landed;
    for (const QList<QVariant>& args : dropped)
        landed << args.at(1).toInt();
    QCOMPARE(landed, starts);
    // The highlight must be gone after the drop, also in the rows where nothing was placed.
    QVERIFY(m_view->highlightRegion().isEmpty());
}

void TestDmxMapScene::dragHighlightsTheTargetCells()
{
    QMimeData data;
    data.setData("fixture/x-fixture", fixturePairs({3}));
    data.setData("data/x-fixture-type", models({0}));
    QDragEnterEvent enter(over(*m_scene, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_view->dragEnterEvent(&enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(over(*m_scene, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_view->dragMoveEvent(&move);
    QVERIFY(move.isAccepted());
    QRegion expected;
    // A fixture of three channels held over 20 covers 20 to 22. The highlight leaves out the top
    // 16 pixels of each cell's inner rectangle: for channel 20 that runs from 51 to 99, so the
    // highlight starts at 67.
    for (int c = 20; c <= 22; ++c) {
        const QRect r = m_scene->channelToRect(c);
        expected += QRect(QPoint(r.left(), r.top() + 16), r.bottomRight());
    }
    QCOMPARE(m_view->highlightRegion(), expected);
    QDragLeaveEvent leave;
    // Leaving without a drop must clear the highlight as well, since no drop event follows to do
    // it.
    m_view->dragLeaveEvent(&leave);
    QVERIFY(m_view->highlightRegion().isEmpty());
}

void TestDmxMapScene::otherDragsAreRefused_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("group") << "data/x-group-type";
    QTest::newRow("effect") << "data/x-effect-type";
    QTest::newRow("annotation") << "data/x-annotation-type";
}

void TestDmxMapScene::otherDragsAreRefused()
{
    QFETCH(QString, format);
    QMimeData data;
    // The payload is a well-formed index list, so the refusal comes from the format and not from
    // broken data.
    data.setData(format, models({1}));
    QDragEnterEvent enter(over(*m_scene, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_view->dragEnterEvent(&enter);
    QVERIFY(!enter.isAccepted());
    // The move is tested on its own, because each drag event carries its own accepted state.
    QDragMoveEvent move(over(*m_scene, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_view->dragMoveEvent(&move);
    QVERIFY(!move.isAccepted());
    QVERIFY(m_view->highlightRegion().isEmpty());
}

void TestDmxMapScene::projectFilesAreOfferedForOpening()
{
    QSignalSpy offered(m_view, &DmxMapView::projectFileDropped);
    QMimeData project;
    // The upper-case ending shows that the suffix is matched without regard to case. The test does
    // not create the file; it only offers the path.
    project.setUrls({QUrl::fromLocalFile("/tmp/show.PROJ")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &project, Qt::LeftButton, Qt::NoModifier);
    m_view->dragEnterEvent(&enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &project, Qt::LeftButton, Qt::NoModifier);
    m_view->dropEvent(&drop);
    QCOMPARE(offered.count(), 1);
    QCOMPARE(offered.first().first().toString(), QString("/tmp/show.PROJ"));

    QMimeData text;
    text.setUrls({QUrl::fromLocalFile("/tmp/notes.txt")});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    m_view->dragEnterEvent(&refused);
    QVERIFY(!refused.isAccepted());
    // The drop is sent although the enter was refused, so the drop handler has to check the file
    // by itself. The count stays at the one project offered before.
    QDropEvent ignored(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    m_view->dropEvent(&ignored);
    QCOMPARE(offered.count(), 1);
}

LP_TEST_MAIN(TestDmxMapScene)
#include "tst_dmxmapscene.moc"
