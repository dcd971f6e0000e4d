/*
 * Exercises the helper that lets an effect's rectangle be moved and resized on the map. Each test
 * gets a new scene with a shifted group, one effect and an editor bound to that effect, then
 * passes in mouse points, rectangles or overlay signals and checks what comes back. Points and
 * overlay rectangles are in map widget pixels, while boxes and drag positions are in units
 * relative to the group, so most expected numbers come from the zoom and the group's corner. Drags
 * and the overlay carry an index for the rectangle they belong to, with -1 for none.
 */
#include "support/placeeffect.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "effects/maprectangleeditor.h"
#include "groups/group.h"
#include "map/resizeobjectwidget.h"

#include <QPainter>
#include <QTest>

#include <climits>
#include <cmath>
#include <memory>

namespace {
// Takes the overlay's three signals as an effect's slots would.
class Receiver : public QObject
{
public:
    // A signal adds two entries to seen, its name and its rectangle. Connecting through member
    // pointers needs no Q_OBJECT on the receiving side.
    void started(const QRectF& r) { seen << QStringLiteral("start") << r; }
    void resized(const QRectF& r) { seen << QStringLiteral("resize") << r; }
    void stopped(const QRectF& r) { seen << QStringLiteral("stop") << r; }
    QVariantList seen;
};
} // namespace

// The on-map editing of an effect's rectangle, shared by the effects that lay
// one on their group: hit tests of the move handle and the border band, the
// drag in map units, the resize overlay and its wiring, and the box drawn.
class TestMapRectangleEditor : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row too, so a zoom set in one row is gone in
    // the next.
    void init();
    void cleanup();

    void moveHandle_data();
    void moveHandle();
    void borderBand_data();
    void borderBand();
    void dragDropsFractionsAtEveryStep_data();
    void dragDropsFractionsAtEveryStep();
    void overlayComesUpWiredAndGoesUnwired();
    void noOverlayWhileIdle();
    void overlayRectInGroupUnits_data();
    void overlayRectInGroupUnits();
    void boxOutlineAndHandleDisc();
    void wholeNumbersStayInRange_data();
    void wholeNumbersStayInRange();

private:
    // Zoom 1, group at (100, 50), a 200 x 100 rectangle at (10, 20): on the
    // map widget 110 .. 310 by 70 .. 170, its handle 180 .. 240 by 90 .. 150.
    static constexpr MapRectangleEditor::Box kBox{10, 20, 200, 100};

    std::unique_ptr<EffectScene> m_scene;
    // A plain pointer to the effect that the scene added; init sets it anew.
    TestEffect* m_effect = nullptr;
    std::unique_ptr<MapRectangleEditor> m_editor;
};

void TestMapRectangleEditor::init()
{
    m_scene = std::make_unique<EffectScene>();
    m_scene->group->setX(100);
    m_scene->group->setY(50);
    m_effect = m_scene->addEffect(0, 100);
    m_editor = std::make_unique<MapRectangleEditor>(*m_effect);
}

void TestMapRectangleEditor::cleanup()
{
    // The editor was built on a reference to the scene's effect, so it goes before the scene does.
    m_editor.reset();
    m_scene.reset();
}

// The handle is 60 pixels square around the centre (210, 120). Its left and top edges count as
// inside and its right and bottom ones do not: x 180 and 239 hit, 240 misses.
void TestMapRectangleEditor::moveHandle_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("over");
    QTest::newRow("top left corner") << QPoint(180, 90) << true;
    QTest::newRow("bottom right corner") << QPoint(239, 149) << true;
    QTest::newRow("left of it") << QPoint(179, 120) << false;
    QTest::newRow("right of it") << QPoint(240, 120) << false;
    QTest::newRow("above it") << QPoint(210, 89) << false;
    QTest::newRow("below it") << QPoint(210, 150) << false;
    QTest::newRow("in the border band") << QPoint(112, 120) << false;
}

void TestMapRectangleEditor::moveHandle()
{
    QFETCH(QPoint, point);
    QFETCH(bool, over);
    QCOMPARE(m_editor->overMoveHandle(kBox, point), over);
}

void TestMapRectangleEditor::borderBand_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("band");
    // 13 pixels deep at zoom 1.
    QTest::newRow("left edge") << QPoint(110, 120) << true;
    QTest::newRow("13th pixel") << QPoint(122, 120) << true;
    QTest::newRow("inside") << QPoint(123, 120) << false;
    QTest::newRow("inside, right") << QPoint(297, 120) << false;
    // The right band also has 13 pixels, 298 to 310, because here the far edge at 110 + 200 still
    // counts, unlike the handle's.
    QTest::newRow("right band") << QPoint(298, 120) << true;
    QTest::newRow("right edge") << QPoint(310, 120) << true;
    QTest::newRow("outside") << QPoint(311, 120) << false;
    // x 250 keeps clear of the side bands and of the handle, so only the distance from the top or
    // bottom edge decides.
    QTest::newRow("top band") << QPoint(250, 82) << true;
    QTest::newRow("below the top band") << QPoint(250, 83) << false;
    QTest::newRow("bottom band") << QPoint(250, 160) << true;
}

void TestMapRectangleEditor::borderBand()
{
    QFETCH(QPoint, point);
    QFETCH(bool, band);
    QCOMPARE(m_editor->overBorderBand(kBox, point), band);
}

void TestMapRectangleEditor::dragDropsFractionsAtEveryStep_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("x");
    // At zoom 2 a pixel is half a map unit, dropped at every step; whole
    // units add up.
    QTest::newRow("one pixel at a time") << 1 << 10;
    QTest::newRow("two pixels at a time") << 2 << 14;
}

void TestMapRectangleEditor::dragDropsFractionsAtEveryStep()
{
    QFETCH(int, step);
    QFETCH(int, x);
    m_scene->map.zoom = 2.0;
    // The middle of the handle at zoom 2, twice (210, 120).
    QPoint mouse(420, 240);
    m_editor->startDrag(0, 10, 20, mouse);
    QCOMPARE(m_editor->dragging(), 0);
    int dx = 10, dy = 20;
    for (int i = 0; i < 4; ++i) {
        // In y each step is 2 pixels, one whole unit, so four steps lead from 20 to 24. In x a
        // single pixel is half a unit and is lost each time, leaving 10; measuring from the start
        // of the drag would give 12.
        mouse += QPoint(step, 2);
        m_editor->dragStep(mouse, dx, dy);
    }
    QCOMPARE(dx, x);
    QCOMPARE(dy, 24);
    int startX = 0, startY = 0;
    // Ending the drag returns its index and hands back the position it began from, not the current
    // one. After that no drag is active.
    QCOMPARE(m_editor->endDrag(startX, startY), 0);
    QCOMPARE(startX, 10);
    QCOMPARE(startY, 20);
    QCOMPARE(m_editor->dragging(), -1);
}

void TestMapRectangleEditor::overlayComesUpWiredAndGoesUnwired()
{
    Receiver receiver;
    ResizeObjectWidget* overlay = m_editor->overlay();
    QVERIFY(overlay && overlay->isHidden());
    m_editor->showOverlay(1, kBox, &receiver, &Receiver::started, &Receiver::resized, &Receiver::stopped);
    QVERIFY(!overlay->isHidden());
    QCOMPARE(m_editor->overlayFor(), 1);
    QCOMPARE(overlay->pos(), QPoint(110, 70));
    QCOMPARE(overlay->size(), QSize(200, 100));
    // The signals are emitted by hand in place of a mouse, so the wiring is tested alone; the
    // rectangles must arrive unchanged.
    emit overlay->startResize(QRectF(110, 70, 200, 100));
    emit overlay->resize(QRectF(112, 70, 120, 100));
    emit overlay->stopResize(QRectF(112, 70, 121, 100));
    QCOMPARE(receiver.seen, (QVariantList{QStringLiteral("start"), QRectF(110, 70, 200, 100),
                                          QStringLiteral("resize"), QRectF(112, 70, 120, 100),
                                          QStringLiteral("stop"), QRectF(112, 70, 121, 100)}));
    // Over another rectangle: wired once only, to the new one.
    m_editor->showOverlay(0, kBox, &receiver, &Receiver::started, &Receiver::resized, &Receiver::stopped);
    receiver.seen.clear();
    emit overlay->resize(QRectF(0, 0, 1, 1));
    // Two entries mean one delivery. Had the earlier connection survived, there would be four.
    QCOMPARE(receiver.seen.size(), 2);
    // Down: a late signal reaches nobody.
    m_editor->hideOverlay();
    QVERIFY(overlay->isHidden());
    QCOMPARE(m_editor->overlayFor(), -1);
    receiver.seen.clear();
    emit overlay->resize(QRectF(0, 0, 1, 1));
    QVERIFY(receiver.seen.isEmpty());
}

// For an idle effect the request is dropped as a whole: nothing is shown, no index is taken and no
// signal is connected.
void TestMapRectangleEditor::noOverlayWhileIdle()
{
    Receiver receiver;
    m_effect->setIdle(true);
    m_editor->showOverlay(0, kBox, &receiver, &Receiver::started, &Receiver::resized, &Receiver::stopped);
    QVERIFY(m_editor->overlay()->isHidden());
    QCOMPARE(m_editor->overlayFor(), -1);
    emit m_editor->overlay()->resize(QRectF(0, 0, 1, 1));
    QVERIFY(receiver.seen.isEmpty());
}

// Units are pixels divided by the zoom, less the group's corner: at zoom 2, 220 / 2 - 100 = 10 and
// 140 / 2 - 50 = 20. Sizes are only divided, and a fraction such as 120.5 is kept.
void TestMapRectangleEditor::overlayRectInGroupUnits_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("overlay");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QRectF>("units");
    QTest::newRow("zoom 1") << 1.0 << QRectF(112, 70, 120.5, 100) << true << QRectF(12, 20, 120.5, 100);
    QTest::newRow("zoom 2") << 2.0 << QRectF(220, 140, 400, 200) << true << QRectF(10, 20, 200, 100);
    // A rectangle without a positive width and height is refused, and the output stays a null
    // rectangle.
    QTest::newRow("no width") << 1.0 << QRectF(112, 70, 0, 100) << false << QRectF();
    QTest::newRow("negative height") << 1.0 << QRectF(112, 70, 10, -5) << false << QRectF();
}

void TestMapRectangleEditor::overlayRectInGroupUnits()
{
    QFETCH(double, zoom);
    QFETCH(QRectF, overlay);
    QFETCH(bool, taken);
    QFETCH(QRectF, units);
    m_scene->map.zoom = zoom;
    QRectF got;
    QCOMPARE(m_editor->toGroupUnits(overlay, got), taken);
    QCOMPARE(got, units);
}

void TestMapRectangleEditor::boxOutlineAndHandleDisc()
{
    QImage screen(400, 300, QImage::Format_ARGB32);
    screen.fill(Qt::transparent);
    QPainter painter(&screen);
    painter.translate(100, 50); // the group's corner, as the group paints it
    // The rectangle is relative to the group, which is why the painter was moved to the group's
    // corner first.
    const QRect r = m_editor->decorationRect(kBox);
    QCOMPARE(r, QRect(10, 20, 200, 100));
    m_editor->drawBox(painter, r, Qt::green);
    painter.end();
    const QRgb green = qRgb(0, 255, 0);
    QCOMPARE(screen.pixel(110, 70), green);
    // A QRect 200 pixels wide from x 110 ends at 309, so this is the last corner pixel of the
    // outline.
    QCOMPARE(screen.pixel(309, 169), green);
    QVERIFY(screen.pixel(150, 100) != green); // no fill
    // The handle's 12 x 12 disc in the middle.
    auto where = [](const QPoint& p) { return qPrintable(QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y())); };
    // The disc covers x 203 to 214 in its middle row. Points just inside and just outside pin down
    // both its size and its place.
    for (const QPoint& p : {QPoint(209, 119), QPoint(203, 119), QPoint(214, 119), QPoint(209, 114), QPoint(209, 123)})
        QVERIFY2(screen.pixel(p) == green, where(p));
    for (const QPoint& p : {QPoint(202, 119), QPoint(215, 119), QPoint(209, 112), QPoint(209, 125)})
        QVERIFY2(screen.pixel(p) != green, where(p));
}

// Fractions are cut towards zero, so -12.9 gives -12 and not -13. Converting a double that does
// not fit an int is undefined in C++, so NaN has to become 0 and huge values have to stop at a
// limit.
void TestMapRectangleEditor::wholeNumbersStayInRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("whole");
    QTest::addColumn<int>("pixels");
    QTest::newRow("a fraction") << 12.9 << 12 << 12;
    QTest::newRow("a negative fraction") << -12.9 << -12 << -12;
    QTest::newRow("not a number") << std::nan("") << 0 << 0;
    // The two conversions differ only in where they stop: toInt at the ends of int, toPixels at
    // kMaxPixels on either side of zero.
    QTest::newRow("past int") << 1e300 << INT_MAX << MapRectangleEditor::kMaxPixels;
    QTest::newRow("below int") << -1e300 << INT_MIN << -MapRectangleEditor::kMaxPixels;
}

void TestMapRectangleEditor::wholeNumbersStayInRange()
{
    QFETCH(double, value);
    QFETCH(int, whole);
    QFETCH(int, pixels);
    QCOMPARE(MapRectangleEditor::toInt(value), whole);
    QCOMPARE(MapRectangleEditor::toPixels(value), pixels);
}

LP_TEST_MAIN(TestMapRectangleEditor)
#include "tst_maprectangleeditor.moc"
