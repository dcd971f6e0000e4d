/*
 * Exercises MapWidget from the outside: zooming, grid snapping, scrolling, layer switching, the
 * cursor stack, event routing and saving to XML. Some tests call the on_sm_ handlers directly,
 * while others send Qt events or toolbar calls; results are read back through getters and signal
 * spies. Tests that depend on scroll bars put the map in a shown scroll area through show(), the
 * rest use a bare map. Preferences and the group and annotation models are shared instances, so
 * init() resets the preferences and the test that fills the models empties them again.
 */
#include "map/backgroundlayer.h"
#include "map/effectlayer.h"
#include "map/fixturelayer.h"
#include "map/grouplayer.h"
#include "config/configurationwidget.h"
#include "map/configlayer.h"
#include "map/addresslayer.h"
#include "dmxmapper/dmxmapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "map/mapwidget.h"
#include "map/mapwidgetsm.h"
#include "groups/annotation.h"
#include "groups/annotationmodel.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "undo/command.h"
#include "undo/undomanager.h"
#include "shell/preferences.h"

#include "support/testmain.h"

#include <QDomDocument>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimerEvent>
#include <QWheelEvent>

class TestMapWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void zoomInIsCapped();
    void zoomOutRefusedBelowTheMinimumSize();
    void zoomKeepsThePointUnderTheCursor();
    void zoomToFitAnEmptyMap();
    void snapToGrid_data();
    void snapToGrid();
    void autoScrollSpeedsUp();
    void draggingTheMapStopsAtTheStart();
    void wheelZoomsOnlyWithOption();
    void activeLayerSwitching();
    void drawingOnlyMapHasNoPages();
    void cursorStack();
    void routing();
    void element_data();
    void element();
    void elementWritesTheActiveLayer();
    void elementCarriesGroupsAndAnnotations();
    void preferencesResizeTheMap();

private:
    struct Viewed
    {
        QScrollArea area;
        // Owned by area once show() has passed it to setWidget(), so it is deleted together with
        // area and must not be deleted separately. Null until then.
        MapWidget* map = nullptr;
    };
    static void show(Viewed& v, QSize viewSize);
};

// QtTest runs this before each test function and before each data row, so a grid or map size left
// behind by one test does not reach the next. The numbers in the tests build on these values: at
// scale 1 the map is 5000 by 3125 pixels.
void TestMapWidget::init()
{
    Preferences::Instance()->setSnapToGrid(true);
    Preferences::Instance()->setGridSize(10);
    Preferences::Instance()->setMapWidth(5000);
    Preferences::Instance()->setMapHeight(3125);
}

// Puts a new map into the scroll area of v and waits for the window, so that the scroll bars have
// their real ranges when the test starts to use them.
void TestMapWidget::show(Viewed& v, QSize viewSize)
{
    v.map = new MapWidget;
    v.area.setWidget(v.map);
    v.area.setWidgetResizable(false);
    v.map->setScrollArea(&v.area);
    // With widgetResizable off the area leaves the map's size alone, so it is set here from the
    // size hint. The scroll range follows from how far that size exceeds the viewport.
    v.map->resize(v.map->sizeHint());
    v.area.resize(viewSize);
    v.area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v.area));
}

// One zoom step multiplies the scale by 1.3. From 2.9 that would give 3.77, so the result is held
// at 3.0 and the 5000 by 3125 map becomes 15000 by 9375 pixels.
void TestMapWidget::zoomInIsCapped()
{
    MapWidget map;
    QSignalSpy scaled(&map, &MapWidget::scaleChanged);
    map.setScale(2.9);
    // Drops what setScale() emitted, so that the counts below belong to the zoom steps alone.
    scaled.clear();
    map.on_sm_zoomIn(MapWidgetSM::noPoint());
    QCOMPARE(map.currentScale(), 3.0);
    QCOMPARE(scaled.count(), 1);
    map.on_sm_zoomIn(MapWidgetSM::noPoint());
    QCOMPARE(map.currentScale(), 3.0);
    QCOMPARE(scaled.count(), 2); // capped, not refused
    QCOMPARE(map.size(), QSize(15000, 9375));
}

// Zooming out divides by 1.3, and a step that would make the map too small is refused whole
// instead of being cut to the limit, unlike zooming in. From 0.2 the first step gives about
// 0.1538; a second would give about 0.1183.
void TestMapWidget::zoomOutRefusedBelowTheMinimumSize()
{
    MapWidget map;
    map.setScale(0.2);
    map.on_sm_zoomOut(MapWidgetSM::noPoint()); // 3125 × 0.1538 = 481 pixels high: allowed
    QCOMPARE(map.currentScale(), 0.2 / 1.3);
    // Taken after the allowed step, because the refused one must change neither the size nor emit
    // a signal.
    const QSize before = map.size();
    QSignalSpy scaled(&map, &MapWidget::scaleChanged);
    map.on_sm_zoomOut(MapWidgetSM::noPoint()); // would be 370 pixels high
    QCOMPARE(map.currentScale(), 0.2 / 1.3);
    QCOMPARE(scaled.count(), 0);
    QCOMPARE(map.size(), before);
}

// The map point under the mouse must stay at the same place in the view. In the first round
// 1300,900 at scale 1 becomes 1690,1170 at scale 1.3, so the scroll bars have to move to about
// 1390 and 970 for the point to remain at 300,200.
void TestMapWidget::zoomKeepsThePointUnderTheCursor()
{
    Viewed v;
    show(v, QSize(800, 600));
    QScrollBar* h = v.area.horizontalScrollBar();
    QScrollBar* vb = v.area.verticalScrollBar();
    // Starts well inside the scroll range, since a bar stopped at its end could not follow the
    // point.
    h->setValue(1000);
    vb->setValue(700);
    const QPoint inView(300, 200);
    // The scale runs through 1.3, 1.69, 1.3 and 1.69, which stays clear of the cap at 3.
    for (bool in : {true, true, false, true}) {
        // The handlers expect map widget coordinates, which are the place in the view plus the
        // scroll offset. The offset changes with each zoom, so the point is worked out anew in
        // each round.
        const QPoint pt = inView + QPoint(h->value(), vb->value());
        const QPointF underCursor = v.map->toActualCoords(QPointF(pt));
        if (in)
            v.map->on_sm_zoomIn(pt);
        else
            v.map->on_sm_zoomOut(pt);
        const QPoint after = inView + QPoint(h->value(), vb->value());
        const QPointF apparent = v.map->toApparentCoords(underCursor);
        // Scroll bars hold whole pixels while the scaled point can be fractional, so a difference
        // of up to one pixel is accepted on each axis.
        QVERIFY2(qAbs(apparent.x() - after.x()) <= 1.0 && qAbs(apparent.y() - after.y()) <= 1.0,
                 qPrintable(QString("%1,%2 vs %3,%4")
                                .arg(apparent.x())
                                .arg(apparent.y())
                                .arg(after.x())
                                .arg(after.y())));
    }
}

// With nothing on the map to fit, zoomToFit() goes to scale 1. It returns the level that was in
// force before the call, here 2.0.
void TestMapWidget::zoomToFitAnEmptyMap()
{
    Viewed v;
    show(v, QSize(800, 600));
    v.map->setScale(2.0);
    // Created after setScale(2.0), so the one signal counted comes from zoomToFit().
    QSignalSpy scaled(v.map, &MapWidget::scaleChanged);
    const MapWidget::ZoomLevel before = v.map->zoomToFit();
    QCOMPARE(before.scale, 2.0);
    QCOMPARE(v.map->currentScale(), 1.0);
    QCOMPARE(scaled.count(), 1);
}

// Each coordinate is cut to a whole number and then to a multiple of the grid, both towards zero.
// So -23 becomes -20 and not -30, and 29.99 becomes 29 and then 20, where rounding first would
// give 30.
void TestMapWidget::snapToGrid_data()
{
    QTest::addColumn<bool>("snap");
    QTest::addColumn<int>("grid");
    QTest::addColumn<QPointF>("in");
    QTest::addColumn<QPointF>("out");
    QTest::newRow("negative moves towards zero") << true << 10 << QPointF(-23, 47.9) << QPointF(-20, 40);
    QTest::newRow("truncated first") << true << 10 << QPointF(29.99, -0.5) << QPointF(20, 0);
    QTest::newRow("grid 30") << true << 30 << QPointF(61, 90) << QPointF(60, 90);
    // The fractions survive here, which shows that the cut to whole numbers is part of snapping
    // and does not happen without it.
    QTest::newRow("snap off") << false << 10 << QPointF(-23.5, 47.9) << QPointF(-23.5, 47.9);
    // A grid of 1 still drops the fraction: 23.7 gives 23 and -4.2 gives -4.
    QTest::newRow("grid 0 counts as 1") << true << 0 << QPointF(23.7, -4.2) << QPointF(23, -4);
    QTest::newRow("negative grid counts as 1") << true << -5 << QPointF(7.5, 8) << QPointF(7, 8);
}

// The form for a point and the two forms for a single axis must agree, so each row is checked
// through all three.
void TestMapWidget::snapToGrid()
{
    QFETCH(bool, snap);
    QFETCH(int, grid);
    QFETCH(QPointF, in);
    QFETCH(QPointF, out);
    Preferences::Instance()->setSnapToGrid(snap);
    Preferences::Instance()->setGridSize(grid);
    MapWidget map;
    QCOMPARE(map.snapToGrid(in), out);
    QCOMPARE(map.snapToGridX(in.x()), out.x());
    QCOMPARE(map.snapToGridY(in.y()), out.y());
    // Holds for the rows with a grid of 0 and -5 as well, so a caller may divide by gridSize().
    QVERIFY(map.gridSize() >= 1);
}

// Timer events are made by hand and sent straight to the map, which counts the ticks exactly and
// without waiting. Ticks 0 to 9 move by one single step of the scroll bar, ticks 10 to 19 by two
// and tick 20 by four.
void TestMapWidget::autoScrollSpeedsUp()
{
    Viewed v;
    show(v, QSize(400, 300));
    QScrollBar* h = v.area.horizontalScrollBar();
    const int step = h->singleStep();
    QVERIFY(step > 0);
    v.map->startDrag();
    const int id = v.map->autoScrollTimerId();
    QVERIFY(id != 0);
    // The right edge of the frame puts the drag at the border of the view, which makes the ticks
    // scroll. The height of 100 lies well inside the 300 pixel view, so the movement is sideways.
    v.map->updateDragPos(QPoint(v.area.frameRect().right(), 100));

    QList<int> steps;
    for (int tick = 0; tick < 22; ++tick) {
        // The position is in map coordinates, so while the mouse rests and the map scrolls beneath
        // it, the position grows by the distance scrolled in that tick.
        const int x = v.map->autoScrollPos().x();
        QTimerEvent timer(id);
        QCoreApplication::sendEvent(v.map, &timer);
        steps << v.map->autoScrollPos().x() - x;
    }
    for (int tick = 0; tick < 10; ++tick)
        QCOMPARE(steps.at(tick), step);
    for (int tick = 10; tick < 20; ++tick)
        QCOMPARE(steps.at(tick), 2 * step);
    QCOMPARE(steps.at(20), 4 * step);
    QVERIFY(h->value() > 0);

    // Pulling back into the middle stops the scroll and resets the speed.
    v.map->updateDragPos(QPoint(h->value() + 150, v.area.verticalScrollBar()->value() + 100));
    // 150,100 from the corner of the view is well inside the 400 by 300 area, so this tick must
    // leave the position where updateDragPos() put it.
    QTimerEvent timer(id);
    QCoreApplication::sendEvent(v.map, &timer);
    QCOMPARE(v.map->autoScrollPos().x(), h->value() + 150);
    // Ends the timer as well; an id of 0 means that none is running.
    v.map->stopDrag();
    QCOMPARE(v.map->autoScrollTimerId(), 0);
}

// Mouse positions are in map coordinates, which shift when the map scrolls. After the move to 120
// the map has given way by 5, so the mouse stands over 115, and going to 110 scrolls 5 forward
// again. If the full 20 were counted, the reference would be 100, the second move would push
// against the start once more and the bar would stay at 0.
void TestMapWidget::draggingTheMapStopsAtTheStart()
{
    Viewed v;
    show(v, QSize(400, 300));
    QScrollBar* h = v.area.horizontalScrollBar();
    h->setValue(5);
    auto move = [&](int x) {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 100), QPointF(x, 100), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        v.map->on_sm_dragLayer(&e);
    };
    v.map->on_sm_startDragLayer(QPoint(100, 100));
    move(120); // wants -20, only 5 available
    QCOMPARE(h->value(), 0);
    move(110); // the reference point moved by the applied 5 only: 110 - 115 = -5
    QCOMPARE(h->value(), 5);
}

// The wheel zooms with Alt held, which is the Option key on a Mac. Without it the event stays
// unaccepted, so Qt offers it to the parent, which is how a surrounding scroll area gets to
// scroll. The sign of the wheel delta chooses between multiplying and dividing by 1.3.
void TestMapWidget::wheelZoomsOnlyWithOption()
{
    MapWidget map;
    map.setActiveLayer(FixtureLayerType);
    QWheelEvent plain(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &plain);
    QCOMPARE(map.currentScale(), 1.0);
    QVERIFY(!plain.isAccepted());

    QWheelEvent option(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::AltModifier,
                       Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &option);
    QCOMPARE(map.currentScale(), 1.3);
    QWheelEvent back(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::AltModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&map, &back);
    QCOMPARE(map.currentScale(), 1.0);
}

// The counts are running totals of activeLayerChanged, one for each setActiveLayer() call so far,
// including the call with a type that names no layer.
void TestMapWidget::activeLayerSwitching()
{
    MapWidget map;
    QCOMPARE(map.activeLayer(), NoLayer);
    QSignalSpy changed(&map, &MapWidget::activeLayerChanged);
    map.setActiveLayer(FixtureLayerType);
    QCOMPARE(map.activeLayer(), FixtureLayerType);
    QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.fixtureLayer()));
    QCOMPARE(changed.count(), 1);

    // The configuration page stands in place of the map, without the grid.
    map.setActiveLayer(ConfigurationLayerType);
    QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.configLayer()));
    // Asks isHidden() and not isVisible(), because the map is not shown in this test and its
    // children would not count as visible either way.
    QVERIFY(!map.configLayer()->widget()->isHidden());
    QVERIFY(!map.backgroundLayer()->drawGrid());
    QCOMPARE(changed.count(), 2);
    // The effect page is there.
    map.setActiveLayer(EffectLayerType);
    QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.effectLayer()));
    QVERIFY(map.configLayer()->widget()->isHidden());
    map.setActiveLayer(FixtureLayerType);
    // One signal for the effect page and one for the return to the fixtures.
    QCOMPARE(changed.count(), 4);

    // Outside 1 to 6: no layer.
    map.setActiveLayer(static_cast<LayerType>(9));
    QCOMPARE(map.activeLayer(), NoLayer);
    QVERIFY(!map.activeLayerObject());
    QCOMPARE(changed.count(), 5);

    // The same type again deactivates and reactivates.
    map.setActiveLayer(FixtureLayerType);
    map.setActiveLayer(FixtureLayerType);
    QCOMPARE(changed.count(), 7);

    // The group and background pages, each with the dot grid.
    map.setActiveLayer(GroupLayerType);
    QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.groupLayer()));
    QVERIFY(map.backgroundLayer()->drawGrid());
    map.setActiveLayer(BackgroundLayerType);
    QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.backgroundLayer()));
    QCOMPARE(map.backgroundLayer()->state(), BackgroundLayer::ActiveOnlyState);
    QVERIFY(map.backgroundLayer()->drawGrid());
    // 0 is outside the range as well. Leaving the background page this way must end both the dot
    // grid and the layer's active-only state.
    map.setActiveLayer(static_cast<LayerType>(0));
    QVERIFY(!map.backgroundLayer()->drawGrid());
    QCOMPARE(map.backgroundLayer()->state(), BackgroundLayer::InactiveState);
}

// A map built for playing shows has its drawing layers and no page of the
// window: asking for a page leaves the map as it was, and fixtures come and
// go without one.
void TestMapWidget::drawingOnlyMapHasNoPages()
{
    // The full map serves as a control: it shows that findChild() does find the page widgets,
    // which gives meaning to finding none in the second map.
    MapWidget full;
    QVERIFY(full.addressLayer());
    QVERIFY(full.configLayer());
    QVERIFY(full.findChild<ConfigurationWidget*>());
    QVERIFY(full.findChild<DmxMapWidget*>());

    MapWidget map(nullptr, MapWidget::Pages::DrawingOnly);
    QVERIFY(map.fixtureLayer() && map.groupLayer() && map.backgroundLayer() && map.effectLayer());
    QVERIFY(!map.addressLayer());
    QVERIFY(!map.configLayer());
    QVERIFY(!map.findChild<ConfigurationWidget*>());
    QVERIFY(!map.findChild<DmxMapWidget*>());
    QVERIFY(!map.connectToActiveController());

    map.setActiveLayer(FixtureLayerType);
    // Created after the fixture layer is made active, so a count of 0 speaks for the refused pages
    // alone.
    QSignalSpy changed(&map, &MapWidget::activeLayerChanged);
    for (LayerType page : {AddressLayerType, ConfigurationLayerType}) {
        map.setActiveLayer(page);
        QCOMPARE(map.activeLayer(), FixtureLayerType);
        QCOMPARE(map.activeLayerObject(), static_cast<Layer*>(map.fixtureLayer()));
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(map.fixtureLayer()->activeAddressLayerPort(), QString());

    FixtureLayer& layer = *map.fixtureLayer();
    auto* fixture = new Fixture(&layer, layer, -1, "RectangularFixture", 0);
    // Three nodes, at 0, 10 and 20, give the fixture some content, so that adding and clearing it
    // do not run on an empty one.
    for (int i = 0; i < 3; ++i)
        fixture->addNode(*new Node(map, fixture, 0, i * 10.0, 0, 8, 8, Node::Rectangle));
    layer.addFixture(fixture);
    QCOMPARE(layer.fixtures().size(), 1);
    map.clear();
    QVERIFY(layer.fixtures().isEmpty());
}

// Handlers that start something push a cursor and the matching stop handlers pop it, so the cursor
// below shows again after each pair. Here the drag cursor goes on top of the zoom-in cursor and
// comes off, and then on_sm_stopZoom() empties the stack.
void TestMapWidget::cursorStack()
{
    MapWidget map;
    map.popCursor(); // empty: unsets and does nothing else
    QCOMPARE(map.cursorStackSize(), 0);
    // Qt sets this attribute when a widget is given its own cursor, so its absence shows that the
    // widget inherits one again.
    QVERIFY(!map.testAttribute(Qt::WA_SetCursor));
    map.on_sm_startZoomIn();
    QVERIFY(map.currentCursorIsZoomIn());
    QVERIFY(!map.currentCursorIsZoomOut());
    map.on_sm_mayDragLayer();
    QVERIFY(!map.currentCursorIsZoomIn());
    map.on_sm_mayNotDragLayer();
    QVERIFY(map.currentCursorIsZoomIn());
    map.on_sm_stopZoom();
    QCOMPARE(map.cursorStackSize(), 0);
    QCOMPARE(map.cursor().shape(), Qt::ArrowCursor);
    map.pushCursor(Qt::CrossCursor);
    map.pushCursor(Qt::WaitCursor);
    // Drops both pushed cursors at once, where popCursor() takes off the top one.
    map.resetCursor();
    QCOMPARE(map.cursorStackSize(), 0);
}

// Mouse and key events and a toolbar call must arrive at the state machine, and mouse positions
// must be reported in map units whatever the scale is.
void TestMapWidget::routing()
{
    // QSignalSpy stores signal arguments as QVariant, which needs these types registered. What it
    // keeps is the pointer and not the event, so an event may be read through it only while that
    // event still exists.
    qRegisterMetaType<QMouseEvent*>();
    qRegisterMetaType<QKeyEvent*>();
    MapWidget map;
    // QApplication does not deliver a move without a pressed button to a widget that has mouse
    // tracking off.
    map.setMouseTracking(true);
    map.setActiveLayer(FixtureLayerType);
    map.setScale(2.0);
    QSignalSpy presses(map.stateMachine(), &MapWidgetSM::mousePressEvent);
    QSignalSpy keys(map.stateMachine(), &MapWidgetSM::keyPressEvent);
    QSignalSpy moved(&map, &MapWidget::mouseMoved);

    // Control-click (Meta) on a Mac keyboard is the context menu: dropped.
    QTest::mousePress(&map, Qt::LeftButton, Qt::MetaModifier, QPoint(5, 5));
    QCOMPARE(presses.count(), 0);
    // On a Mac, Qt reports the Command key as ControlModifier, so this press is a Command-click
    // and goes through.
    QTest::mousePress(&map, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QCOMPARE(presses.count(), 1);

    QMouseEvent move(QEvent::MouseMove, QPointF(21, 41), QPointF(21, 41), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &move);
    QCOMPARE(moved.count(), 1);
    // At scale 2 the point 21,41 lies at 10.5,20.5 on the map; the values are cut to 10 and 20,
    // not rounded.
    QCOMPARE(moved.at(0).at(0).toInt(), 10);
    QCOMPARE(moved.at(0).at(1).toInt(), 20);

    // Tab reaches the layer instead of moving the focus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(&map, &tab);
    QCOMPARE(keys.count(), 1);
    QCOMPARE(keys.at(0).at(0).value<QKeyEvent*>() != nullptr, true);

    // Tool slots reach the machine.
    map.handleZoomInToggled(true);
    QCOMPARE(map.stateMachine()->currentStateName(), QString("toolbarZoomInState"));
    QVERIFY(map.currentCursorIsZoomIn());
    map.handleZoomInToggled(false);
    QCOMPARE(map.stateMachine()->currentStateName(), QString("idleState"));
    QCOMPARE(map.cursorStackSize(), 0);
}

// The activeLayer column holds the layer expected after loading. Failing rows expect 0 even where
// the XML asks for 1, so a load that stops at an absent child element has not switched the layer.
void TestMapWidget::element_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("activeLayer");

    // The children that a successful load needs. Most good rows have no BackgroundLayer, so that
    // element is optional.
    const QString fixtures = "<FixtureLayer/><GroupLayer><GroupListModel/></GroupLayer>";
    QTest::newRow("two elements") << QString("<P><MapWidget>%1</MapWidget><MapWidget>%1</MapWidget></P>").arg(fixtures)
                                  << false << "Found 2 MapWidget elements" << 0;
    QTest::newRow("none") << QString("<P/>") << false << "Found 0 MapWidget elements" << 0;
    QTest::newRow("no fixture layer") << QString("<P><MapWidget activeLayer=\"1\"/></P>") << false
                                      << "Found NULL FixtureLayer element" << 0;
    QTest::newRow("no group layer") << QString("<P><MapWidget activeLayer=\"1\"><FixtureLayer/></MapWidget></P>")
                                    << false << "Found NULL GroupLayer element" << 0;
    QTest::newRow("groups active") << QString("<P><MapWidget activeLayer=\"4\">%1</MapWidget></P>").arg(fixtures)
                                   << true << QString() << 4;
    QTest::newRow("background active")
        << QString("<P><MapWidget activeLayer=\"5\">%1<BackgroundLayer><AnnotationModel/></BackgroundLayer>"
                   "</MapWidget></P>")
               .arg(fixtures)
        << true << QString() << 5;
    QTest::newRow("missing activeLayer") << QString("<P><MapWidget>%1</MapWidget></P>").arg(fixtures) << true
                                         << QString() << 1;
    QTest::newRow("fixtures active") << QString("<P><MapWidget activeLayer=\"1\">%1</MapWidget></P>").arg(fixtures)
                                     << true << QString() << 1;
    // Unknown pages open the fixtures rather than leaving no layer active.
    QTest::newRow("not a number") << QString("<P><MapWidget activeLayer=\"x\">%1</MapWidget></P>").arg(fixtures)
                                  << true << QString() << 1;
    QTest::newRow("out of range") << QString("<P><MapWidget activeLayer=\"9\">%1</MapWidget></P>").arg(fixtures)
                                  << true << QString() << 1;
    QTest::newRow("no layer") << QString("<P><MapWidget activeLayer=\"0\">%1</MapWidget></P>").arg(fixtures) << true
                              << QString() << 1;
}

// The message is compared for the good rows too, so a load that succeeds must leave it as it was.
void TestMapWidget::element()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    QFETCH(int, activeLayer);

    MapWidget map;
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    QString message;
    QCOMPARE(map.loadDocument(XmlElement(doc.documentElement()), message), ok);
    QCOMPARE(message, error);
    QCOMPARE(int(map.activeLayer()), activeLayer);
}

// The child elements come in a fixed order. The effect, address and configuration layers exist in
// this map but write no element of their own.
void TestMapWidget::elementWritesTheActiveLayer()
{
    MapWidget map;
    map.setActiveLayer(FixtureLayerType);
    QDomDocument doc;
    bool ok = false;
    const QDomElement element = map.createElement(doc, ok);
    QVERIFY(ok);
    QCOMPARE(element.tagName(), QString("MapWidget"));
    QCOMPARE(element.attribute("activeLayer"), QString("1"));
    QStringList children;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child.tagName();
    QCOMPARE(children, QStringList({"FixtureLayer", "GroupLayer", "BackgroundLayer"}));
}

// Saves a group and an annotation, empties everything and loads them back. Both lists live in
// shared models, so the row counts of 0 after clear() prove that what is found later came from the
// XML.
void TestMapWidget::elementCarriesGroupsAndAnnotations()
{
    MapWidget map;
    QVERIFY(GroupListModel::Instance()->createAddNewGroupCommand(nullptr, map, 0, "Stage", 300, 200)->execute());
    QVERIFY(AnnotationModel::Instance()->createAddNewAnnotationCommand(nullptr, map, 100, 100)->execute());
    map.setActiveLayer(BackgroundLayerType);
    QDomDocument doc;
    bool ok = false;
    doc.appendChild(map.createElement(doc, ok));
    QVERIFY(ok);
    // The map grows to hold the groups; zoom to fit takes in the annotations too.
    QCOMPARE(map.contentRect(), map.groupLayer()->boundaryRect());

    map.clear();
    UndoManager::Instance()->clear();
    QCOMPARE(GroupListModel::Instance()->rowCount(), 0);
    QCOMPARE(AnnotationModel::Instance()->rowCount(), 0);
    QString error;
    // The MapWidget element is the root of this document, whereas the rows of element_data() put
    // it below a P element; loading is expected to accept both.
    QVERIFY2(map.loadDocument(XmlElement(doc.documentElement()), error), qPrintable(error));
    QCOMPARE(map.activeLayer(), BackgroundLayerType);
    QCOMPARE(GroupListModel::Instance()->groupList().first()->name(), QString("Stage"));
    // The annotation was created at 100,100 and is 120 by 50, so the given point is its centre:
    // 100 - 60 = 40 and 100 - 25 = 75.
    QCOMPARE(AnnotationModel::Instance()->annotationList().first()->rect(), QRectF(40, 75, 120, 50));
    QVERIFY(map.groupLayer()->currentGroup());
    QVERIFY(map.backgroundLayer()->currentAnnotation());
    // The models outlive this map and init() does not empty them, so the loaded group and
    // annotation are removed here.
    map.clear();
}

// A changed preference reaches an existing map without any call on the map itself, and the current
// scale applies to it: 6000 × 0.5 = 3000.
void TestMapWidget::preferencesResizeTheMap()
{
    MapWidget map;
    map.setScale(0.5);
    Preferences::Instance()->setMapWidth(6000);
    QCOMPARE(map.size(), QSize(3000, 1563)); // 3125 × 0.5 rounds half up
    Preferences::Instance()->setMapWidth(5000);
}

LP_TEST_MAIN(TestMapWidget)
#include "tst_mapwidget.moc"
