/*
 * Drives a ResizeObjectWidget lying as a child over a plain widget that counts presses.
 * makeOverlay creates it in handle or edge mode, and the tests then send mouse events and read
 * what startResize, resize and stopResize report. Two states are followed side by side: the
 * widget's own geometry, and the rectangle given through setRectF, which drags change and the
 * signals carry. The parent widget is rebuilt for each test or data row and owns the overlay.
 */
#include "support/testmain.h"

#include "map/resizeobjectwidget.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The map below an overlay: records the presses that pass through.
class MapStandIn : public QWidget
{
public:
    int presses = 0;

protected:
    // Qt hands a mouse press that a child ignores on to its parent, so this counts what the
    // overlay let through. Accepting the event ends its journey here.
    void mousePressEvent(QMouseEvent* e) override
    {
        ++presses;
        e->accept();
    }
};

} // namespace

// The resize overlay of annotations and image effects: its hit areas in both
// modes, the rectangle its handle drags report, its hover cursors and what a
// release does.
class TestResizeObjectWidget : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void hitTest_data();
    void hitTest();
    void pressStartsADragOrPassesThrough_data();
    void pressStartsADragOrPassesThrough();
    void handleDrags_data();
    void handleDrags();
    void dragsAddUpUntilTheRectangleIsSetAgain();
    void edgeDraggedAcrossTheOtherGivesANegativeRectangle();
    void releaseOutsideHidesOnlyInHandleMode_data();
    void releaseOutsideHidesOnlyInHandleMode();
    void hoverShowsTheHandlesCursor();
    void paintsFrameAndHandles();

private:
    // A 200 x 100 overlay at (100, 80) on a shown map stand-in.
    ResizeObjectWidget* makeOverlay(bool handleMode);
    void hover(QPoint pos);

    std::unique_ptr<MapStandIn> m_map;
    ResizeObjectWidget* m_overlay = nullptr;
};

void TestResizeObjectWidget::init()
{
    m_map = std::make_unique<MapStandIn>();
    m_map->resize(500, 400);
    m_map->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_map.get()));
}

void TestResizeObjectWidget::cleanup()
{
    m_overlay = nullptr;
    m_map.reset();
}

ResizeObjectWidget* TestResizeObjectWidget::makeOverlay(bool handleMode)
{
    m_overlay = new ResizeObjectWidget(m_map.get(), handleMode);
    m_overlay->move(100, 80);
    m_overlay->setFixedSize(200, 100);
    // The rectangle starts equal to the geometry, so one drag can be checked against the same
    // numbers in both. They are separate values: dragsAddUpUntilTheRectangleIsSetAgain later sets
    // a rectangle of a quite different size.
    m_overlay->setRectF(QRectF(100, 80, 200, 100));
    // A child created after its parent was shown stays hidden until it is shown itself.
    m_overlay->show();
    return m_overlay;
}

void TestResizeObjectWidget::hover(QPoint pos)
{
    // Built by hand with no button held, so it is a hover and not a drag. sendEvent delivers it at
    // once, and the cursor can be checked on return.
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), m_overlay->mapToGlobal(QPointF(pos)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_overlay, &move);
}

// Handles are numbered clockwise from 1 at the top left to 8 at the left, with 0 for no hit.
// Handle mode has eight separate squares; edge mode uses bands along the whole sides, with corners
// where they meet.
void TestResizeObjectWidget::hitTest_data()
{
    QTest::addColumn<bool>("handleMode");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<int>("handle");
    // 200 x 100: the centre handles start at midX 93.5 and midY 43.5, the
    // far ones at 186 and 86; all are 13 pixels square, edges included.
    QTest::newRow("handle: top centre") << true << QPointF(100, 5) << 2;
    QTest::newRow("handle: top centre, left edge") << true << QPointF(93.5, 1) << 2;
    // The square starts at (93.5, 1) and is 13 wide, so its far corner is (93.5 + 13, 1 + 13) =
    // (106.5, 14), and that point still counts as a hit.
    QTest::newRow("handle: top centre, far corner") << true << QPointF(106.5, 14) << 2;
    QTest::newRow("handle: just left of top centre") << true << QPointF(93.4, 5) << 0;
    QTest::newRow("handle: top left") << true << QPointF(1, 1) << 1;
    QTest::newRow("handle: top right") << true << QPointF(190, 5) << 3;
    QTest::newRow("handle: right") << true << QPointF(190, 43.5) << 4;
    QTest::newRow("handle: bottom right") << true << QPointF(199, 99) << 5;
    QTest::newRow("handle: bottom") << true << QPointF(100, 90) << 6;
    QTest::newRow("handle: bottom left") << true << QPointF(5, 90) << 7;
    QTest::newRow("handle: left") << true << QPointF(5, 56.5) << 8;
    QTest::newRow("handle: centre circle is no handle") << true << QPointF(100, 50) << 0;
    QTest::newRow("handle: top band has no handle") << true << QPointF(50, 5) << 0;
    // The same point hits in both modes, which lets later tests press at (100, 5) whichever mode
    // they run in.
    QTest::newRow("edge: top band") << false << QPointF(100, 5) << 2;
    QTest::newRow("edge: top band, lower edge") << false << QPointF(100, 10.5) << 2;
    QTest::newRow("edge: below the top band") << false << QPointF(100, 10.6) << 0;
    QTest::newRow("edge: middle passes") << false << QPointF(100, 50) << 0;
    QTest::newRow("edge: bottom band") << false << QPointF(100, 95) << 6;
    QTest::newRow("edge: right band") << false << QPointF(195, 50) << 4;
    QTest::newRow("edge: left band reaches outside") << false << QPointF(-5, 50) << 8;
    QTest::newRow("edge: corner beats the top and left bands") << false << QPointF(5, 5) << 1;
    QTest::newRow("edge: corner beats the top and right bands") << false << QPointF(195, 5) << 3;
    QTest::newRow("edge: corner beats the bottom and right bands") << false << QPointF(195, 95) << 5;
    QTest::newRow("edge: corner beats the bottom and left bands") << false << QPointF(5, 95) << 7;
}

void TestResizeObjectWidget::hitTest()
{
    QFETCH(bool, handleMode);
    QFETCH(QPointF, point);
    QFETCH(int, handle);
    QCOMPARE(makeOverlay(handleMode)->handleAt(point), handle);
}

void TestResizeObjectWidget::pressStartsADragOrPassesThrough_data()
{
    QTest::addColumn<bool>("handleMode");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("starts");
    QTest::newRow("handle mode, top centre") << true << QPoint(100, 5) << true;
    QTest::newRow("handle mode, middle") << true << QPoint(100, 50) << false;
    QTest::newRow("edge mode, top band") << false << QPoint(100, 5) << true;
    QTest::newRow("edge mode, middle") << false << QPoint(100, 50) << false;
}

void TestResizeObjectWidget::pressStartsADragOrPassesThrough()
{
    QFETCH(bool, handleMode);
    QFETCH(QPoint, point);
    QFETCH(bool, starts);
    ResizeObjectWidget* overlay = makeOverlay(handleMode);
    QSignalSpy started(overlay, &ResizeObjectWidget::startResize);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(started.count(), starts ? 1 : 0);
    // Either the overlay starts a drag or the map gets the press, not both and not neither.
    QCOMPARE(m_map->presses, starts ? 0 : 1);
    if (starts)
        QCOMPARE(started.at(0).at(0).toRectF(), QRectF(100, 80, 200, 100));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, point);
}

// Dragging a left or top side moves the origin and shrinks the size, so the opposite side stays
// put: x 100 + 10 = 110, width 200 - 10 = 190. Right and bottom sides add to the size alone. The
// handles in the middle of a side ignore movement along it, so "top" takes the 5 and drops the 10.
void TestResizeObjectWidget::handleDrags_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRectF>("reported");
    // Each handle dragged by (10, 5) from the overlay (100, 80) 200 x 100.
    QTest::newRow("top left") << QPoint(5, 5) << QRect(110, 85, 190, 95) << QRectF(110, 85, 190, 95);
    QTest::newRow("top") << QPoint(100, 5) << QRect(100, 85, 200, 95) << QRectF(100, 85, 200, 95);
    QTest::newRow("top right") << QPoint(190, 5) << QRect(100, 85, 210, 95) << QRectF(100, 85, 210, 95);
    QTest::newRow("right") << QPoint(190, 48) << QRect(100, 80, 210, 100) << QRectF(100, 80, 210, 100);
    QTest::newRow("bottom right") << QPoint(190, 90) << QRect(100, 80, 210, 105) << QRectF(100, 80, 210, 105);
    QTest::newRow("bottom") << QPoint(100, 90) << QRect(100, 80, 200, 105) << QRectF(100, 80, 200, 105);
    QTest::newRow("bottom left") << QPoint(5, 90) << QRect(110, 80, 190, 105) << QRectF(110, 80, 190, 105);
    QTest::newRow("left") << QPoint(5, 48) << QRect(110, 80, 190, 100) << QRectF(110, 80, 190, 100);
}

void TestResizeObjectWidget::handleDrags()
{
    QFETCH(QPoint, press);
    QFETCH(QRect, geometry);
    QFETCH(QRectF, reported);
    ResizeObjectWidget* overlay = makeOverlay(true);
    QSignalSpy resized(overlay, &ResizeObjectWidget::resize);
    QSignalSpy stopped(overlay, &ResizeObjectWidget::stopResize);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, press);
    QTest::mouseMove(overlay, press + QPoint(10, 5));
    QCOMPARE(overlay->geometry(), geometry);
    QCOMPARE(resized.count(), 1);
    QCOMPARE(resized.at(0).at(0).toRectF(), reported);
    // The mouse has not moved since; the overlay has, under it.
    const QPoint release = press + QPoint(10, 5) - (geometry.topLeft() - QPoint(100, 80));
    // Positions are local to the overlay, so its own shift is subtracted. For the top left handle
    // it moved by (10, 5), and the release is back at (5, 5); for the right handle it did not
    // move, and the release is at (200, 48 + 5).
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, release);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toRectF(), reported);
    QVERIFY(overlay->isVisible());
}

void TestResizeObjectWidget::dragsAddUpUntilTheRectangleIsSetAgain()
{
    ResizeObjectWidget* overlay = makeOverlay(true);
    QSignalSpy resized(overlay, &ResizeObjectWidget::resize);
    QSignalSpy started(overlay, &ResizeObjectWidget::startResize);
    auto dragBottomRight = [overlay] {
        // Worked out from the current size on each call, because the handle moves with the corner
        // as the overlay grows. 8 pixels in is well inside the 13 pixel square.
        const QPoint press(overlay->width() - 8, overlay->height() - 8);
        QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, press);
        QTest::mouseMove(overlay, press + QPoint(10, 5));
        QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, press + QPoint(10, 5));
    };
    dragBottomRight();
    dragBottomRight();
    QCOMPARE(started.at(1).at(0).toRectF(), QRectF(100, 80, 210, 105));
    QCOMPARE(resized.last().at(0).toRectF(), QRectF(100, 80, 220, 110));
    QCOMPARE(overlay->size(), QSize(220, 110));

    // The owner took the size: later drags count from it.
    overlay->setRectF(QRectF(0, 0, 50, 50));
    // The report is 50 + 10 by 50 + 5, built on the rectangle just set and not on the 220 x 110
    // reached before.
    dragBottomRight();
    QCOMPARE(resized.last().at(0).toRectF(), QRectF(0, 0, 60, 55));
}

// The right edge goes from 195 to -55, a move of -250, so the reported width is 200 - 250 = -50
// with the left edge still at 100. The widget itself stops at width 0. Whoever receives resize
// must therefore cope with a negative width.
void TestResizeObjectWidget::edgeDraggedAcrossTheOtherGivesANegativeRectangle()
{
    ResizeObjectWidget* overlay = makeOverlay(false);
    QSignalSpy resized(overlay, &ResizeObjectWidget::resize);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(195, 50));
    QTest::mouseMove(overlay, QPoint(-55, 50));
    QCOMPARE(resized.last().at(0).toRectF(), QRectF(100, 80, -50, 100));
    QCOMPARE(overlay->width(), 0);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(-55, 50));
}

void TestResizeObjectWidget::releaseOutsideHidesOnlyInHandleMode_data()
{
    QTest::addColumn<bool>("handleMode");
    QTest::newRow("handle mode hides") << true;
    QTest::newRow("edge mode stays") << false;
}

void TestResizeObjectWidget::releaseOutsideHidesOnlyInHandleMode()
{
    QFETCH(bool, handleMode);
    ResizeObjectWidget* overlay = makeOverlay(handleMode);
    QSignalSpy stopped(overlay, &ResizeObjectWidget::stopResize);
    // There is no move between press and release, so the reported rectangle is unchanged.
    // stopResize is emitted in both modes, and hiding is the one difference.
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, 5));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(100, -30));
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toRectF(), QRectF(100, 80, 200, 100));
    QCOMPARE(overlay->isVisible(), !handleMode);
}

void TestResizeObjectWidget::hoverShowsTheHandlesCursor()
{
    ResizeObjectWidget* overlay = makeOverlay(true);
    // setCursor sets this attribute and unsetCursor clears it, so a false value means that the
    // overlay has no cursor of its own and shows its parent's. Comparing shapes could not tell
    // that from an arrow set on purpose.
    QVERIFY(!overlay->testAttribute(Qt::WA_SetCursor));
    hover(QPoint(5, 5));
    QCOMPARE(overlay->cursor().shape(), Qt::SizeFDiagCursor);
    hover(QPoint(190, 5));
    QCOMPARE(overlay->cursor().shape(), Qt::SizeBDiagCursor);
    hover(QPoint(100, 5));
    QCOMPARE(overlay->cursor().shape(), Qt::SizeVerCursor);
    hover(QPoint(5, 48));
    QCOMPARE(overlay->cursor().shape(), Qt::SizeHorCursor);
    hover(QPoint(100, 50));
    QVERIFY(!overlay->testAttribute(Qt::WA_SetCursor));

    // A drag's release gives the normal cursor back.
    hover(QPoint(190, 90));
    QCOMPARE(overlay->cursor().shape(), Qt::SizeFDiagCursor);
    // The pointer is still over the handle at the release, so the cursor is dropped by the release
    // itself and not by leaving the handle.
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(190, 90));
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, QPoint(190, 90));
    QVERIFY(!overlay->testAttribute(Qt::WA_SetCursor));
}

void TestResizeObjectWidget::paintsFrameAndHandles()
{
    auto paint = [this](bool handleMode) {
        ResizeObjectWidget* overlay = makeOverlay(handleMode);
        QImage image(overlay->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out the widget background, so pixels that the overlay
        // does not paint keep the transparent fill. The alpha checks below depend on that.
        overlay->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        delete overlay;
        return image;
    };
    const QImage handles = paint(true);
    const QImage edges = paint(false);
    // The dashed frame runs along both; only handle mode fills white circles
    // and the grey centre one.
    QCOMPARE(QColor(edges.pixel(1, 1)).rgb(), QColor(Qt::darkGray).rgb());
    QCOMPARE(qAlpha(edges.pixel(100, 50)), 0);
    // This point is inside the top left handle's square, which runs from 1 to 14. Edge mode paints
    // nothing there, though a press near the corner would still hit.
    QCOMPARE(qAlpha(edges.pixel(7, 7)), 0);
    QCOMPARE(QColor(handles.pixel(7, 7)).rgb(), QColor(Qt::white).rgb());
    QCOMPARE(QColor(handles.pixel(100, 50)).rgb(), QColor(Qt::lightGray).rgb());
    QCOMPARE(QColor(handles.pixel(192, 92)).rgb(), QColor(Qt::white).rgb());
}

LP_TEST_MAIN(TestResizeObjectWidget)
#include "tst_resizeobjectwidget.moc"
