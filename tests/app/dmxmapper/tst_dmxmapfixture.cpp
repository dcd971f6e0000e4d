/*
 * Tests a fixture item of the DMX map together with its cells: addresses, clamping, selection,
 * dragging and the overlap chooser. An item is built with a cell count and a first channel, and
 * its cells then follow it within channels 0 to 511. Tests that need positions put the item on a
 * Grid, a real scene and view of known width, so expected places come from channelToPoint.
 * Selection tests attach a fixture of the fixture layer and watch its active state, the undo count
 * and the signals.
 */
#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapscene.h"
#include "project/fixture.h"
#include "project/node.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include "support/scriptedprompts.h"
#include "support/testfixtures.h"
#include "support/testmain.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalSpy>

#include <memory>

// The identity colour is handed out process-wide, so the fixture items and
// their cells are tested in an executable of their own.
class TestDmxMapFixture : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and data row. The undo manager is one instance
    // for the whole process, and the selection test expects exact undo counts starting from zero.
    void cleanup();
    // Stays first: slots run in the order they are declared, and the test expects the process-wide
    // palette to start at red.
    void paletteWrapsAfterSeventeen();
    void cellChannelIsClamped_data();
    void cellChannelIsClamped();
    void proxyAddressKeepsCellsInsideThePort_data();
    void proxyAddressKeepsCellsInsideThePort();
    void nonContiguousFlagFollowsTheCells();
    void selectingAllChannelsTellsTheFixtureLayer();
    void moveAllChannelsByZeroChangesNothing();
    void unscaledCellKeepsItsDefaultGeometry();
    void dragBoundsOfNodesAndDependents_data();
    void dragBoundsOfNodesAndDependents();
    void wholeFixtureDragStaysInsideThePort();
    void overlapTriangleAndChooser();

private:
    // A scene with its one view, 800 pixels wide at scale 1.0 (16 cells a row).
    struct Grid
    {
        // Declared before the view, so the view is destroyed first and never outlives the scene it
        // shows. Tests likewise declare their Grid before the fixture items, which then go before
        // the scene.
        DmxMapScene scene{nullptr};
        QGraphicsView view;
        Grid()
        {
            // Without frame and scroll bars the viewport is as wide as the widget, so 800 pixels
            // hold exactly 16 cells of 50.
            view.setFrameShape(QFrame::NoFrame);
            view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view.setScene(&scene);
            view.resize(800, 700);
            // A hidden view lays its viewport out on its resize event.
            QResizeEvent resized(view.size(), QSize());
            QApplication::sendEvent(&view, &resized);
            scene.createBaseChannels(1, "P");
            scene.setCurrentPort("P");
        }
        // The fixture's cells on the grid, coloured and scaled as the page does it.
        void show(DmxMapFixture& item)
        {
            // A cell starts with scale 0.0, so it gets its scale before it joins the scene. The
            // scene is told of the change once, after the last cell.
            for (DmxMapChannel* cell : item.channelList()) {
                cell->setScale(1.0);
                scene.addChannel(cell);
            }
            scene.setChannelsDirty();
        }
    };
};

void TestDmxMapFixture::cleanup() { UndoManager::Instance()->clear(); }

void TestDmxMapFixture::paletteWrapsAfterSeventeen()
{
    QList<QColor> colours;
    // Each item is destroyed at the end of its turn, yet the colours move on: a colour is not
    // given back when its item goes.
    for (int i = 0; i < 18; ++i) {
        DmxMapFixture item(nullptr, "T", 0, 1, 0, "P", 0);
        colours << item.fixtureColor();
    }
    QCOMPARE(colours.first(), QColor(255, 0, 0));
    QCOMPARE(colours.at(5), QColor(128, 0, 0));
    QCOMPARE(colours.at(11), QColor("#bc205f"));
    QCOMPARE(colours.at(16), QColor("#affa4f"));
    QCOMPARE(colours.at(17), QColor(255, 0, 0)); // the 18th is red again
}

void TestDmxMapFixture::cellChannelIsClamped_data()
{
    QTest::addColumn<int>("given");
    QTest::addColumn<int>("kept");
    QTest::newRow("inside") << 17 << 17;
    QTest::newRow("past the port") << 600 << 511;
    QTest::newRow("negative") << -5 << 0;
}

void TestDmxMapFixture::cellChannelIsClamped()
{
    QFETCH(int, given);
    QFETCH(int, kept);
    // The fixture is made without cells, so the one built by hand below is the only one. It is
    // declared later and so destroyed before its fixture.
    DmxMapFixture item(nullptr, "T", 0, 0, 0, "P", 0);
    DmxMapChannel cell(&item, given, 0);
    QCOMPARE(cell.channel(), kept);
    // Even the negative row ends above the port here, -5 + 1000 = 995, so each row must land on
    // 511.
    cell.setChannel(given + 1000);
    QCOMPARE(cell.channel(), 511);
}

void TestDmxMapFixture::proxyAddressKeepsCellsInsideThePort_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("firstChannel");
    QTest::newRow("fits") << 100 << 3 << 100;
    QTest::newRow("no address") << 999 << 3 << 0;
    // Three cells from 510 would need 510 to 512, one past the port. The address falls back to 0
    // and does not slide back to 509.
    QTest::newRow("510 with three cells starts at 0") << 510 << 3 << 0;
}

void TestDmxMapFixture::proxyAddressKeepsCellsInsideThePort()
{
    QFETCH(int, address);
    QFETCH(int, cells);
    QFETCH(int, firstChannel);
    DmxMapFixture item(nullptr, "T", 0, cells, 0, "P", 0);
    item.setDmxAddress(address);
    QCOMPARE(item.proxyDmxAddress(), firstChannel);
    for (int i = 0; i < cells; ++i)
        QCOMPARE(item.channelList().at(i)->channel(), firstChannel + i);

    // Rebuilding ten cells at 505 moves the run back so that it ends on 511.
    DmxMapFixture late(nullptr, "T", 0, 1, 505, "P", 0);
    // Unlike a new address, a new cell count slides the run: ten cells from 505 would end on 514,
    // three too far, so the run starts at 502.
    late.setNumChannels(10);
    QCOMPARE(late.proxyDmxAddress(), 502);
    QCOMPARE(late.channelList().last()->channel(), 511);
    QVERIFY(late.channelList().last()->isLast());
    QVERIFY(!late.channelList().first()->isLast());
}

void TestDmxMapFixture::nonContiguousFlagFollowsTheCells()
{
    DmxMapFixture item(nullptr, "T", 0, 3, 10, "P", 0);
    item.checkForNonContiguousOrNonConsecutiveChannels();
    QVERIFY(!item.nonContiguous());
    // The cells go from 10, 11, 12 to 10, 11, 40. The gap is reported after the check has been run
    // again.
    item.setDmxAddress(2, 40, 0, true); // the last node re-addressed
    QCOMPARE(item.channelList().at(2)->channel(), 40);
    item.checkForNonContiguousOrNonConsecutiveChannels();
    QVERIFY(item.nonContiguous());
}

void TestDmxMapFixture::selectingAllChannelsTellsTheFixtureLayer()
{
    TestFixtureLayer layer;
    // The layer is declared before the item, so the layer fixture the item points to is still
    // there when the item is destroyed.
    Fixture* f = makeTestFixture(layer, 1, 0, &layer);
    DmxMapFixture item(nullptr, "T", 0, 3, 0, "P", 0);
    item.setFixtureLayerFixture(f);
    QSignalSpy selected(&item, &DmxMapFixture::fixtureSelected);

    // The first argument selects or deselects, the second passes the change on to the fixture
    // layer. Passing it on makes one undo command, and selecting also raises the cells to the
    // highest z value.
    item.selectAllChannels(true, true);
    QVERIFY(f->active());
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(selected.count(), 1);
    for (DmxMapChannel* cell : item.channelList())
        QCOMPARE(cell->zValue(), std::numeric_limits<double>::max());

    // Already active: no command, but the page still hears of it.
    item.selectAllChannels(true, true);
    QCOMPARE(UndoManager::Instance()->undoCount(), 1);
    QCOMPARE(selected.count(), 2);

    // Deselecting makes a second undo command and drops the z value back to 0, but sends no
    // fixtureSelected, so the signal count stays at 2.
    item.selectAllChannels(false, true);
    QVERIFY(!f->active());
    QCOMPARE(UndoManager::Instance()->undoCount(), 2);
    QCOMPARE(selected.count(), 2);
    QCOMPARE(item.channelList().first()->zValue(), 0.0);

    // Without notify the fixture layer is left alone.
    item.selectAllChannels(true, false);
    QVERIFY(item.isSelected());
    QVERIFY(!f->active());
}

void TestDmxMapFixture::moveAllChannelsByZeroChangesNothing()
{
    Grid grid;
    DmxMapFixture item(nullptr, "T", 0, 2, 20, "P", 0);
    grid.show(item);
    const int reflows = grid.scene.reflowCount();
    item.moveAllChannels(0);
    QCOMPARE(grid.scene.reflowCount(), reflows);
    // Moves 20 and 21 to 15 and 16. With 16 cells a row, channel 16 opens the second row at (0,
    // 50), so the move also crosses a row edge.
    item.moveAllChannels(-5);
    QCOMPARE(item.channelList().at(0)->channel(), 15);
    QCOMPARE(item.channelList().at(1)->pos(), QPointF(grid.scene.channelToPoint(16)));
    QCOMPARE(grid.scene.reflowCount(), reflows + 1);
}

void TestDmxMapFixture::unscaledCellKeepsItsDefaultGeometry()
{
    DmxMapFixture item(nullptr, "T", 0, 2, 0, "P", 0);
    DmxMapChannel* cell = item.channelList().first();
    QCOMPARE(cell->cellScale(), 0.0);
    QCOMPARE(cell->boundingRect(), QRectF(0, 0, 50, 50));
    cell->setScale(2.0);
    const QRectF scaled = cell->boundingRect();
    QCOMPARE(scaled.width(), 100.0);
    QCOMPARE(scaled.bottom(), 100.0);
    QVERIFY(scaled.top() > 0); // the base cell's number stays visible above
    // The scale is absolute: setting 2.0 twice does not double the cell again.
    cell->setScale(2.0);
    QCOMPARE(cell->boundingRect(), scaled);
}

void TestDmxMapFixture::dragBoundsOfNodesAndDependents_data()
{
    QTest::addColumn<int>("cellIndex");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("landed");
    QTest::addColumn<bool>("reported");
    // One 8-bit RGB node (3 slots) with two dependents: 9 cells.
    QTest::newRow("editable node's first cell stops at 503") << 0 << 511 << 503 << true;
    // The nine cells must fit as a block, so the first can reach 512 - 9 = 503 at most and the
    // second one more.
    QTest::newRow("editable node's second cell stops at 504") << 1 << 511 << 504 << true;
    QTest::newRow("editable node inside the bounds") << 0 << 100 << 100 << true;
    // The editable node needs slots 0 to 2 for itself, so the dependent right behind it cannot
    // start below 3.
    QTest::newRow("first dependent keeps the editable node before it") << 3 << 0 << 3 << false;
    QTest::newRow("last dependent may end on 511") << 8 << 511 << 511 << false;
}

void TestDmxMapFixture::dragBoundsOfNodesAndDependents()
{
    QFETCH(int, cellIndex);
    QFETCH(int, target);
    QFETCH(int, landed);
    QFETCH(bool, reported);

    TestFixtureLayer layer;
    auto* f = new Fixture(&layer, layer, -1, "RectangularFixture", 0);
    auto* editable = new Node(*layer.panAndScale(), f, 0, 0, 0, 10, 10, Node::Rectangle);
    f->addNode(*editable);
    // The dependents get 3 and 6 as their third argument, one node of three slots further each
    // time.
    for (int offset = 1; offset <= 2; ++offset)
        f->addNode(*new Node(*layer.panAndScale(), f, 3 * offset, 0, 0, 10, 10, Node::Rectangle), *editable, offset);

    Grid grid;
    // With whole-fixture dragging off, a moved cell stands for its node, which is what the bounds
    // in the rows are about.
    grid.scene.setDragWholeFixture(false);
    DmxMapFixture item(nullptr, "T", 0, 9, 0, "P", 0);
    item.setFixtureLayerFixture(f);
    grid.show(item);
    QSignalSpy dragged(&item, &DmxMapFixture::channelDragged);

    DmxMapChannel* cell = item.channelList().at(cellIndex);
    // setPos plays the part of the mouse. The cell corrects the position it is given, so pos()
    // already holds the bounded place: 503 is row 31, column 7, at (350, 1550).
    cell->setPos(grid.scene.channelToPoint(target));
    QCOMPARE(cell->pos(), QPointF(grid.scene.channelToPoint(landed)));
    QCOMPARE(dragged.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(dragged.first().at(1).toInt(), landed);
    // A node drag reports; the cell's own channel waits for the page.
    QCOMPARE(cell->channel(), cellIndex);
}

void TestDmxMapFixture::wholeFixtureDragStaysInsideThePort()
{
    Grid grid;
    DmxMapFixture item(nullptr, "T", 0, 3, 500, "P", 0);
    grid.show(item);
    // Selects without notifying, as no layer fixture is attached to this item.
    item.selectAllChannels(true, false);
    QVERIFY(item.isSelected());

    // The first cell moves the whole run, which stops where its last cell is on 511.
    item.channelList().first()->setPos(grid.scene.channelToPoint(511));
    QCOMPARE(item.channelList().first()->channel(), 509);
    QCOMPARE(item.channelList().last()->channel(), 511);
    // The run 500 to 502 asked for 511 to 513 and was held at 509 to 511, so the delta is 509 -
    // 500 = 9 and not the 11 asked for.
    QCOMPARE(item.dragDelta(), 9);
    QCOMPARE(item.channelList().at(1)->pos(), QPointF(grid.scene.channelToPoint(510)));

    // Another cell only snaps: it follows its own channel.
    item.channelList().at(1)->setPos(grid.scene.channelToPoint(3));
    QCOMPARE(item.channelList().at(1)->pos(), QPointF(grid.scene.channelToPoint(510)));
    QCOMPARE(item.dragDelta(), 9);
}

void TestDmxMapFixture::overlapTriangleAndChooser()
{
    TestFixtureLayer layer;
    Fixture* a = makeTestFixture(layer, 1, 0, &layer);
    Fixture* b = makeTestFixture(layer, 1, 0, &layer);
    a->setName("Name");
    b->setName("Name");
    Grid grid;
    grid.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    // Two items share channel 30 and a third sits alone on 31, which gives one base cell with an
    // overlap and one without.
    DmxMapFixture one(nullptr, "T", 0, 1, 30, "P", 0);
    DmxMapFixture two(nullptr, "T", 0, 1, 30, "P", 0);
    DmxMapFixture alone(nullptr, "T", 0, 1, 31, "P", 0);
    one.setFixtureLayerFixture(a);
    two.setFixtureLayerFixture(b);
    for (DmxMapFixture* item : {&one, &two, &alone})
        grid.show(*item);

    QImage image(800, 700, QImage::Format_ARGB32);
    QPainter painter(&image);
    // Painting into an image draws the cells at a known moment, before the overlap state is read,
    // without waiting for the window to repaint.
    grid.scene.render(&painter);
    painter.end();
    DmxMapChannel* shared = grid.scene.baseChannels().at(30);
    DmxMapChannel* single = grid.scene.baseChannels().at(31);
    QCOMPARE(shared->channel(), 30);
    QVERIFY(shared->overlapShown());
    QVERIFY(!single->overlapShown());

    // A press inside the triangle lists both fixtures and raises the chosen one.
    ScriptedPrompts prompts;
    prompts.answerMenuEntry("Name (2)");
    // Both cells start selected, so the choice has to deselect one of them. The layer fixtures
    // share one name, and the chooser tells them apart with a number.
    one.channelList().first()->setSelected(true);
    two.channelList().first()->setSelected(true);
    shared->handleOverlapWidgetPress(QPoint(10, 10));
    QCOMPARE(prompts.calls.size(), 1);
    QStringList entries = prompts.lastCall().items;
    // Sorted because the order of the menu entries is not part of what is tested.
    std::sort(entries.begin(), entries.end());
    QCOMPARE(entries, (QStringList{"Name", "Name (2)"}));
    // Exactly the chosen one of the two stays selected.
    QVERIFY(one.channelList().first()->isSelected() != two.channelList().first()->isSelected());
}

LP_TEST_MAIN(TestDmxMapFixture)
#include "tst_dmxmapfixture.moc"
