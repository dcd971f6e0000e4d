/*
 * Drives the map's drag trackers by direct calls, with no mouse events: start fixes the origin,
 * setPos moves the end point, stop ends the drag, and signal spies and getters show the outcome.
 * The snapping tracker also needs a top-left point and a map. Marquee is judged by the pixels it
 * paints, MenuItem by what outlives it. The snap preferences are global, so init sets them before
 * each test.
 */
#include "map/dragpos.h"
#include "map/dragposwithsnap.h"
#include "map/mapwidget.h"
#include "map/marquee.h"
#include "map/menuitem.h"
#include "shell/preferences.h"

#include "support/testmain.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>

class TestDragTrackers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void setPosBeforeStartIsSilent();
    void dragEmitsOffsetsAndRect();
    void rectIsNotNormalised();
    void incrementStartPos();
    void snapDelta_data();
    void snapDelta();
    void snapOffIsThePlainDelta();
    void marqueePaintsOnlyWhileDragging();
    void menuItemOwnsOnlyItsMenu();
};

void TestDragTrackers::init()
{
    // snapOffIsThePlainDelta switches snapping off; without this reset the setting would carry
    // over into later tests.
    Preferences::Instance()->setSnapToGrid(true);
    Preferences::Instance()->setGridSize(10);
}

void TestDragTrackers::setPosBeforeStartIsSilent()
{
    // The constructor's point already counts as the start, so the getters give (8, 9) - (5, 5) =
    // (3, 4) even though no drag is running.
    DragPos drag(nullptr, 5, 5);
    QSignalSpy delta(&drag, &DragPos::deltaPosChanged);
    QSignalSpy rect(&drag, &DragPos::drag);
    drag.setPos(8, 9);
    QCOMPARE(delta.count(), 0);
    QCOMPARE(rect.count(), 0);
    QCOMPARE(drag.deltaPos(), QPointF(3, 4));
    QCOMPARE(drag.pos(), QPointF(8, 9));
    QVERIFY(!drag.dragging());
}

void TestDragTrackers::dragEmitsOffsetsAndRect()
{
    DragPos drag(nullptr, 0, 0);
    QSignalSpy started(&drag, &DragPos::startDrag);
    QSignalSpy delta(&drag, &DragPos::deltaPosChanged);
    QSignalSpy current(&drag, &DragPos::currentDeltaPosChanged);
    QSignalSpy rect(&drag, &DragPos::drag);
    QSignalSpy stopped(&drag, &DragPos::stopDrag);

    drag.start(10, 10);
    QCOMPARE(started.takeFirst().at(0).toPointF(), QPointF(10, 10));
    drag.setPos(12, 15);
    // The total offset runs from the start, (20, 16) - (10, 10) = (10, 6), the current one from
    // the last position, (20, 16) - (12, 15) = (8, 1).
    drag.setPos(20, 16);
    QCOMPARE(delta.count(), 2);
    QCOMPARE(delta.at(1).at(0).toReal(), 10.0);
    QCOMPARE(delta.at(1).at(1).toReal(), 6.0);
    QCOMPARE(current.at(1).at(0).toPointF(), QPointF(8, 1)); // since the previous position
    QCOMPARE(rect.at(1).at(0).toRectF(), QRectF(10, 10, 10, 6));
    drag.stop();
    QCOMPARE(stopped.takeFirst().at(0).toPointF(), QPointF(20, 16));
    QVERIFY(!drag.dragging());
}

void TestDragTrackers::rectIsNotNormalised()
{
    DragPos drag(nullptr, 0, 0);
    drag.start(50, 40);
    drag.setPos(30, 10);
    // The sign keeps the direction of the drag: 30 - 50 = -20 and 10 - 40 = -30.
    QCOMPARE(drag.rect().width(), -20.0);
    QCOMPARE(drag.rect().height(), -30.0);
}

void TestDragTrackers::incrementStartPos()
{
    DragPos drag(nullptr, 0, 0);
    drag.start(10, 10);
    // Moves the start to (15, 5) and leaves the end alone, so the end (20, 20) gives (5, 15).
    drag.incrementStartPos(5, -5);
    drag.setPos(20, 20);
    QCOMPARE(drag.deltaPos(), QPointF(5, 15));
    QCOMPARE(drag.startX(), 15.0);
    QCOMPARE(drag.endY(), 20.0);
}

void TestDragTrackers::snapDelta_data()
{
    QTest::addColumn<double>("topLeftX");
    QTest::addColumn<double>("drag");
    QTest::addColumn<double>("expected");
    // The results fit a drag cut to whole grid cells towards zero, less the corner's distance past
    // its grid line: 14 becomes 10, less 3 is 7, and 23 + 7 = 30. For -14 it is -10 - 3 = -13.
    QTest::newRow("corner lands on 30") << 23.0 << 14.0 << 7.0;
    QTest::newRow("corner lands on 20") << 23.0 << 4.0 << -3.0;
    QTest::newRow("on the grid already") << 30.0 << 12.0 << 10.0;
    QTest::newRow("leftwards moves towards zero") << 23.0 << -14.0 << -13.0;
}

void TestDragTrackers::snapDelta()
{
    QFETCH(double, topLeftX);
    QFETCH(double, drag);
    QFETCH(double, expected);
    MapWidget map;
    DragPosWithSnap tracker(nullptr, 0, 0, map);
    tracker.setTopLeftPoint(topLeftX, 0);
    tracker.start(100, 100);
    tracker.setPos(100 + drag, 100);
    QCOMPARE(tracker.deltaPos().x(), expected);
}

void TestDragTrackers::snapOffIsThePlainDelta()
{
    Preferences::Instance()->setSnapToGrid(false);
    MapWidget map;
    map.setScale(1.3);
    DragPosWithSnap tracker(nullptr, 0, 0, map);
    tracker.setTopLeftPoint(23.4, 7.1);
    tracker.start(1.1, 2.2);
    tracker.setPos(15.7, 4.3);
    // The qualified call takes the base class's delta, past the snapping one.
    QCOMPARE(tracker.deltaPos(), tracker.DragPos::deltaPos());
}

void TestDragTrackers::marqueePaintsOnlyWhileDragging()
{
    QImage image(40, 40, QImage::Format_ARGB32);
    image.fill(Qt::white);
    Marquee marquee(nullptr, 0, 0);
    // Sets an end point without a start; the area from (0, 0) to (30, 30) would take in the tested
    // pixel.
    marquee.setPos(30, 30);
    {
        QPainter p(&image);
        marquee.paint(p);
    }
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));

    marquee.start(30, 30);
    marquee.setPos(5, 5); // up and to the left
    {
        QPainter p(&image);
        marquee.paint(p);
    }
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::darkGray));
}

void TestDragTrackers::menuItemOwnsOnlyItsMenu()
{
    QAction a("a");
    QAction b("b");
    // On the heap, so that it can be deleted while the two actions on the stack live on.
    auto* item = new MenuItem({&a, &b}, "Align", nullptr);
    QPointer<QMenu> menu = item->menu();
    QCOMPARE(item->action(), menu->menuAction());
    QCOMPARE(menu->title(), QString("Align"));
    QCOMPARE(menu->actions().size(), 2);
    delete item;
    QVERIFY(menu.isNull());
    QCOMPARE(a.text(), QString("a")); // still alive

    MenuItem single(&a);
    QCOMPARE(single.action(), &a);
}

LP_TEST_MAIN(TestDragTrackers)
#include "tst_dragtrackers.moc"
