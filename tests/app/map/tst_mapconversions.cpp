/*
 * Checks the number work behind the map: scaling between actual and apparent coordinates, drag
 * offsets with and without grid snapping, images of numbers, and stepping keys in the address
 * editor. The slots build their objects locally and share only the Preferences singleton, so a
 * snapping drag sets its grid options before it moves. QtTest feeds the rows of the _data slot to
 * the slot of the same name.
 */
#include "support/testmain.h"

#include "map/dragposwithsnap.h"
#include "map/mapwidget.h"
#include "map/nodeaddresseditwidget.h"
#include "map/numberpainter.h"
#include "shell/preferences.h"

#include <QImage>
#include <QSignalSpy>

class TestMapConversions : public QObject
{
    Q_OBJECT
private slots:
    void panAndScale();
    void dragTrackers();
    void snappingDragLandsOnTheGrid_data();
    void snappingDragLandsOnTheGrid();
    void numberImages();
    void addressEditorKeys();
};

void TestMapConversions::panAndScale()
{
    MapWidget map;
    QSignalSpy zoomed(&map, &MapWidget::scaleChanged);
    map.setScale(2.5);
    QCOMPARE(zoomed.count(), 1);
    // At 2.5 the forward calls multiply and the inverse calls divide: 4 becomes 10, and (5, 10)
    // goes back to (2, 4).
    QCOMPARE(map.scale(4.0), 10.0);
    QCOMPARE(map.scaleInverse(QPointF(5, 10)), QPointF(2, 4));
    QCOMPARE(map.toApparentCoords(QRectF(1, 2, 3, 4)), QRectF(2.5, 5, 7.5, 10));
    QCOMPARE(map.toApparentX(2), 5.0);
    QCOMPARE(map.toActualCoords(QPointF(5, 10)), QPointF(2, 4));
}

void TestMapConversions::dragTrackers()
{
    DragPos drag(nullptr, 5, 5);
    QSignalSpy moved(&drag, &DragPos::deltaPosChanged);
    drag.setPos(8, 9); // before start: positions change, nothing is said
    QCOMPARE(moved.count(), 0);
    QCOMPARE(drag.deltaPos(), QPointF(3, 4));
    drag.start(10, 10);
    drag.setPos(4, 6);
    QCOMPARE(moved.count(), 1);
    // The rectangle runs from the start point to the current one and is not normalized: 4 - 10
    // gives the width -6.
    QCOMPARE(drag.rect(), QRectF(10, 10, -6, -4));
    drag.stop();
    QVERIFY(!drag.dragging());

    MapWidget map;
    // The preference is process-wide, so it is set here rather than assumed. Without it the delta
    // is the raw movement, though 23 lies off the grid.
    Preferences::Instance()->setSnapToGrid(false);
    DragPosWithSnap snap(nullptr, 0, 0, map);
    snap.setTopLeftPoint(23, 0);
    snap.start(0, 0);
    snap.setPos(14, 3);
    QCOMPARE(snap.deltaPos(), QPointF(14, 3));
}

void TestMapConversions::snappingDragLandsOnTheGrid_data()
{
    QTest::addColumn<double>("dragged");
    QTest::addColumn<double>("delta");
    // The left edge starts at 23. Moved by 14 it reaches 37 and snaps down to 30, a delta of 7;
    // moved by 4 it reaches 27 and snaps down to 20, a delta of -3.
    QTest::newRow("14 pixels: onto 30") << 14.0 << 7.0;
    QTest::newRow("4 pixels: onto 20") << 4.0 << -3.0;
}

void TestMapConversions::snappingDragLandsOnTheGrid()
{
    QFETCH(double, dragged);
    QFETCH(double, delta);
    MapWidget map;
    Preferences::Instance()->setSnapToGrid(true);
    Preferences::Instance()->setGridSize(10);
    DragPosWithSnap snap(nullptr, 0, 0, map);
    snap.setTopLeftPoint(23, 0);
    snap.start(0, 0);
    snap.setPos(dragged, 0);
    QCOMPARE(snap.deltaPos().x(), delta);
    Preferences::Instance()->setSnapToGrid(false);
}

void TestMapConversions::numberImages()
{
    NumberPainter painter;
    painter.setParams(QFont(), 15, 15, 1);
    QImage* zero = painter.renderNumber(0);
    QImage* five = painter.renderNumber(5);
    QImage* one = painter.renderNumber(1);
    QImage* two = painter.renderNumber(2);
    QImage* number = painter.renderNumber(512);
    QCOMPARE(number->width(), five->width() + one->width() + two->width());
    QCOMPARE(number->height(), qMax(five->height(), qMax(one->height(), two->height())));
    // Comparing pointers, not pixels, shows that a repeated number comes from the images already
    // made.
    QCOMPARE(painter.renderNumber(512), number);
    QImage* minus = painter.renderNumber(-7);
    QVERIFY(minus->width() > painter.renderNumber(7)->width());
    QVERIFY(zero->width() > 4); // glyph plus the outline pad

    // 12.2 and 12.9 share a size: the second call makes nothing new.
    painter.setParams(QFont(), 15, 12.2, 1);
    QImage* small = painter.renderNumber(42);
    painter.setParams(QFont(), 15, 12.9, 1.1);
    QCOMPARE(painter.renderNumber(42), small);
    // The lowest int has no positive counterpart, so dropping its sign by plain negation would
    // overflow.
    QVERIFY(painter.renderNumber(std::numeric_limits<int>::min())->width() > 0);
}

void TestMapConversions::addressEditorKeys()
{
    NodeAddressEditWidget editor;
    QSignalSpy got(&editor, &NodeAddressEditWidget::gotAddress);
    QSignalSpy next(&editor, &NodeAddressEditWidget::nextNode);
    QSignalSpy previous(&editor, &NodeAddressEditWidget::previousNode);
    QSignalSpy canceled(&editor, &NodeAddressEditWidget::canceled);
    editor.setText("41");
    QTest::keyClick(&editor, Qt::Key_Up);
    QCOMPARE(editor.text(), QString("42"));
    // The stepped value stays selected, so typing replaces it.
    QCOMPARE(editor.selectedText(), QString("42"));
    editor.setText("0");
    QTest::keyClick(&editor, Qt::Key_Down);
    QCOMPARE(editor.text(), QString("0"));
    QTest::keyClick(&editor, Qt::Key_Return);
    // Return reports the address and also asks for the next node.
    QCOMPARE(got.count(), 1);
    QCOMPARE(next.count(), 1);
    QTest::keyClick(&editor, Qt::Key_Backtab);
    QCOMPARE(previous.count(), 1);
    QTest::keyClick(&editor, Qt::Key_Escape);
    QCOMPARE(canceled.count(), 1);
}

LP_TEST_MAIN(TestMapConversions)
#include "tst_mapconversions.moc"
