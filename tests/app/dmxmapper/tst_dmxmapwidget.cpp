/*
 * Drives the DMX address page of a real MapWidget and checks its port tabs, grid cells, drags,
 * zoom, deletion, live output and closing, along with the dialog that moves all fixtures. Tests
 * add fixtures through the fixture layer, then act on the page by synthetic events, direct handler
 * calls or hand-emitted layer signals, and read the result back from cells, node addresses and the
 * undo stack. The controller model and the undo manager are process-wide singletons, so they are
 * emptied around each test, while the map is built anew. The address layer has to be active for
 * fixtures to get their cells, which is why a test that starts elsewhere switches layers first.
 */
#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "controllers/controllerport.h"
#include "dmxmapper/dmxmapchannel.h"
#include "dmxmapper/dmxmapfixture.h"
#include "dmxmapper/dmxmapscene.h"
#include "dmxmapper/dmxmapview.h"
#include "dmxmapper/dmxmapwidget.h"
#include "dmxmapper/moveallfixturesdlg.h"
#include "map/addresslayer.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/fixturefactory.h"
#include "project/node.h"
#include "selection/fixtureselection.h"
#include "undo/command.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

#include "support/recordingcontroller.h"
#include "support/scriptedprompts.h"
#include "support/testmain.h"

#include <QDataStream>
#include <QDialogButtonBox>
#include <QGraphicsSceneMouseEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>

#include <memory>

// Qt Test runs each private slot as a test, with init() before and cleanup() after it, once per
// row where a slot with the _data suffix supplies rows. The helpers below are not slots, so they
// are not taken for tests.
class TestDmxMapWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void tabsStandForTheOutputs();
    void outputWithoutSupplyKeepsTheTabsOnTheirOutputs();
    void portsComeAndGoOneTabAtATime();
    void everyPortTabIsReachable_data();
    void everyPortTabIsReachable();
    void pageShowsWhileItsLayerIsActive();
    void pageFitsTheVisibleMap_data();
    void pageFitsTheVisibleMap();
    void zoomCursorZoomsTheGrid();
    void fixturesFollowTheFixtureLayer();
    void nodeDragMovesTheNodeInOneStep();
    void rightClickRunsTheMenuBeforeTheScene();
    void wholeFixturesAndNodesAtTheEndOfADrag();
    void readdressedNodeMovesItsDependentsToo();
    void deletedCellsDeleteTheirFixtures();
    void liveFrameOnlyFromTheShownPage();
    void bulkAddRunsOnePassEach();
    void hiddenPageBuildsItsFixturesWhenShown();
    void escapeAndCloseFinishThePage();
    void moveFixturesDialog();

private:
    // A fixture of a catalogue model, patched into the project's own controller and on the map.
    Fixture* addFixture(int model, int nodeType = 0);
    DmxMapWidget* page() const { return m_map->addressLayer()->widget(); }
    // Null when the page holds no cells for the fixture, as after a deletion or while the page is
    // hidden; several tests rely on that null.
    DmxMapFixture* item(Fixture* f) const { return page()->itemForFixture(f); }
    // Where a cell's fixture part is, in the view's viewport.
    QPoint onCell(DmxMapChannel* cell) const;
    void send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Has no parent, so cleanup() deletes it. A test that lends it to another owner has to take it
    // back before it ends.
    MapWidget* m_map = nullptr;
};

void TestDmxMapWidget::init()
{
    // The singletons are emptied before the map exists, so that it starts from the default outputs
    // and an empty undo stack, whatever the previous test left behind.
    ControllerModel::Instance()->clear(true);
    UndoManager::Instance()->clear();
    m_map = new MapWidget;
    // The page builds its fixtures' cells while it shows.
    m_map->setActiveLayer(AddressLayerType);
}

void TestDmxMapWidget::cleanup()
{
    // Goes first, while the map and its fixtures still exist, because the recorded commands were
    // made on those fixtures.
    UndoManager::Instance()->clear();
    delete m_map;
    m_map = nullptr;
    ControllerModel::Instance()->clear(true);
}

// The fixture goes into the controller model before the layer gets it, so it already has its port
// and addresses when the layer announces it and the page builds cells from them.
Fixture* TestDmxMapWidget::addFixture(int model, int nodeType)
{
    FixtureLayer* layer = m_map->fixtureLayer();
    Fixture* f = FixtureFactory::CreateFixture(layer, *layer, model, nodeType);
    ControllerModel::Instance()->insertFixture(f);
    layer->addFixture(f);
    return f;
}

QPoint TestDmxMapWidget::onCell(DmxMapChannel* cell) const
{
    // Takes the cell's position as scene coordinates and aims at the middle of its bounding
    // rectangle, so a press does not land on a border shared with a neighbour.
    const QPointF inside = cell->pos() + QPointF(cell->boundingRect().center());
    return page()->view()->mapFromScene(inside);
}

void TestDmxMapWidget::send(QWidget* target, QEvent::Type type, QPoint pos, Qt::MouseButton button,
                            Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // For a move, button is NoButton and the held button appears in buttons alone, as Qt reports
    // real moves. sendEvent() delivers at once, so the effects can be checked as soon as this
    // returns.
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// Checks the default tabs, then that switching tabs hides the cells of fixtures on other ports
// instead of removing them: both items stay available throughout and only visibility flips.
void TestDmxMapWidget::tabsStandForTheOutputs()
{
    QTabBar* tabs = page()->portTabBar();
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QString("Supply Port 1"));
    QCOMPARE(tabs->tabText(1), QString("Supply Port 2"));
    QCOMPARE(tabs->tabText(2), QString("Not Associated"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(page()->getCurrentPortNumber(), QString("1"));
    QCOMPARE(page()->getCurrentSupplyName(), QString("Supply on Output 1"));

    Fixture* loose = addFixture(0);
    // An empty port uid takes the fixture off its output, so it belongs to the "Not Associated"
    // tab.
    loose->setPortUid(QString());
    Fixture* patched = addFixture(0);
    tabs->setCurrentIndex(2);
    QCOMPARE(page()->getCurrentSupplyName(), QString());
    // The number is the tab's place counted from 1, here index 2 giving 3, although no output
    // stands behind this tab.
    QCOMPARE(page()->getCurrentPortNumber(), QString("3"));
    QCOMPARE(m_map->fixtureLayer()->activeAddressLayerPortNumber(), QString("3"));
    QCOMPARE(m_map->fixtureLayer()->activeAddressLayerPort(), QString("Not Associated"));
    QVERIFY(item(loose)->channelList().first()->isVisible());
    QVERIFY(!item(patched)->channelList().first()->isVisible());
    tabs->setCurrentIndex(0);
    QVERIFY(!item(loose)->channelList().first()->isVisible());
    QVERIFY(item(patched)->channelList().first()->isVisible());
}

void TestDmxMapWidget::outputWithoutSupplyKeepsTheTabsOnTheirOutputs()
{
    m_map->resize(1100, 900);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    Controller* own = ControllerModel::Instance()->fakeController();
    Fixture* before = addFixture(0);
    own->portList().at(0)->clear(); // output 1 loses its supply
    emit m_map->fixtureLayer()->portListChanged(own->supplyPortNameList(), false);

    // One supply is left, so there are two tabs with "Not Associated". The remaining supply moves
    // to index 0 yet still reports number 2: the number follows the output, not the tab's
    // position.
    QTabBar* tabs = page()->portTabBar();
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QString("Supply Port 2"));
    QCOMPARE(page()->getCurrentPortNumber(), QString("2"));
    QCOMPARE(page()->getCurrentSupplyName(), QString("Supply on Output 2"));
    // The fixtures' cells stay, next to the grid of the shown tab: the grids
    // of the others wait until they show.
    QCOMPARE(DmxMapScene::of(item(before)->channelList().first()), page()->scene());
    QCOMPARE(page()->scene()->cellCount(), DmxMapScene::DMX_BUFFER_SIZE + item(before)->channelCount());

    // A drop on that tab patches the new fixture to output 2's port.
    m_map->setActiveLayer(AddressLayerType);
    // The drop data is two QDataStream payloads. The reader has to take the same integer widths in
    // the same order, quint64 then qint32 for the pair, or the values come out wrong.
    QByteArray pairs;
    QDataStream(&pairs, QIODevice::WriteOnly) << quint64(0) << qint32(3);
    QByteArray types;
    QDataStream(&types, QIODevice::WriteOnly) << qint32(0);
    QMimeData data;
    data.setData("fixture/x-fixture", pairs);
    data.setData("data/x-fixture-type", types);
    // channelToPoint() gives the position of a cell, so the offset moves the drop into the cell's
    // inside, and the new fixture must start at channel 40.
    const QPoint at = page()->scene()->channelToPoint(40) + QPoint(25, 30);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Called directly, so no drag-enter or drag-move event has to come before it.
    page()->view()->dropEvent(&drop);
    Fixture* added = m_map->fixtureLayer()->lastFixtureAdded();
    QVERIFY(added != before);
    QCOMPARE(added->portName(), QString("Supply Port 2"));
    QCOMPARE(added->nodeAddress(0), 40);
    QCOMPARE(added->name(), FixtureFactory::fixtureTypeName(0));
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Add Fixture"));

    // On "Not Associated" a drop adds the fixture without a port.
    tabs->setCurrentIndex(1);
    // Skips the drop event and enters at the handler, since only the choice of port matters here.
    page()->handleFixtureDropped(0, 10, 0);
    QCOMPARE(m_map->fixtureLayer()->lastFixtureAdded()->portName(), QString("Not Associated"));
}

void TestDmxMapWidget::portsComeAndGoOneTabAtATime()
{
    QTabBar* tabs = page()->portTabBar();
    DmxMapScene* scene = page()->scene();
    Fixture* f = addFixture(0);
    tabs->setCurrentIndex(1);
    QCOMPARE(page()->getCurrentPortName(), QString("Supply Port 2"));
    // Recorded after tab 1 has been shown, because a grid is built the first time its tab shows
    // and would otherwise upset the counts below. The list holds pointers, so comparing it later
    // proves that the cells are the same objects and not equal copies.
    const QList<DmxMapChannel*> grid = scene->baseChannels();
    const int cells = scene->cellCount();
    DmxMapFixture* cellsOfF = item(f);

    // Ports added one by one get a tab each before "Not Associated"; the shown
    // tab stays, and neither a grid nor a fixture's cells are built again.
    for (int i = 0; i < 3; ++i)
        ControllerModel::Instance()->addPortToFakeController();
    // Two default outputs, three added ones and "Not Associated" make six tabs.
    QCOMPARE(tabs->count(), 6);
    QCOMPARE(tabs->tabText(4), QString("Supply Port 5"));
    QCOMPARE(tabs->tabText(5), QString("Not Associated"));
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY(tabs->isTabVisible(i));
    QCOMPARE(page()->getCurrentPortName(), QString("Supply Port 2"));
    QCOMPARE(scene->baseChannels(), grid);
    QCOMPARE(scene->cellCount(), cells);
    QCOMPARE(item(f), cellsOfF);

    // A new port's grid comes the first time its tab shows, on its own output.
    tabs->setCurrentIndex(4);
    // Exactly one grid more: tabs 2 and 3 were never shown, so their ports still have no cells.
    QCOMPARE(scene->cellCount(), cells + DmxMapScene::DMX_BUFFER_SIZE);
    QCOMPARE(page()->getCurrentPortNumber(), QString("5"));
    QCOMPARE(page()->getCurrentSupplyName(), QString("Supply on Output 5"));

    // A port gone takes its own tab and grid; the others' stay as they are.
    QStringList ports = ControllerModel::Instance()->fakeController()->supplyPortNameList();
    // Index 2 is "Supply Port 3". The controller itself keeps the port; the page is told through
    // the signal alone and has to work from the list it is given.
    ports.removeAt(2);
    emit m_map->fixtureLayer()->portListChanged(ports, false);
    QCOMPARE(tabs->count(), 5);
    QVERIFY(!scene->hasPort("Supply Port 3"));
    QVERIFY(scene->hasPort("Supply Port 5"));
    // Only the leading part is compared, because the grid built for output 5 was appended after
    // the recorded cells.
    QCOMPARE(scene->baseChannels().mid(0, grid.size()), grid);
    // Tab data holds the output's index counted from 0. Output 5 now sits at tab 3 but keeps 4,
    // and that is how its number survives the removal before it.
    QCOMPARE(tabs->tabData(3).toInt(), 4); // output 5 keeps its number
    QCOMPARE(item(f), cellsOfF);
}

void TestDmxMapWidget::everyPortTabIsReachable_data()
{
    // The second column decides whether the port list arrives before or after the map is shown,
    // since the tab bar has to lay itself out properly in both orders.
    QTest::addColumn<int>("ports");
    QTest::addColumn<bool>("listedWhileShown");
    QTest::newRow("3 ports, all in view") << 3 << false;
    QTest::newRow("59 ports, most beyond the page") << 59 << false;
    QTest::newRow("59 ports listed while the page shows") << 59 << true;
}

void TestDmxMapWidget::everyPortTabIsReachable()
{
    QFETCH(int, ports);
    QFETCH(bool, listedWhileShown);
    Controller* own = ControllerModel::Instance()->fakeController();
    {
        // The outputs come at once, as a project read from a file brings them.
        const QSignalBlocker quiet(own);
        // The controller starts with two ports, so the 3-port row adds one and the others add 57.
        // With its signals blocked, the tabs learn nothing until portListChanged is emitted with
        // the whole list.
        while (own->portList().size() < ports)
            ControllerModel::Instance()->addPortToFakeController();
    }
    if (!listedWhileShown)
        emit m_map->fixtureLayer()->portListChanged(own->supplyPortNameList(), false);
    m_map->resize(1100, 900);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    if (listedWhileShown)
        emit m_map->fixtureLayer()->portListChanged(own->supplyPortNameList(), false);
    QTabBar* tabs = page()->portTabBar();
    // One tab per port and one for "Not Associated".
    QCOMPARE(tabs->count(), ports + 1);
    QCOMPARE(tabs->currentIndex(), 0);
    // A tab scrolled out of sight still has a rectangle, so an empty one means the tab was dropped
    // from the layout, not that it lies beyond the edge.
    for (int i = 0; i < tabs->count(); ++i)
        QVERIFY2(tabs->isTabVisible(i) && !tabs->tabRect(i).isEmpty(), qPrintable(tabs->tabText(i)));
    // The bar never runs past the page.
    QVERIFY(tabs->geometry().right() <= page()->contentsRect().right());
    // tabRect() is in the bar's own coordinates and shifts with scrolling: a tab scrolled off to
    // the left has a negative left edge, one beyond the right ends past the width. Only a wholly
    // visible tab counts.
    auto inView = [tabs](int index) {
        const QRect r = tabs->tabRect(index);
        return r.left() >= 0 && r.right() < tabs->width();
    };
    // QTabBar makes its scroll arrows as child tool buttons and hides them when the tabs fit.
    // Hence none are visible with 3 ports and both with 59.
    const QList<QToolButton*> arrows = tabs->findChildren<QToolButton*>();
    QList<QToolButton*> shownArrows;
    for (QToolButton* arrow : arrows) {
        if (arrow->isVisible())
            shownArrows << arrow;
    }
    QCOMPARE(shownArrows.size(), ports > 3 ? 2 : 0);

    // By mouse: the arrows scroll every tab into view, and a click picks it.
    const int last = tabs->count() - 1;
    // The limit of 500 clicks ends the loop if scrolling gets stuck; the check after it then fails
    // instead of the test hanging.
    for (int clicks = 0; clicks < 500 && !inView(last); ++clicks) {
        // The second arrow scrolls right. value() yields null rather than asserting when there is
        // no such arrow, and the next check catches that.
        QToolButton* right = shownArrows.value(1);
        QVERIFY(right && right->isEnabled());
        QTest::mouseClick(right, Qt::LeftButton);
    }
    QVERIFY(inView(last));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(last).center());
    QCOMPARE(tabs->currentIndex(), last);
    QCOMPARE(page()->getCurrentPortName(), QString("Not Associated"));

    // By keyboard, wherever the focus is on the page: Ctrl+Tab forward round
    // the end, Ctrl+Shift+Tab back.
    page()->view()->setFocus();
    // The last tab is current after the click above, so one step forward has to wrap round to tab
    // 0.
    QTest::keyClick(page()->view(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), 0);
    for (int i = 1; i <= last; ++i) {
        QTest::keyClick(page()->view(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), i);
        // Changing tabs by key must scroll too, or the current tab could be out of sight.
        QVERIFY2(inView(i), qPrintable(tabs->tabText(i)));
        QCOMPARE(page()->getCurrentPortName(), tabs->tabText(i));
    }
    // Qt reports Shift+Tab as Key_Backtab, so that is the key to send. Starting from the last tab,
    // one step back from the view and one from the bar itself end at last - 2.
    QTest::keyClick(page()->view(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), last - 1);
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(tabs->currentIndex(), last - 2);
    QVERIFY(inView(last - 2));
    // Hidden with its page, the keys are left to others.
    m_map->setActiveLayer(FixtureLayerType);
    QTest::keyClick(m_map, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(tabs->currentIndex(), last - 2);
}

void TestDmxMapWidget::pageShowsWhileItsLayerIsActive()
{
    m_map->setActiveLayer(FixtureLayerType);
    // Set up after the page was left, so the count covers just the one activation below; leaving
    // for the group layer must not add to it.
    QSignalSpy activated(m_map->addressLayer(), &AddressLayer::addressLayerActivated);
    QVERIFY(!page()->isVisibleTo(m_map));
    m_map->setActiveLayer(AddressLayerType);
    QCOMPARE(m_map->activeLayerObject(), static_cast<Layer*>(m_map->addressLayer()));
    QVERIFY(page()->isVisibleTo(m_map));
    QCOMPARE(activated.count(), 1);
    m_map->setActiveLayer(GroupLayerType);
    QVERIFY(!page()->isVisibleTo(m_map));
    QCOMPARE(activated.count(), 1);

    // Keys on the page's layer are not its to handle.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // Accepted beforehand, so that an unaccepted event afterwards proves that the layer called
    // ignore() on it.
    key.accept();
    m_map->addressLayer()->handleKeyPress(&key);
    QVERIFY(!key.isAccepted());
}

void TestDmxMapWidget::pageFitsTheVisibleMap_data()
{
    QTest::addColumn<int>("visibleWidth");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("pageWidth");
    QTest::addColumn<int>("gridHeight");
    // A page wider than the view keeps 750 at 600 visible, while at 1000 visible it fills the
    // view. The grid height depends on the scale as well as the width, so each row states its own.
    QTest::newRow("narrow map at 1.0") << 600 << 1.0 << 750 << 1750;
    QTest::newRow("wide map at 2.0") << 1000 << 2.0 << 1000 << 5200;
}

void TestDmxMapWidget::pageFitsTheVisibleMap()
{
    QFETCH(int, visibleWidth);
    QFETCH(double, scale);
    QFETCH(int, pageWidth);
    QFETCH(int, gridHeight);
    // The area takes the map over in setWidget() and gives it back through takeWidget() at the
    // end; the unique_ptr then deletes the area alone.
    auto* area = new QScrollArea;
    std::unique_ptr<QScrollArea> owner(area);
    // Without a frame or visible scroll bars the viewport is exactly visibleWidth wide, which the
    // expected page widths depend on. The horizontal bar still exists with its range, so scrolling
    // can be measured on it.
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->resize(visibleWidth, 500);
    area->setWidget(m_map);
    m_map->setScrollArea(area);
    area->show();
    QVERIFY(QTest::qWaitForWindowExposed(area));
    m_map->setActiveLayer(AddressLayerType);
    page()->scene()->setScale(scale);
    // Changing the scale is followed by an explicit resize() of the page, which fits page and map
    // to the scaled grid.
    page()->resize();
    QCOMPARE(page()->minimumWidth(), pageWidth);
    QCOMPARE(page()->maximumWidth(), pageWidth);
    // The height is the grid, the tab bar and a fixed 150 pixels. The bar is measured because its
    // height depends on the style and the font.
    QCOMPARE(page()->minimumHeight(), gridHeight + page()->portTabBar()->height() + 150);
    QCOMPARE(m_map->minimumWidth(), pageWidth);
    QCOMPARE(page()->pos(), QPoint(0, 0));

    // Holding the pointer at the right edge scrolls the map 2 pixels a tick,
    // 4 from the 40th tick on, until the bar's end.
    QApplication::processEvents();
    // Pending events have been handled by now, so the scroll area has laid out the resized map and
    // the bar's range is current.
    DmxMapView* view = page()->view();
    QScrollBar* bar = area->horizontalScrollBar();
    // Only the narrow row overflows: a page of 750 in a view of 600 leaves 150 to scroll.
    if (visibleWidth == 600) {
        QCOMPARE(bar->maximum(), 150);
        bar->setValue(0);
        // Five pixels from the right edge is close enough to start scrolling sideways, and a
        // height of 300 is far enough from top and bottom to leave the vertical step at 0.
        view->checkForAutoScroll(QPoint(view->viewport()->width() - 5, 300));
        QCOMPARE(view->horizontalScrollStep(), 2);
        QCOMPARE(view->verticalScrollStep(), 0);
        QVERIFY(view->autoScrollTimer()->isActive());
        QList<int> values;
        // Ticks are made by hand, and no events run in the loop, so the active timer cannot slip
        // in another. Ticks 1 to 39 move 2 each, giving 78 at index 38; the 40th and 41st move 4,
        // giving 82 and 86.
        for (int tick = 1; tick <= 41; ++tick) {
            view->autoScroll();
            values << bar->value();
        }
        QCOMPARE(values.at(38), 78);
        QCOMPARE(values.at(39), 82);
        QCOMPARE(values.at(40), 86);
        view->checkForAutoScroll(QPoint(300, 300));
        QVERIFY(!view->autoScrollTimer()->isActive());
    }

    // Leaving the page gives the map its own size back.
    m_map->setActiveLayer(FixtureLayerType);
    QCOMPARE(m_map->size(), m_map->sizeHint());
    // Takes the map out of the area before the area is destroyed, because cleanup() deletes the
    // map itself.
    area->takeWidget();
}

// Clicks go to the view's viewport with the zoom cursor on, and the scale has to stop at 2.0 and
// at 0.5.
void TestDmxMapWidget::zoomCursorZoomsTheGrid()
{
    m_map->resize(1100, 900);
    m_map->setActiveLayer(AddressLayerType);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    DmxMapScene* scene = page()->scene();
    QWidget* viewport = page()->view()->viewport();
    m_map->handleZoomInToggled(true);
    QVERIFY(m_map->currentCursorIsZoomIn());
    // Starts just under the upper limit, so the first click has to arrive at exactly 2.0 and the
    // second has to leave it there.
    scene->setScale(1.9);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(scene->scale(), 2.0);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(scene->scale(), 2.0);
    // The zoom-in cursor is switched off before zoom-out goes on, as the two are separate toggles.
    m_map->handleZoomInToggled(false);
    m_map->handleZoomOutToggled(true);
    QVERIFY(m_map->currentCursorIsZoomOut());
    scene->setScale(0.6);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(scene->scale(), 0.5);
    QVERIFY(scene->selectedItems().isEmpty()); // a zoom click selects nothing
}

void TestDmxMapWidget::fixturesFollowTheFixtureLayer()
{
    Fixture* f = addFixture(12); // two 8-bit RGB nodes
    DmxMapFixture* cells = item(f);
    QVERIFY(cells);
    // Two nodes of three channels each: indexes 0 to 2 belong to node 0, and 3 to 5 to node 1.
    QCOMPARE(cells->channelCount(), 6);
    QCOMPARE(cells->port(), QString("Supply Port 1"));
    QCOMPARE(cells->fixtureLayerFixture(), f);
    for (DmxMapChannel* cell : cells->channelList()) {
        QCOMPARE(cell->borderColor(), QColor(48, 48, 48));
        QCOMPARE(cell->fillColor(), QColor(240, 240, 240));
        QCOMPARE(cell->channel(), f->nodeAddress(0) + cell->index());
    }

    // The fixture layer's selection selects exactly its cells.
    emit m_map->fixtureLayer()->fixtureSelectionChanged({f});
    QVERIFY(cells->isSelected());
    QVERIFY(!f->active()); // nothing goes back to the fixture layer
    emit m_map->fixtureLayer()->fixtureSelectionChanged({});
    QVERIFY(!cells->isSelected());

    // A node re-addressed in the model moves its cells quietly.
    QVERIFY(f->createSetNodeAddressCommand(nullptr, 1, 101)->execute());
    // The command counts addresses from 1 and the cells from 0, so address 101 puts node 1's first
    // cell on channel 100 and its last on 102.
    QCOMPARE(cells->channelList().at(3)->channel(), 100);
    QCOMPARE(cells->channelList().at(5)->channel(), 102);
    // channelMoves() holds moves still to be written to the fixtures. This address came from the
    // model, so recording it here would write it back a second time.
    QVERIFY(page()->channelMoves().isEmpty());

    // A fixture of no catalogue model shows the nodes it has.
    FixtureLayer* layer = m_map->fixtureLayer();
    // With model -1 there is no catalogue entry to give a channel count, so the cells come from
    // the nodes themselves: two of three channels, at 20 and 23, which puts cell 3 on channel 23.
    auto* loose = new Fixture(layer, *layer, -1, "RectangularFixture", 0);
    for (int i = 0; i < 2; ++i)
        loose->addNode(*new Node(*m_map, loose, 20 + 3 * i, 10.0 * i, 0, 10, 10, Node::Rectangle));
    layer->addFixture(loose);
    QCOMPARE(item(loose)->channelCount(), 6);
    QCOMPARE(item(loose)->channelList().at(3)->channel(), 23);

    // Clearing the fixture layer empties the page down to the shown port's grid.
    const int tabCount = page()->portTabBar()->count();
    // The tabs stand for outputs, not fixtures, so their number has to survive the clearing.
    m_map->clear();
    QVERIFY(page()->fixtureTable().isEmpty());
    QCOMPARE(page()->scene()->cellCount(), DmxMapScene::DMX_BUFFER_SIZE);
    QCOMPARE(page()->scene()->baseChannels().size(), DmxMapScene::DMX_BUFFER_SIZE);
    QCOMPARE(page()->portTabBar()->count(), tabCount);
    // A grid cell can be selected only while a fixture starts on it, so with no fixtures left none
    // may keep the flag.
    for (DmxMapChannel* base : page()->scene()->baseChannels())
        QVERIFY(!(base->flags() & QGraphicsItem::ItemIsSelectable));
}

void TestDmxMapWidget::nodeDragMovesTheNodeInOneStep()
{
    m_map->resize(1100, 900);
    m_map->setActiveLayer(AddressLayerType);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    // Switches dragging from whole fixtures to single nodes; the press below then selects three
    // cells rather than six.
    m_map->addressLayer()->nodeSelectionToggled(true);
    QVERIFY(!page()->scene()->dragWholeFixture());
    Fixture* f = addFixture(12);
    DmxMapFixture* cells = item(f);
    const int node1 = f->nodeAddress(1);
    // Read after the fixture was added, so the difference below counts the drag alone.
    const int steps = UndoManager::Instance()->undoCount();

    // The node's first channel dragged onto channel 40.
    QWidget* viewport = page()->view()->viewport();
    DmxMapChannel* first = cells->channelList().at(0);
    const QPoint from = onCell(first);
    // Adds the distance between the cell's position and channel 40's to the press point, so the
    // pointer keeps its place within the cell and the cell lands on the channel exactly.
    const QPoint to = from + (page()->scene()->channelToPoint(40) - first->pos().toPoint());
    send(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(cells->channelList().at(2)->isSelected()); // the node's cells
    QVERIFY(!cells->channelList().at(3)->isSelected()); // not the next node's
    // A stop halfway makes this a drag of several moves. The whole drag must still leave a single
    // undo step, written on release.
    send(viewport, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);

    QCOMPARE(f->nodeAddress(0), 40);
    QCOMPARE(f->nodeAddress(1), node1);
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(UndoManager::Instance()->lastCommand()->description(), QString("Move Channels"));
    QCOMPARE(first->channel(), 40);
    // The cell has to sit exactly on its channel's grid position after the drop, not merely near
    // it.
    QCOMPARE(first->pos(), QPointF(page()->scene()->channelToPoint(40)));

    // A node's second channel moves nothing on its own.
    page()->handleChannelDragged(cells->channelList().at(4), 60);
    page()->handleChannelDragFinished();
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 1);
    QCOMPARE(f->nodeAddress(1), node1);
}

void TestDmxMapWidget::rightClickRunsTheMenuBeforeTheScene()
{
    m_map->resize(1100, 900);
    m_map->setActiveLayer(AddressLayerType);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map));
    Fixture* f = addFixture(0);
    ScriptedPrompts prompts;
    // Notes how many prompts had been recorded when the first mouse press reached the scene. An
    // event filter sees the press before the scene handles it, which is what makes the order
    // visible.
    struct PressWatch : QObject
    {
        ScriptedPrompts* prompts = nullptr;
        int menusBeforePress = -1;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The -1 marks that no press has been seen, so later presses cannot overwrite the
            // first count.
            if (e->type() == QEvent::GraphicsSceneMousePress && menusBeforePress < 0)
                menusBeforePress = int(prompts->calls.size());
            // Returning false lets the event go on to the scene; the filter watches without
            // changing the outcome.
            return false;
        }
    } watch;
    watch.prompts = &prompts;
    page()->scene()->installEventFilter(&watch);
    QTest::mouseClick(page()->view()->viewport(), Qt::RightButton, Qt::NoModifier,
                      onCell(item(f)->channelList().first()));
    // 1 means the menu had already run; 0 would mean the scene got the press first, and -1 that it
    // never got one.
    QCOMPARE(watch.menusBeforePress, 1);
    QCOMPARE(prompts.lastCall().kind, QString("menu"));
    QStringList entries = prompts.lastCall().items;
    // Five entries and two separators, which are recorded as empty strings at places 3 and 5.
    QCOMPARE(entries.size(), 7);
    QVERIFY(entries.at(3).isEmpty() && entries.at(5).isEmpty()); // the separators
}

// Mixes both kinds of drag in one finish: fixtures a and b carry a whole-fixture delta, while c
// has a single node moved. The two kinds take different routes and make separate undo steps.
void TestDmxMapWidget::wholeFixturesAndNodesAtTheEndOfADrag()
{
    Fixture* a = addFixture(0);
    Fixture* b = addFixture(0);
    Fixture* c = addFixture(12);
    QSignalSpy dragged(page(), &DmxMapWidget::fixturesDragged);
    const int aStart = a->nodeAddress(0);
    const int steps = UndoManager::Instance()->undoCount();

    // Sets the deltas straight on the items, as a drag would have summed them up; nothing reaches
    // the fixtures until the finishing call.
    item(a)->addDragDelta(10);
    item(b)->addDragDelta(100);
    page()->handleChannelDragged(item(c)->channelList().at(3), 300); // node 1's first channel
    page()->handleChannelDragged(item(c)->channelList().at(1), 200); // a second channel: nothing
    page()->handleChannelDragFinished();

    QCOMPARE(dragged.count(), 1);
    // The signal's argument maps each dragged fixture to its offset in channels. Fixture c is not
    // in it, since its move was recorded for a node.
    const auto offsets = dragged.first().first().value<QMap<Fixture*, int>>();
    QCOMPARE(offsets.size(), 2);
    QCOMPARE(offsets.value(a), 10);
    QCOMPARE(offsets.value(b), 100);
    // The delta has to be reset once it is used, or the next drag would add it again.
    QCOMPARE(item(a)->dragDelta(), 0);
    // The fixture layer carried out the offsets, then one macro moved the node.
    QCOMPARE(a->nodeAddress(0), aStart + 10);
    QCOMPARE(c->nodeAddress(1), 300);
    // One step for the offsets of a and b together, and one for the macro that moves c's node.
    QCOMPARE(UndoManager::Instance()->undoCount(), steps + 2);
    auto* macro = qobject_cast<const MacroCommand*>(UndoManager::Instance()->lastCommand());
    QVERIFY(macro);
    QCOMPARE(macro->description(), QString("Move Channels"));
    // One command, although two channels of c were dragged: the second channel of a node records
    // nothing.
    QCOMPARE(macro->commandCount(), 1);
    QVERIFY(page()->channelMoves().isEmpty());
}

void TestDmxMapWidget::readdressedNodeMovesItsDependentsToo()
{
    FixtureLayer* layer = m_map->fixtureLayer();
    // Model 11 has two nodes: one 16-bit RGB node (6 slots) and its dependent.
    auto* f = new Fixture(layer, *layer, 11, "ParvaneFixture2", 1);
    auto* editable = new Node(*m_map, f, 0, 0, 0, 10, 10, Node::Rectangle);
    f->addNode(*editable);
    // Passing the editable node makes this one its dependent, six slots further on, just behind
    // the first node's channels.
    f->addNode(*new Node(*m_map, f, 6, 10, 0, 10, 10, Node::Rectangle), *editable, 1);
    layer->addFixture(f);
    DmxMapFixture* cells = item(f);
    // Six slots for each of the two nodes; cells 0 to 5 are the editable node's and 6 to 11 the
    // dependent's.
    QCOMPARE(cells->channelCount(), 12);

    editable->setAddress(100); // the dependent follows, and every cell with it
    // The dependent keeps its distance of six: 100 + 6 = 106.
    QCOMPARE(f->nodeAddress(1), 106);
    for (DmxMapChannel* cell : cells->channelList())
        QCOMPARE(cell->channel(), 100 + cell->index());

    // The dependent re-addressed alone moves its own six cells.
    page()->handleAddressChanged(f, 1, 200);
    // The page's handler was called directly, so only the cells move: index 6 goes to 200 and
    // index 11 to 205, while the editable node's cells are left out.
    QCOMPARE(cells->channelList().at(6)->channel(), 200);
    QCOMPARE(cells->channelList().at(11)->channel(), 205);
}

void TestDmxMapWidget::deletedCellsDeleteTheirFixtures()
{
    Fixture* f = addFixture(12);
    Fixture* keep = addFixture(0);
    m_map->fixtureLayer()->selection()->addFixture(f);
    // Two cells from different nodes of the same fixture. Choosing any part deletes the whole
    // fixture, and it must be deleted once, not once per cell.
    QList<DmxMapChannel*> chosen{item(f)->channelList().at(0), item(f)->channelList().at(4)};
    page()->removeChannelsFromScene(chosen);
    QVERIFY(!m_map->fixtureLayer()->fixtures().contains(f->uid()));
    QVERIFY(!item(f));
    QVERIFY(item(keep));
    QCOMPARE(page()->fixtureTable().size(), 1);
    // One undo has to bring the fixture back. The lookup that follows uses the old pointer, so it
    // must be the same object and not a copy.
    UndoManager::Instance()->undo();
    QVERIFY(item(f));
}

void TestDmxMapWidget::liveFrameOnlyFromTheShownPage()
{
    // Records the frames sent to it, and becomes the active controller so that live output goes
    // there.
    auto* live = new RecordingController(2);
    ControllerModel::Instance()->appendController(live);
    ControllerModel::Instance()->setActiveController(live->uid());
    m_map->setActiveLayer(FixtureLayerType);
    Fixture* f = addFixture(0);

    // On the fixtures page only the fixture layer's frame goes out.
    m_map->fixtureLayer()->selection()->addFixture(f);
    QCOMPARE(live->frames.size(), 1);
    // A full frame of 512 slots, dark except for the fixture's first address, which is how the
    // fixture layer shows this selection.
    QByteArray expected(512, 0);
    expected[f->nodeAddress(0)] = char(255);
    QCOMPARE(live->frames.last().first(), expected);

    // On the DMX page the page lights its own selection.
    m_map->setActiveLayer(AddressLayerType);
    live->frames.clear();
    emit m_map->fixtureLayer()->fixtureSelectionChanged({f});
    // This changes the fixture layer's own selection. With the page showing, that layer must send
    // nothing for it, so one frame is the total for both steps.
    m_map->fixtureLayer()->selection()->removeFixture(f);
    QCOMPARE(live->frames.size(), 1);
    // The page lights all three channels of the fixture, where the fixture layer lit one, so the
    // content tells which of the two sent the frame.
    QByteArray cells(512, 0);
    for (int i = 0; i < 3; ++i)
        cells[f->nodeAddress(0) + i] = char(255);
    QCOMPARE(live->frames.last().first(), cells);
}

// Adding many fixtures must cost one reflow and one pass over the selectable cells, both put off
// until control returns to the event loop.
void TestDmxMapWidget::bulkAddRunsOnePassEach()
{
    DmxMapScene* scene = page()->scene();
    const int reflows = scene->reflowCount();
    const int passes = scene->selectablePassCount();
    // Announces the bulk change before the first fixture is added.
    m_map->fixtureLayer()->aboutToAddOrDeleteMultipleFixtures();
    for (int i = 0; i < 20; ++i)
        addFixture(0);
    // The items exist at once, while both counters stand still: only the costly passes wait.
    QCOMPARE(page()->fixtureTable().size(), 20);
    QCOMPARE(scene->reflowCount(), reflows);
    QCOMPARE(scene->selectablePassCount(), passes);
    // QTRY_COMPARE runs the event loop while it waits, which is what lets the deferred passes
    // happen. The 100 ms wait after them would reveal a second one.
    QTRY_COMPARE(scene->reflowCount(), reflows + 1);
    QTRY_COMPARE(scene->selectablePassCount(), passes + 1);
    QTest::qWait(100);
    QCOMPARE(scene->reflowCount(), reflows + 1);
    QCOMPARE(scene->selectablePassCount(), passes + 1);
}

void TestDmxMapWidget::hiddenPageBuildsItsFixturesWhenShown()
{
    m_map->setActiveLayer(FixtureLayerType);
    DmxMapScene* scene = page()->scene();
    const int grid = scene->cellCount();
    Fixture* a = addFixture(0);
    Fixture* b = addFixture(12);
    Fixture* gone = addFixture(0);
    // Removed before the page ever shows, so it has to leave the waiting list too: three added
    // less one makes two pending.
    m_map->fixtureLayer()->removeFixture(gone);
    // Selected while hidden, so there is no cell to mark yet; the selection has to be read when
    // the cells are built.
    m_map->fixtureLayer()->selection()->addFixture(b);
    // Nothing is built while the page is hidden.
    QVERIFY(page()->fixtureTable().isEmpty());
    QCOMPARE(scene->cellCount(), grid);
    QCOMPARE(page()->pendingFixtureCount(), 2);
    QVERIFY(!item(a));

    // Showing it builds the waiting fixtures in one pass, with the map's selection.
    const int reflows = scene->reflowCount();
    const int passes = scene->selectablePassCount();
    m_map->setActiveLayer(AddressLayerType);
    QCOMPARE(page()->pendingFixtureCount(), 0);
    QCOMPARE(page()->fixtureTable().size(), 2);
    QVERIFY(!item(gone));
    // The grid was already there, so the increase is exactly the cells of the two waiting
    // fixtures.
    QCOMPARE(scene->cellCount(), grid + item(a)->channelCount() + item(b)->channelCount());
    QCOMPARE(scene->reflowCount(), reflows + 1);
    QCOMPARE(scene->selectablePassCount(), passes + 1);
    QVERIFY(item(b)->isSelected());
    QVERIFY(!item(a)->isSelected());
    for (DmxMapChannel* cell : item(b)->channelList()) {
        QCOMPARE(cell->channel(), b->nodeAddress(0) + cell->index());
        QCOMPARE(cell->pos(), QPointF(scene->channelToPoint(cell->channel())));
    }
    // A fixture's address cell becomes selectable under its cells.
    DmxMapChannel* base = nullptr;
    for (DmxMapChannel* cell : scene->baseChannels()) {
        // Each port's grid has a cell for this channel, so the channel alone is not enough to find
        // the right one; the port has to match as well.
        if (cell->channel() == a->nodeAddress(0) && cell->fixture()->port() == a->portName())
            base = cell;
    }
    QVERIFY(base);
    QVERIFY(base->flags() & QGraphicsItem::ItemIsSelectable);

    // Fixtures that came and went while hidden, or a cleared map, build nothing.
    m_map->setActiveLayer(FixtureLayerType);
    // Waits in the pending list until clear() removes it. Building it on the next show would use a
    // fixture that is no longer on the map.
    addFixture(0);
    m_map->clear();
    m_map->setActiveLayer(AddressLayerType);
    QVERIFY(page()->fixtureTable().isEmpty());
    QCOMPARE(page()->pendingFixtureCount(), 0);
}

void TestDmxMapWidget::escapeAndCloseFinishThePage()
{
    QSignalSpy finished(page(), &DmxMapWidget::dmxMapFinished);
    QTest::keyClick(page(), Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    // A close event starts out accepted, so finding it unaccepted shows that the page refused to
    // close and only reported that it had finished.
    QCloseEvent close;
    QApplication::sendEvent(page(), &close);
    QVERIFY(!close.isAccepted());
    QCOMPARE(finished.count(), 2);

    // Command with a zoom key is swallowed: it never reaches the map.
    QKeyEvent zoom(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier, "+");
    // Qt hands a key event that a widget ignores on to its parent, so accepting it is what keeps
    // the map from zooming.
    QApplication::sendEvent(page(), &zoom);
    QVERIFY(zoom.isAccepted());
    QCOMPARE(finished.count(), 2);
}

void TestDmxMapWidget::moveFixturesDialog()
{
    MoveAllFixturesDlg dialog;
    QCOMPARE(dialog.windowTitle(), QString("Move Fixtures"));
    QCOMPARE(dialog.findChild<QLabel*>("label")->text(),
             QString("Move all fixtures on the map to the following DMX address:"));
    QCOMPARE(dialog.dmxValue(), 1);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* spin = dialog.findChild<QSpinBox*>("spinBox");
    // The values just outside 1 to 512. Typing and then leaving the field with Tab makes the spin
    // box settle on a value, which has to lie within the range.
    for (const QString& typed : {QString("0"), QString("513")}) {
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        QTest::keyClick(spin, Qt::Key_Tab);
        QVERIFY(dialog.dmxValue() >= 1 && dialog.dmxValue() <= 512);
    }
    spin->selectAll();
    QTest::keyClicks(spin, "512");
    // Read without leaving the field: the value has to follow the typing, as someone may press Ok
    // straight away.
    QCOMPARE(dialog.dmxValue(), 512);

    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    buttons->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(accepted.count(), 1);
    // Ok closed the dialog, so it is shown again before Cancel is tried.
    dialog.show();
    buttons->button(QDialogButtonBox::Cancel)->click();
    QCOMPARE(rejected.count(), 1);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
LP_TEST_MAIN(TestDmxMapWidget)
#include "tst_dmxmapwidget.moc"
