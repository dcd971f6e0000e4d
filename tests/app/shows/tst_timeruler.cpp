/*
 * Drives a TimelineStripWidget with mouse events and reads back what it paints, and checks a
 * TimeEdit through its style sheet, key input and validator. The ruler tests build a RulerRig,
 * turn frames into pixels with x(), send a press, drags and a release, then look at the Show's
 * marks and playhead or at the shapes that paint() recorded. Scroll position and show reach the
 * ruler through the rig's shared location, so a test sets them first and works out pixels
 * afterwards. The time field tests need no rig.
 */
#include "support/recordingpaintdevice.h"
#include "support/testmain.h"
#include "support/timelinerig.h"

#include "selection/effecttimeeditwidget.h"
#include "shows/playhead.h"
#include "shows/timeedit.h"
#include "shows/timelinestripwidget.h"

#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>

namespace {

// These fills are looked up in the recorded shapes by full colour, alpha included, so the same hue
// at another opacity does not count as a match.
const QColor kShade(0, 0, 200, 20);
// The playhead's band while it is being dragged or the show is simulating.
const QColor kBandLive(0, 255, 0, 50);
// The same band when neither holds. The tests tell the two states apart by colour alone.
const QColor kBandIdle(25, 25, 75, 50);

// The time ruler over a rig's canvas, as wide as the canvas unless told.
struct RulerRig : TimelineRig
{
    explicit RulerRig(QSize canvasSize = QSize(800, 300), int rulerWidth = -1) : TimelineRig(canvasSize)
    {
        ruler = new TimelineStripWidget(location, &window);
        // On an 800-pixel canvas the ruler covers 150 to 949 in the window, but the tests' mouse
        // and paint positions are the ruler's own, 0 to 799. A rulerWidth of 0 or more overrides
        // the canvas width, which lets the label test vary the zoom while the ruler stays 1000
        // pixels wide.
        ruler->setGeometry(150, 0, rulerWidth < 0 ? canvasSize.width() : rulerWidth, 15);
        ruler->show();
        // The base class has been built, show included, before the ruler exists, so the show is
        // handed over by hand. A later change arrives through location->setShow().
        ruler->handleSetShow(show());
    }

    // Where a frame's line is on the ruler.
    int x(qint64 frame) const
    {
        // Read again at each call, so the result follows the scroll position and must not be kept
        // across a scroll. With four pixels a frame, frame 20 is at 10 + 20 * 4 = 90; once frame
        // 100 is the first in view, frame 150 is at 10 + 50 * 4 = 210.
        const ActiveLocation l = location->activeLocation();
        return int(10.0 + double(frame - l.firstFrame) * l.pixelsPerFrame);
    }

    // Each call records into a new device, so shapes from an earlier painting cannot be counted
    // again.
    std::unique_ptr<RecordingPaintDevice> paint() const
    {
        auto device = std::make_unique<RecordingPaintDevice>(ruler->size());
        // Passing DrawChildren alone leaves out DrawWindowBackground, which render() has on by
        // default. A background fill would otherwise turn up among the recorded rectangles, and
        // the test that expects none would fail.
        ruler->render(device.get(), QPoint(), QRegion(), QWidget::DrawChildren);
        return device;
    }

    static QList<RecordingPaintDevice::Rect> rectsFilled(const RecordingPaintDevice& device, const QColor& colour)
    {
        QList<RecordingPaintDevice::Rect> found;
        for (const auto& r : device.rects) {
            // A brush without a style still carries a colour, so an outline-only rectangle has to
            // be ruled out by style before colours are compared.
            if (r.brush.style() != Qt::NoBrush && r.brush.color() == colour)
                found << r;
        }
        return found;
    }

    // Row 7 is the middle of the 15-pixel-high ruler.
    void press(int x) { QTest::mousePress(ruler, Qt::LeftButton, {}, QPoint(x, 7)); }
    void drag(int x)
    {
        // A move has no button of its own; the held one is reported in the buttons state. The
        // event is built by hand to say that the left button is down, and sendEvent() delivers it
        // before returning, so results can be checked straight after.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 7), ruler->mapToGlobal(QPointF(x, 7)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ruler, &move);
    }
    void release(int x) { QTest::mouseRelease(ruler, Qt::LeftButton, {}, QPoint(x, 7)); }

    TimelineStripWidget* ruler = nullptr;
};

} // namespace

// The time ruler's labels, the marks and playhead dragged on it, its
// autoscroll, and the LED time field.
class TestTimeRuler : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs each private slot as a test, and one that has a companion ending in _data runs
    // once for each row that companion adds.
    void labelIntervalSuitsTheZoom_data();
    void labelIntervalSuitsTheZoom();
    void marksDraggedStopAtEachOtherAndZero_data();
    void marksDraggedStopAtEachOtherAndZero();
    void markedRangeShading_data();
    void markedRangeShading();
    void pressAnywhereTakesThePlayhead();
    void bandHitTest_data();
    void bandHitTest();
    void dragHeldAtTheRightEndScrollsFaster();
    void destroyedShowIsNeitherPaintedNorTouched();
    void timeFieldColours();
    void longestTimeShowsWhole_data();
    void longestTimeShowsWhole();
    void escapeRestoresTheText();
    void timeFieldValidator_data();
    void timeFieldValidator();
};

void TestTimeRuler::labelIntervalSuitsTheZoom_data()
{
    // At the rig's full zoom a canvas shows five seconds across: its width
    // sets the pixels per second of a 1000-pixel ruler.
    QTest::addColumn<int>("canvasWidth");
    // This column and "labels" are not fetched by the test: QTEST compares a value with the
    // current row's column by name.
    QTest::addColumn<double>("pixelsPerSecond");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<int>("labels");
    // Ticks run 10, 110, 210 and so on to 910; the next would be at 1010, beyond the 1000-pixel
    // ruler, which leaves 10.
    QTest::newRow("100 px/s: every second") << 500 << 100.0 << 100 << 10;
    QTest::newRow("40 px/s: every 5 s") << 200 << 40.0 << 200 << 5;
    // Fifteen seconds at 10 pixels each make 150, so the ticks run from 10 to 910 and number 7.
    QTest::newRow("10 px/s: every 15 s") << 50 << 10.0 << 150 << 7;
}

void TestTimeRuler::labelIntervalSuitsTheZoom()
{
    QFETCH(int, canvasWidth);
    QFETCH(int, spacing);
    // The ruler's width is fixed here, so only the canvas width changes the zoom between rows.
    RulerRig rig(QSize(canvasWidth, 300), 1000);
    QCOMPARE(rig.location->activeLocation().firstSecond, 0.0);
    QTEST(rig.location->pixelsPerSecond(), "pixelsPerSecond");

    const auto device = rig.paint();
    QList<double> ticks;
    // Labelled ticks are told from other lines by starting at the ruler's top edge. A half tick
    // that did so too would break the even spacing checked below.
    for (const auto& line : device->lines) {
        if (line.line.y1() == 0)
            ticks << line.line.x1();
    }
    QVERIFY(ticks.size() >= 2);
    // The show starts at the left margin, labelled with its first second.
    QCOMPARE(ticks.first(), 10.0);
    QCOMPARE(device->texts.first().text, QStringLiteral("0:00"));
    QCOMPARE(device->texts.first().baseline, QPointF(14, 13));
    for (int i = 1; i < ticks.size(); ++i)
        QCOMPARE(ticks.at(i) - ticks.at(i - 1), double(spacing));
    QTEST(int(ticks.size()), "labels");
    // The second label must show the time one interval in: 200 pixels at 40 pixels a second is 5
    // seconds.
    QCOMPARE(device->texts.at(1).text,
             EffectTimeEditWidget::secondsToString(float(spacing / rig.location->pixelsPerSecond())));
    // Half ticks fall between the labelled ones.
    bool halfTick = false;
    // For spacings of 100, 200 and 150 the first half tick is at 60, 110 and 85.
    for (const auto& line : device->lines)
        halfTick = halfTick || (line.color == QColor(Qt::darkGray) && line.line.x1() == 10 + spacing / 2);
    QVERIFY(halfTick);
}

void TestTimeRuler::marksDraggedStopAtEachOtherAndZero_data()
{
    QTest::addColumn<quint64>("startIn");
    QTest::addColumn<bool>("dragIn");
    QTest::addColumn<qint64>("toFrame"); // -3: left of the margin
    QTest::addColumn<quint64>("expectedIn");
    QTest::addColumn<quint64>("expectedOut");
    // An unset mark is the largest quint64, so it must not be compared as if it were a frame: read
    // as a number it would lie after every real mark.
    const quint64 unset = quint64(-1);
    // Mark-out starts at 40.
    QTest::newRow("mark-in past mark-out") << quint64(20) << true << qint64(60) << quint64(40) << quint64(40);
    QTest::newRow("mark-in inside") << quint64(20) << true << qint64(30) << quint64(30) << quint64(40);
    QTest::newRow("mark-in before 0") << quint64(20) << true << qint64(-3) << quint64(0) << quint64(40);
    // The drag goes to frame 5, but mark-in at 20 is the lower limit, so both marks end on 20.
    QTest::newRow("mark-out before mark-in") << quint64(20) << false << qint64(5) << quint64(20) << quint64(20);
    // With no mark-in to stop it, mark-out goes down to frame 0, and the unset mark-in must stay
    // unset.
    QTest::newRow("mark-out alone before 0") << unset << false << qint64(-3) << unset << quint64(0);
}

void TestTimeRuler::marksDraggedStopAtEachOtherAndZero()
{
    QFETCH(quint64, startIn);
    QFETCH(bool, dragIn);
    QFETCH(qint64, toFrame);
    QFETCH(quint64, expectedIn);
    QFETCH(quint64, expectedOut);
    RulerRig rig;
    Show* show = rig.show();
    show->setMarkInFrame(startIn);
    show->setMarkOutFrame(40);
    QSignalSpy inMoved(rig.ruler, &TimelineStripWidget::markInMoved);
    QSignalSpy outMoved(rig.ruler, &TimelineStripWidget::markOutMoved);
    // The markers sit just outside the marked range.
    const int handle = dragIn ? rig.x(20) - 2 : rig.x(40) + 2;
    // The press has to land on the marker beside the line: 90 - 2 = 88 for mark-in at frame 20,
    // 170 + 2 = 172 for mark-out at frame 40. Anywhere else would take hold of the playhead
    // instead.
    rig.press(handle);
    QCOMPARE(show->playheadLocation(), qint64(0)); // a mark press leaves the playhead
    // A negative target becomes pixel 0, which is left of frame 0's line at pixel 10.
    const int to = toFrame < 0 ? 0 : rig.x(toFrame);
    rig.drag(to);
    rig.release(to);

    QCOMPARE(show->markInFrame(), expectedIn);
    QCOMPARE(show->markOutFrame(), expectedOut);
    QSignalSpy& moved = dragIn ? inMoved : outMoved;
    // The dragged mark reports one move, carrying the frame after limiting and not the one under
    // the mouse. The other mark stays silent even when the two end on the same frame.
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.first().first().value<quint64>(), dragIn ? expectedIn : expectedOut);
    QCOMPARE((dragIn ? outMoved : inMoved).count(), 0);
    // Released: further moves drag nothing.
    rig.drag(rig.x(10));
    // That last move still claimed that the left button was down, so it is the release that must
    // have ended the drag inside the ruler.
    QCOMPARE(show->markInFrame(), expectedIn);
    QCOMPARE(show->markOutFrame(), expectedOut);
    QCOMPARE(show->playheadLocation(), qint64(0));
}

void TestTimeRuler::markedRangeShading_data()
{
    QTest::addColumn<qint64>("firstFrame");
    QTest::addColumn<quint64>("markIn");
    QTest::addColumn<quint64>("markOut");
    // Left and right are the first and last shaded pixels, both included.
    QTest::addColumn<int>("left");   // -1: no shading
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("markers");
    const quint64 unset = quint64(-1);
    // Four pixels a frame on an 800-pixel ruler.
    QTest::newRow("only mark-out: from frame 0") << qint64(0) << unset << quint64(50) << 10 << 210 << 1;
    // With no mark-out the shading runs one left margin past the view: 10 + 200 * 4 = 810 on a
    // ruler 800 pixels wide.
    QTest::newRow("only mark-in: to the right end") << qint64(0) << quint64(50) << unset << 210 << 810 << 1;
    QTest::newRow("both") << qint64(0) << quint64(25) << quint64(50) << 110 << 210 << 2;
    // Frame 20 is out of view, so the shading starts at pixel 0 and mark-in's marker is not drawn.
    // Mark-out is at 10 + (150 - 100) * 4 = 210.
    QTest::newRow("mark-in left of the view") << qint64(100) << quint64(20) << quint64(150) << 0 << 210 << 1;
    QTest::newRow("both left of the view") << qint64(100) << quint64(10) << quint64(20) << -1 << -1 << 0;
    QTest::newRow("no marks") << qint64(0) << unset << unset << -1 << -1 << 0;
}

void TestTimeRuler::markedRangeShading()
{
    QFETCH(qint64, firstFrame);
    QFETCH(quint64, markIn);
    QFETCH(quint64, markOut);
    QFETCH(int, left);
    QFETCH(int, right);
    RulerRig rig;
    ShowTestBed::place(rig.show(), 0, 0, 4000); // room to scroll
    // The scroll bar counts pixels, four to a frame: 400 brings frame 100 to the left. The check
    // that follows makes sure the bar had enough range to take the value.
    rig.horizontal.setValue(int(firstFrame * 4));
    QCOMPARE(rig.location->activeLocation().firstFrame, firstFrame);
    rig.show()->setMarkInFrame(markIn);
    rig.show()->setMarkOutFrame(markOut);

    const auto device = rig.paint();
    const auto shades = RulerRig::rectsFilled(*device, kShade);
    if (left < 0) {
        QVERIFY(shades.isEmpty());
    } else {
        QCOMPARE(shades.size(), 1);
        const QRectF r = shades.first().rect;
        QCOMPARE(int(r.left()), left);
        // The recorded rectangle's left plus width is one past its last pixel. From 10 to 210 it
        // is 201 wide, and 10 + 201 - 1 gives 210.
        QCOMPARE(int(r.left() + r.width()) - 1, right);
    }
    QTEST(int(device->images.size()), "markers");
    for (const auto& image : device->images)
        QCOMPARE(image.size, QSize(11, 11));
}

void TestTimeRuler::pressAnywhereTakesThePlayhead()
{
    RulerRig rig;
    Show* show = rig.show();
    // Before any press the show is not simulating, so the idle band must be there and the live one
    // absent.
    QVERIFY(RulerRig::rectsFilled(*rig.paint(), kBandLive).isEmpty());
    QCOMPARE(RulerRig::rectsFilled(*rig.paint(), kBandIdle).size(), 1);

    // The playhead is still at frame 0, far from this pixel, so the press has to move it as well
    // as take hold of it. The extra pixel lies within frame 100: (411 - 10) / 4 rounds down to
    // 100.
    rig.press(rig.x(100) + 1);
    QCOMPARE(show->playheadLocation(), qint64(100));
    QVERIFY(rig.ruler->playhead()->dragging());
    QVERIFY(show->simulating());
    const auto bands = RulerRig::rectsFilled(*rig.paint(), kBandLive);
    QCOMPARE(bands.size(), 1);
    // The band reaches 20 pixels to each side of the line, which with the line itself makes 41.
    QCOMPARE(bands.first().rect.x(), double(rig.x(100) - 20));
    QCOMPARE(bands.first().rect.width(), 41.0);

    rig.drag(rig.x(150) + 1);
    QCOMPARE(show->playheadLocation(), qint64(150));
    rig.release(rig.x(150) + 1);
    QVERIFY(!rig.ruler->playhead()->dragging());
    // The press switched simulating on, and the release has to switch it off again along with the
    // drag.
    QVERIFY(!show->simulating());
    QCOMPARE(RulerRig::rectsFilled(*rig.paint(), kBandIdle).size(), 1);
    // A playing show's band is green as well.
    show->setSimulating(true);
    QCOMPARE(RulerRig::rectsFilled(*rig.paint(), kBandLive).size(), 1);
    show->setSimulating(false);
}

void TestTimeRuler::bandHitTest_data()
{
    QTest::addColumn<int>("dx"); // from the playhead line, in pixels
    QTest::addColumn<bool>("hit");
    QTest::newRow("on the line") << 0 << true;
    QTest::newRow("band's left edge") << -20 << true;
    QTest::newRow("band's right edge") << 20 << true;
    // The misses lie a few pixels outside the edges at -20 and 20, so the rows do not settle what
    // happens directly beside the band.
    QTest::newRow("left of the band") << -24 << false;
    QTest::newRow("right of the band") << 25 << false;
}

void TestTimeRuler::bandHitTest()
{
    QFETCH(int, dx);
    RulerRig rig;
    rig.show()->setPlayheadLocation(100, -1);
    const QPointF at(rig.x(100) + dx, 7);
    // The event is handed straight to intersects() and never sent, so the ruler does not react and
    // the playhead stays at frame 100.
    QMouseEvent event(QEvent::MouseButtonPress, at, rig.ruler->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QTEST(rig.ruler->playhead()->intersects(&event), "hit");
    const ActiveLocation l = rig.location->activeLocation();
    QCOMPARE(rig.ruler->playhead()->playheadRect(l, 800, 15), QRect(rig.x(100) - 20, 0, 41, 14));
    QVERIFY(rig.ruler->playhead()->inRange(l, 800));
    ActiveLocation later = l;
    // With frame 300 first, frame 100 would be at 10 - 200 * 4 = -790, well outside the ruler.
    later.firstFrame = 300;
    QVERIFY(!rig.ruler->playhead()->inRange(later, 800));
}

void TestTimeRuler::dragHeldAtTheRightEndScrollsFaster()
{
    RulerRig rig;
    ShowTestBed::place(rig.show(), 0, 0, 4000);
    // The page step is the upper limit of the scroll step, set low so that the limit is reached
    // within a few rounds.
    rig.horizontal.setPageStep(4);
    rig.press(rig.x(100));
    const int end = rig.ruler->width() - 3;
    // Three pixels short of the right end is close enough to start the scrolling timer.
    rig.drag(end);
    QVERIFY(rig.ruler->autoScrollTimer()->isActive());
    QCOMPARE(rig.ruler->autoScrollTimer()->interval(), 50);

    QList<int> steps;
    for (int i = 0; i < 6; ++i) {
        const int before = rig.horizontal.value();
        // Called directly, as the timer would, so that the test need not wait for 50 ms ticks.
        rig.ruler->doAutoScroll();
        steps << rig.horizontal.value() - before;
        // The playhead rides on the frame at the ruler's right end.
        QCOMPARE(rig.show()->playheadLocation(), rig.location->convertPointToFrame(rig.ruler->width()));
    }
    QCOMPARE(steps, (QList<int>{1, 2, 3, 4, 4, 4})); // up to the page step

    // At the left end with nothing left to scroll the timer stops.
    rig.horizontal.setValue(0);
    rig.drag(2);
    rig.ruler->doAutoScroll();
    QVERIFY(!rig.ruler->autoScrollTimer()->isActive());
    // The step falls back to 0 with the timer, so the next scroll begins slowly again.
    QCOMPARE(rig.ruler->autoScrollStep(), 0);
    rig.release(2);
}

void TestTimeRuler::destroyedShowIsNeitherPaintedNorTouched()
{
    RulerRig rig;
    rig.show()->setMarkInFrame(10);
    // The rig, its location and the ruler outlive the show here. Both the ruler and its playhead
    // have to drop their pointers, or the painting and mouse events below would reach a deleted
    // object.
    ShowModel::Instance()->clear();
    ShowModel::Instance()->deleteUnusedShows();
    QCOMPARE(rig.ruler->show(), nullptr);
    QCOMPARE(rig.ruler->playhead()->show(), nullptr);
    const auto device = rig.paint();
    QVERIFY(device->rects.isEmpty());
    QVERIFY(device->lines.isEmpty());
    rig.press(rig.x(50));
    rig.drag(rig.x(60));
    rig.release(rig.x(60));
    QVERIFY(!rig.ruler->playhead()->dragging());
    // A new show is taken up again.
    Show* next = ShowModel::Instance()->createNewShow();
    // Setting the show on the location is enough; unlike the rig's constructor, the test does not
    // call handleSetShow().
    rig.location->setShow(next);
    QCOMPARE(rig.ruler->show(), next);
    QVERIFY(!rig.paint()->lines.isEmpty());
}

void TestTimeRuler::timeFieldColours()
{
    QWidget window;
    auto* field = new TimeEdit(&window, TimeEdit::Large);
    auto* small = new TimeEdit(&window, TimeEdit::Small);
    // Moved below the first field so that the two do not overlap in the window.
    small->move(0, 50);
    QVERIFY(field->styleSheet().contains(QLatin1String("color:cyan; font:bold 18pt;")));
    QVERIFY(field->styleSheet().contains(QStringLiteral("width:%1px; height:34px;").arg(TimeEdit::fieldWidth(TimeEdit::Large))));
    QVERIFY(small->styleSheet().contains(
        QStringLiteral("width:%1px; height:17px; color:cyan; font:bold 9pt;").arg(TimeEdit::fieldWidth(TimeEdit::Small))));
    QVERIFY(TimeEdit::fieldWidth(TimeEdit::Large) >= 161);
    QVERIFY(TimeEdit::fieldWidth(TimeEdit::Small) >= 80);
    QCOMPARE(field->alignment(), Qt::AlignCenter);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // A widget reports keyboard focus only while its window is active, so the focus colours cannot
    // be checked before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QVERIFY(field->hasFocus());
    QVERIFY(field->styleSheet().contains(QLatin1String("color:yellow")));
    small->setFocus();
    QVERIFY(field->styleSheet().contains(QLatin1String("color:cyan")));
    QVERIFY(small->styleSheet().contains(QLatin1String("color:yellow; font:bold 9pt;")));
    // Read-only (the playhead while playing): cyan even with the focus.
    field->setReadOnly(true);
    // The small field has the focus at this point, so this is a real focus change and not a call
    // without effect.
    field->setFocus();
    QVERIFY(field->styleSheet().contains(QLatin1String("color:cyan")));
}

void TestTimeRuler::longestTimeShowsWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::newRow("playhead, hours") << int(TimeEdit::Large) << "23:59:59.99";
    QTest::newRow("playhead, zero") << int(TimeEdit::Large) << "00:00:00.00";
    QTest::newRow("mark, hours") << int(TimeEdit::Small) << "23:59:59.99";
}

void TestTimeRuler::longestTimeShowsWhole()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    // Laid out as the Timelines panel lays it out.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* field = new TimeEdit(&window, TimeEdit::Type(type));
    layout->addWidget(field);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set as the transport sets it, the cursor at the end, and drawn.
    field->setText(text);
    // With the cursor at the end, a field that is too narrow scrolls its text left to keep the
    // cursor in view and hides the first characters. That is the case the two position checks
    // below would catch.
    QCOMPARE(field->cursorPosition(), int(text.size()));
    field->repaint();
    // Room for the whole text and the line edit's margins: nothing scrolled
    // out of sight, the last character as much as the first.
    const QRect inside = field->contentsRect();
    QVERIFY2(QFontMetrics(field->font()).horizontalAdvance(text) + 2 * 2 + 1 < inside.width(),
             qPrintable(QString::number(inside.width())));
    // Position 0 at the left edge means that nothing is scrolled off there; the full length at the
    // right edge means that the last character is visible too.
    QCOMPARE(field->cursorPositionAt(QPoint(inside.left() + 1, inside.center().y())), 0);
    QCOMPARE(field->cursorPositionAt(QPoint(inside.right() - 1, inside.center().y())), int(text.size()));
}

void TestTimeRuler::escapeRestoresTheText()
{
    QWidget window;
    auto* field = new TimeEdit(&window, TimeEdit::Small);
    // Set before the field has the focus, this is the text that Escape has to bring back.
    field->setText(QStringLiteral("0:05"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QSignalSpy finished(field, &QLineEdit::editingFinished);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("1:30"));
    QCOMPARE(field->text(), QStringLiteral("1:30"));
    QTest::keyClick(field, Qt::Key_Escape);
    QCOMPARE(field->text(), QStringLiteral("0:05"));
    QVERIFY(!field->hasFocus());
    // Typing refuses what the validator refuses.
    field->setFocus();
    // Escape gave up the focus, so it had to be set again for the keys to count as typing. The x
    // is refused and the 2 replaces the selected text, which leaves just "2".
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("x2"));
    QCOMPARE(field->text(), QStringLiteral("2"));
}

void TestTimeRuler::timeFieldValidator_data()
{
    QTest::addColumn<QString>("text");
    // Refused means Invalid. Intermediate counts as accepted, because a half-typed entry such as
    // "1h3" must be allowed to stand while the user goes on.
    QTest::addColumn<bool>("refused");
    QTest::newRow("a letter") << "x" << true;
    QTest::newRow("unit words under way") << "1h3" << false;
    QTest::newRow("unit words") << "1h 30m 2s" << false;
    QTest::newRow("days, upper case") << "2 DAYS" << false;
    QTest::newRow("colon form") << "1:30.5" << false;
    QTest::newRow("comma decimals") << "1:30,5" << false;
    QTest::newRow("frames") << "45f" << false;
    QTest::newRow("frames then more") << "45f 2" << true;
    QTest::newRow("minus") << "-5" << true;
}

void TestTimeRuler::timeFieldValidator()
{
    QFETCH(QString, text);
    TimeEdit field(nullptr, TimeEdit::Large);
    const QValidator* validator = field.validator();
    QVERIFY(qobject_cast<const QRegularExpressionValidator*>(validator));
    // validate() takes the cursor position by reference, so it needs a variable.
    int pos = 0;
    QTEST(validator->validate(text, pos) == QValidator::Invalid, "refused");
}

// The Q_OBJECT class is defined in this source file, so the moc output is included after it.
LP_TEST_MAIN(TestTimeRuler)
#include "tst_timeruler.moc"
