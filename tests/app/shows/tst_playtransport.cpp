/*
 * Drives the play transport by hand on a fake clock and checks where the playhead lands, then
 * checks how the timeline location turns pixels into frames and scrolls. play sets the playhead
 * and switches playing on; tick advances the clock and calls the transport's handler directly, so
 * no real time passes. A frame lasts 25 ms, which makes 40 frames a second, and the expected
 * frames follow from that. The timeline tests use either a LocationRig, where the canvas width
 * matters, or a bare TimelineLocation at its starting scale.
 */
#include "support/fakeclock.h"
#include "support/showtestbed.h"
#include "support/testmain.h"

#include "shell/preferences.h"
#include "shows/playtransport.h"
#include "shows/timelinelocation.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QWidget>
#include <QSignalSpy>
#include <QTest>

// A timeline location driving its own scroll bars and slider over a canvas
// 1000 pixels wide.
struct LocationRig
{
    LocationRig()
    {
        canvas.resize(1000, 200);
        location.setMainWidget(&canvas);
    }
    // Members are built in this order and destroyed in reverse, so the bars and the slider exist
    // before location receives their addresses and outlive it. Keep location last.
    QScrollBar vertical{Qt::Vertical};
    QScrollBar horizontal{Qt::Horizontal};
    QSlider zoom{Qt::Horizontal};
    QWidget canvas;
    TimelineLocation location{&vertical, &horizontal, &zoom, nullptr, nullptr, nullptr};
};

// The play clock on an injected clock, stepping, marks, and the timeline
// location's conversions and scrolling.
class TestPlayTransport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void playFollowsElapsedTime();
    void pastTheEnd_data();
    void pastTheEnd();
    void startBeforeMarkInJumpsToIt();
    void fastForwardAndReverse();
    void lengthlessShowPlaysNothing();
    void markButtonsClampToTheOtherMark();
    void destroyedShowIsForgotten();
    void pointConversion_data();
    void pointConversion();
    void zoomSpans_data();
    void zoomSpans();
    void keepingFramesInView();
    void markHandleHits_data();
    void markHandleHits();

private:
    void play(qint64 fromFrame)
    {
        m_show->setPlayheadLocation(fromFrame, -1);
        m_transport->handlePlayShowToggled(true);
    }
    // One call may stand for any delay: tick(1000) is a single late call worth 40 frames, not 40
    // calls.
    void tick(qint64 ms)
    {
        m_clock.advance(ms);
        m_transport->handlePlayShow();
    }

    FakeClock m_clock;
    ShowTestBed* m_bed = nullptr;
    Show* m_show = nullptr;
    PlayTransport* m_transport = nullptr;
};

void TestPlayTransport::init()
{
    // The fake clock goes in before the transport exists, so no part of its timing can start on
    // the real clock.
    m_clock.install();
    m_bed = new ShowTestBed;
    m_bed->group("A");
    m_show = m_bed->show();
    ShowTestBed::place(m_show, 0, 0, 500); // on A: length 500
    m_transport = new PlayTransport;
    ShowModel::Instance()->setShowActive(m_show->uid());
    // The preferences are shared by all tests, and pastTheEnd may have left looping on.
    Preferences::Instance()->setLoopWhileSimulating(false);
}

void TestPlayTransport::cleanup()
{
    // The transport goes before the bed, the reverse of the order in which init makes them.
    delete m_transport;
    delete m_bed;
}

void TestPlayTransport::playFollowsElapsedTime()
{
    QCOMPARE(m_transport->show(), m_show);
    play(100);
    QVERIFY(m_transport->playing());
    QCOMPARE(m_transport->playInterval(), 25);
    QVERIFY(m_show->simulating());
    // 1000 ms at 25 ms a frame is 40 frames, so 100 becomes 140.
    tick(1000);
    QCOMPARE(m_show->playheadLocation(), qint64(140));
    // Late ticks skip frames instead of slowing the show.
    tick(260);
    QCOMPARE(m_show->playheadLocation(), qint64(150));
    // Someone else moves the playhead: play goes on from there.
    m_show->setPlayheadLocation(300, -1);
    // 50 ms are two frames, counted from the new place 300 and not from the 150 reached before.
    tick(50);
    QCOMPARE(m_show->playheadLocation(), qint64(302));
    m_transport->handlePlayShowToggled(false);
    QVERIFY(!m_transport->playing());
    QVERIFY(!m_show->simulating());
}

void TestPlayTransport::pastTheEnd_data()
{
    QTest::addColumn<bool>("loop");
    QTest::addColumn<qint64>("markOut");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("loop to 0 after mark-out") << true << qint64(99) << qint64(0);
    QTest::newRow("park at mark-out") << false << qint64(99) << qint64(99);
    // -1 cast to quint64 is the value of a mark that is not set, so only the show's length of 500
    // stops the play here.
    QTest::newRow("park at the length") << false << qint64(-1) << qint64(500);
    QTest::newRow("mark-out beyond the length") << false << qint64(900) << qint64(500);
}

void TestPlayTransport::pastTheEnd()
{
    QFETCH(bool, loop);
    QFETCH(qint64, markOut);
    Preferences::Instance()->setLoopWhileSimulating(loop);
    m_show->setMarkOutFrame(quint64(markOut));
    play(0);
    // 60 ticks of 250 ms are 15000 ms, or 600 frames, which is past the length as well as past a
    // mark-out at 99.
    for (int i = 0; i < 60; ++i)
        tick(250); // ten frames a tick, into frame 600
    if (!loop) {
        QTEST(m_show->playheadLocation(), "expected");
        return;
    }
    // The tick that passes mark-out lands on 0; play goes on from there.
    play(95);
    // 125 ms are five frames: 95 + 5 = 100 is past mark-out at 99, so the playhead returns to 0.
    // The next five frames are counted from there.
    tick(125);
    QCOMPARE(m_show->playheadLocation(), qint64(0));
    tick(125);
    QCOMPARE(m_show->playheadLocation(), qint64(5));
}

void TestPlayTransport::startBeforeMarkInJumpsToIt()
{
    m_show->setMarkInFrame(200);
    play(10);
    tick(25);
    QCOMPARE(m_show->playheadLocation(), qint64(200));
    // Two ticks make 50 ms, or two frames, since play began. The jump to 200 does not restart the
    // count, which would give 201.
    tick(25); // the clock kept running from the first tick
    QCOMPARE(m_show->playheadLocation(), qint64(202));
}

void TestPlayTransport::fastForwardAndReverse()
{
    // Joins on where the effect from init ends, so that the forty steps below have room and do not
    // stop at frame 500.
    ShowTestBed::place(m_show, 0, 500, 1500); // length 2000
    m_transport->handleForwardShowPressed();
    QVERIFY(m_transport->repeating());
    for (int i = 0; i < 40; ++i)
        m_transport->handleForwardShow();
    // Forty steps go far beyond forty frames, so a held button moves much faster than one frame a
    // step.
    QCOMPARE(m_show->playheadLocation(), qint64(765));
    m_transport->handleForwardShowReleased();
    QVERIFY(!m_show->simulating());
    // The playhead never passes the last frame, or frame 0 going back.
    m_show->setPlayheadLocation(1995, -1);
    m_transport->handleForwardShowPressed();
    for (int i = 0; i < 10; ++i)
        m_transport->handleForwardShow();
    QCOMPARE(m_show->playheadLocation(), qint64(1999));
    m_transport->handleForwardShowReleased();
    m_transport->handleReverseShowPressed();
    for (int i = 0; i < 100; ++i)
        m_transport->handleReverseShow();
    QCOMPARE(m_show->playheadLocation(), qint64(0));
    // Play ticks are ignored while a step button is held.
    play(0);
    // 1000 ms would carry the play to frame 40 if the tick were not ignored.
    tick(1000);
    QCOMPARE(m_show->playheadLocation(), qint64(0));
    m_transport->handleReverseShowReleased();
    // Letting go of a step button ends the simulation only when the show is not playing, as the
    // release after fast forward showed above.
    QVERIFY(m_show->simulating()); // still playing
}

void TestPlayTransport::lengthlessShowPlaysNothing()
{
    Show* other = ShowModel::Instance()->createNewShow();
    // An effect on a row without a group adds nothing to the show's length, so the length stays
    // zero although the effect lasts 100 frames.
    ShowTestBed::place(other, 3, 0, 100); // a row without group
    ShowModel::Instance()->setShowActive(other->uid());
    QCOMPARE(m_transport->show(), other);
    other->setPlayheadLocation(7, -1);
    m_transport->handlePlayShowToggled(true);
    // The transport counts as playing, yet the playhead stays at 7 and the show does not simulate.
    QVERIFY(m_transport->playing());
    tick(1000);
    QCOMPARE(other->playheadLocation(), qint64(7));
    QVERIFY(!other->simulating());
}

void TestPlayTransport::markButtonsClampToTheOtherMark()
{
    QSignalSpy markIn(m_transport, &PlayTransport::markInTextChanged);
    m_show->setPlayheadLocation(40, -1);
    m_transport->handleMarkOutButtonPressed();
    m_show->setPlayheadLocation(130, -1);
    m_transport->handleMarkInButtonPressed();
    // Mark-out sits at 40 when mark-in is asked for at 130, so mark-in is held back to 40. At 40
    // frames a second that reads as exactly one second.
    QCOMPARE(m_show->markInFrame(), quint64(40));
    QCOMPARE(markIn.last().first().toString(), QString("00:00:01.00"));
    m_transport->handleMarksCleared();
    QCOMPARE(m_show->markInFrame(), quint64(-1));
    QCOMPARE(m_show->markOutFrame(), quint64(-1));
}

void TestPlayTransport::destroyedShowIsForgotten()
{
    Show* other = ShowModel::Instance()->createNewShow();
    ShowModel::Instance()->setShowActive(other->uid());
    play(0);
    ShowModel::Instance()->setShowDeleted(other->uid(), true);
    ShowModel::Instance()->deleteUnusedShows();
    // From here the transport has no show. The calls below check nothing afterwards: the test
    // passes if each of them copes with that.
    QVERIFY(!m_transport->show());
    tick(100);
    m_transport->handleMarkInButtonPressed();
    m_transport->handleMarksCleared();
    m_transport->handleRestartShow();
    m_transport->handleForwardShowPressed();
    m_transport->handleForwardShow();
    m_transport->handleForwardShowReleased();
}

void TestPlayTransport::pointConversion_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("frame");
    // At 4 pixels a frame, with frame 0 at x = 10, the rows fit (x - 10) / 4 cut toward zero: 6
    // gives -1, 7 gives -0.75 and so 0, 13.9 gives 0.975 and so 0, and 14 gives 1.
    QTest::newRow("6") << 6.0 << qint64(-1);
    QTest::newRow("7") << 7.0 << qint64(0);
    QTest::newRow("13.9") << 13.9 << qint64(0);
    QTest::newRow("14") << 14.0 << qint64(1);
}

void TestPlayTransport::pointConversion()
{
    QFETCH(double, x);
    QScrollBar vertical(Qt::Vertical), horizontal(Qt::Horizontal);
    QSlider zoom(Qt::Horizontal);
    TimelineLocation location(&vertical, &horizontal, &zoom, nullptr, nullptr, nullptr);
    QCOMPARE(location.pixelsPerFrame(), 4.0);
    QTEST(location.convertPointToFrame(x), "frame");
    // Unlike frames, rows are not cut toward zero: half a pixel above the first row is already row
    // -1.
    QCOMPARE(location.convertPointToRow(-0.5), -1);
    QCOMPARE(location.convertPointToRow(24.9), 0);
}

void TestPlayTransport::zoomSpans_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<double>("frames");
    QTest::newRow("in") << 100 << 200.0;
    // The slider's scale is not linear: a straight line from 18000 at 0 to 200 at 100 would give
    // 1980 here.
    QTest::newRow("90") << 90 << 555.26;
    QTest::newRow("out") << 0 << 18000.0;
}

void TestPlayTransport::zoomSpans()
{
    QFETCH(int, value);
    QFETCH(double, frames);
    LocationRig rig;
    TimelineLocation& location = rig.location;
    QSlider& zoom = rig.zoom;
    Show* fresh = ShowModel::Instance()->createNewShow();
    location.setShow(fresh);
    QCOMPARE(zoom.value(), 90); // a short show opens at 90
    // The slider already stands at 90, and QSlider reports no change when set to the value it has.
    // Moving to 50 first makes the next call a real change.
    zoom.setValue(value == 90 ? 50 : value);
    zoom.setValue(value);
    // The canvas is 1000 pixels wide, so dividing by the pixels per frame gives the frames across
    // it. The tolerance covers the rounding of 555.26.
    QVERIFY(qAbs(1000.0 / location.pixelsPerFrame() - frames) < 0.01);
}

void TestPlayTransport::keepingFramesInView()
{
    LocationRig rig;
    TimelineLocation& location = rig.location;
    QSlider& zoom = rig.zoom;
    location.setShow(m_show);
    zoom.setValue(100); // 200 frames across: quarter window 50
    // Without a direction, a frame out of view becomes the left edge itself.
    location.ensureFrameVisible(1000);
    QCOMPARE(location.activeLocation().firstFrame, qint64(1000));
    // The window is 200 frames wide, so a quarter in is 5000 - 50 = 4950, and three quarters in
    // below is 3000 - 150 = 2850.
    location.ensureFrameVisible(5000, true); // outside, forward: a quarter in
    QCOMPARE(location.activeLocation().firstFrame, qint64(4950));
    location.ensureFrameVisible(3000, false); // outside, backward: three quarters in
    QCOMPARE(location.activeLocation().firstFrame, qint64(2850));
    // The window shows about 2850 to 3050, which lies inside the range, so some of it is already
    // in view.
    location.ensureFrameRangeVisible(2000, 9000); // overlaps: no scrolling
    QCOMPARE(location.activeLocation().firstFrame, qint64(2850));
    // Switching shows keeps each show's window.
    Show* other = ShowModel::Instance()->createNewShow();
    location.setShow(other);
    QCOMPARE(location.activeLocation().firstFrame, qint64(0));
    location.setShow(m_show); // its zoom is reset; the left edge stays within a frame
    QVERIFY(qAbs(location.activeLocation().firstFrame - 2850) <= 1);
}

void TestPlayTransport::markHandleHits_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<bool>("markIn");
    QTest::addColumn<bool>("markOut");
    // 4 pixels a frame from frame 0: x = 50 is frame 10, both marks sit there.
    QTest::newRow("on the marks") << 50.0 << true << true;
    // The mark-in handle reaches one frame to the left of its mark and the mark-out handle one to
    // the right, so two marks on the same frame can still be grabbed apart.
    QTest::newRow("a frame before") << 46.0 << true << false;
    QTest::newRow("two frames before") << 42.0 << false << false;
    QTest::newRow("a frame after") << 54.0 << false << true;
    QTest::newRow("two frames after") << 58.0 << false << false;
}

void TestPlayTransport::markHandleHits()
{
    QFETCH(double, x);
    QScrollBar vertical(Qt::Vertical), horizontal(Qt::Horizontal);
    QSlider zoom(Qt::Horizontal);
    TimelineLocation location(&vertical, &horizontal, &zoom, nullptr, nullptr, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 5), QPointF(x, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // An unset mark must not be hit, wherever the press falls.
    QVERIFY(!m_show->intersectsMarkIn(&press, &location)); // unset
    m_show->setMarkInFrame(10);
    m_show->setMarkOutFrame(10);
    QTEST(m_show->intersectsMarkIn(&press, &location), "markIn");
    QTEST(m_show->intersectsMarkOut(&press, &location), "markOut");
}

LP_TEST_MAIN(TestPlayTransport)
#include "tst_playtransport.moc"
