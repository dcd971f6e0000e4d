/*
 * Plays whole timeline gestures against an EffectSelection without a mouse, and checks what the
 * effects show while the gesture runs as well as what reaches the undo stack. A gesture is a fixed
 * order of calls: switch its mode on, feed it deltas counted from where the gesture began, switch
 * the mode off, then commit with the matching setLastValid or register call. Deltas change the
 * effects at once, while the commit turns the last valid state into an undo step, or into nothing
 * if nothing changed. The last two tests skip the gestures and set start, duration and end as
 * typed values, through commands and through the selection's table model.
 */
#include "support/scriptedprompts.h"
#include "support/showtestbed.h"
#include "support/testmain.h"
#include "support/undotext.h"

#include "selection/effectselection.h"
#include "shows/activelocation.h"
#include "undo/command.h"
#include "undo/undomanager.h"

#include <QTest>

namespace {
// 40 frames per second at 80 pixels per second: 2 pixels per frame.
const double kPps = 80.0;
} // namespace

// Moving, resizing, growing and fading selected effects on the timeline:
// the snapping and pushing each effect does live, and the one undo step each
// gesture commits.
class TestEffectTimelineEditing : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds these slots by name: init and cleanup run around every test function and every
    // data row, and a slot ending in _data fills the table for the slot it is named after.
    void init();
    void cleanup();

    void dragSnapsToTheLeftNeighbour_data();
    void dragSnapsToTheLeftNeighbour();
    void gridSteps_data();
    void gridSteps();
    void othersFollowTheEditableSnap();
    void handleHits_data();
    void handleHits();

    void invalidOrMissingDragCommitsNothing();
    void gestureWithoutDeltaChangesNothing_data();
    void gestureWithoutDeltaChangesNothing();
    void rightResizeKeepsAFrame();
    void pushingLinesUpLaterEffects();
    void leftResizeOfOne();
    void growing();
    void fadesStayWithinTheDuration_data();
    void fadesStayWithinTheDuration();
    void typedStartPushesOnYes();
    void typedEndForSeveral();

private:
    // An effect covers start to start + duration - 1, so add(0, 0, 100) fills frames 0 to 99 and
    // the next effect on that row may start at 100 without overlapping.
    Effect* add(int row, qint64 start, qint64 duration)
    {
        return m_show->addEffect(0, start, duration, row, false, false);
    }
    UndoManager* um() { return UndoManager::Instance(); }

    ShowTestBed* m_bed = nullptr;
    // Answers the questions the application asks: a test queues an answer before the call that
    // will ask, and can count the questions in calls afterwards.
    ScriptedPrompts* m_prompts = nullptr;
    EffectSelection* m_sel = nullptr;
    // Borrowed from m_bed, so cleanup does not delete it.
    Show* m_show = nullptr;
};

void TestEffectTimelineEditing::init()
{
    m_bed = new ShowTestBed;
    m_prompts = new ScriptedPrompts;
    m_show = m_bed->show();
    // All frame numbers in the tests rest on this rate; at another one the pixel distances, and
    // with them the snapping, would differ.
    QCOMPARE(m_show->frameRate(), 40.0);
    ShowModel::Instance()->setShowActive(m_show->uid());
    m_sel = new EffectSelection(nullptr);
    m_sel->setShow(m_show);
    // Cleared last, so that nothing done while setting up counts as a step.
    um()->clear();
}

void TestEffectTimelineEditing::cleanup()
{
    // The selection was given a pointer to the show, so it goes before the test bed the show came
    // from.
    delete m_sel;
    m_sel = nullptr;
    delete m_prompts;
    delete m_bed;
}

// Each delta is added to start 200. With -97 the effect would start at 103, leaving frames 100 to
// 102 free: 3 frames are 6 pixels, which is within reach, so it closes up to 100. With -96 the gap
// is 4 frames or 8 pixels and the effect stays at 104.
void TestEffectTimelineEditing::dragSnapsToTheLeftNeighbour_data()
{
    QTest::addColumn<bool>("withNeighbour");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<bool>("noSnap");
    QTest::addColumn<qint64>("start");
    // The neighbour ends at frame 99; the dragged effect is 90 frames long and
    // starts at 200, away from the one-second grid lines.
    QTest::newRow("3 free frames close") << true << qint64(-97) << false << qint64(100);
    QTest::newRow("4 free frames stay") << true << qint64(-96) << false << qint64(104);
    QTest::newRow("Alt keeps 3 free frames") << true << qint64(-97) << true << qint64(103);
    // 200 - 102 = 98 overlaps the neighbour's last two frames; with snapping on, that is corrected
    // to 100 instead of being refused.
    QTest::newRow("overlap pushed out") << true << qint64(-102) << false << qint64(100);
    QTest::newRow("3 frames from frame 0") << false << qint64(-197) << false << qint64(0);
    QTest::newRow("4 frames from frame 0") << false << qint64(-196) << false << qint64(4);
}

void TestEffectTimelineEditing::dragSnapsToTheLeftNeighbour()
{
    QFETCH(bool, withNeighbour);
    QFETCH(qint64, delta);
    QFETCH(bool, noSnap);
    QFETCH(qint64, start);
    if (withNeighbour)
        add(0, 0, 100);
    // 90 frames keep the dragged end clear of grid lines too: from 103 it ends before 193, 14
    // pixels short of the line at 200.
    Effect* e = add(0, 200, 90);
    QVERIFY(m_sel->addEffect(e, "Select Effect"));
    m_sel->setDragging(true);
    // The arguments are the frame delta, the row delta, the no-snap flag, a flag these tests leave
    // true, and the zoom that turns a distance in frames into pixels.
    QVERIFY(m_sel->setDraggingDelta(delta, 0, noSnap, true, kPps));
    QCOMPARE(e->startFrame(), start);
    m_sel->setDragging(false);
    // The commit must keep the start already shown, snap included, and not work it out again from
    // the raw delta; hence the same comparison before and after it.
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(e->startFrame(), start);
    QCOMPARE(lastUndoText(), QString("Move Selected Effect"));
    um()->undo();
    QCOMPARE(e->startFrame(), qint64(200));
}

// The step grows until a line spacing is at least 75 pixels. At 80 px/s one second is already
// enough; at 10 px/s 75 pixels are 7.5 seconds, and the next step is 15.
void TestEffectTimelineEditing::gridSteps_data()
{
    QTest::addColumn<double>("pps");
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::newRow("80 px/s: 1 s") << 80.0 << 2.5 << 2.0 << 3.0;
    QTest::newRow("10 px/s: 15 s") << 10.0 << 20.0 << 15.0 << 30.0;
    // A time exactly on a line counts as the line before it, so the line after is a full step on:
    // 30 gives 30 and 45.
    QTest::newRow("on a line") << 10.0 << 30.0 << 30.0 << 45.0;
}

void TestEffectTimelineEditing::gridSteps()
{
    QFETCH(double, pps);
    QFETCH(double, t);
    QFETCH(double, before);
    QFETCH(double, after);
    double b = -1;
    double a = -1;
    // Fills the nearest grid times at or before t and after t, and returns whether there is a grid
    // at this zoom.
    QVERIFY(Effect::findInterestingTimes(b, a, t, pps));
    QCOMPARE(b, before);
    QCOMPARE(a, after);
    // 75 pixels spanning more than 1000 days: no grid, outputs untouched.
    b = a = -1;
    // 75 pixels at 1e-7 px/s are 7.5e8 seconds, about 8680 days. Both outputs were set back to -1
    // first, so a value written in spite of the false result would show.
    QVERIFY(!Effect::findInterestingTimes(b, a, t, 1e-7));
    QCOMPARE(b, -1.0);

    // A lone effect dragged to 6 pixels either side of a grid line lands on it.
    if (pps == 80.0) {
        Effect* e = add(0, 400, 30);
        QVERIFY(m_sel->addEffect(e, "Select Effect"));
        m_sel->setDragging(true);
        QVERIFY(m_sel->setDraggingDelta(3, 0, false, true, pps)); // start 403 = 10.075 s
        QCOMPARE(e->startFrame(), qint64(400));
        QVERIFY(m_sel->setDraggingDelta(-3, 0, false, true, pps)); // start 397: 6 px before 10 s
        QCOMPARE(e->startFrame(), qint64(400));
        m_sel->setDragging(false);
    }
}

// In a group just one effect, the editable one, looks for a place to snap to. The shift it ends up
// with is then applied to the others unchanged, which keeps the distances within the group.
void TestEffectTimelineEditing::othersFollowTheEditableSnap()
{
    add(0, 0, 100);
    Effect* lead = add(0, 200, 90);
    Effect* other = add(1, 505, 50);
    QVERIFY(m_sel->removeAllAndAddEffects({lead, other}, "Select Effects"));
    QCOMPARE(m_sel->editableEffect(), lead);
    m_sel->setDragging(true);
    // The raw delta puts the lead at 103, and the snap to 100 makes the shift -100. The other
    // effect therefore goes from 505 to 405; the raw delta would have left it at 408.
    QVERIFY(m_sel->setDraggingDelta(-97, 0, false, true, kPps));
    QCOMPARE(lead->startFrame(), qint64(100));
    // The lead's snapped -100, not a snap of its own (405 is 6 pixels from 10 s).
    QCOMPARE(other->startFrame(), qint64(405));
    m_sel->setDragging(false);
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(lastUndoText(), QString("Move Selected Effects"));
    QCOMPARE(other->startFrame(), qint64(405));
    um()->undo();
    QCOMPARE(other->startFrame(), qint64(505));
    QCOMPARE(lead->startFrame(), qint64(200));

    // Across rows the effects land on the rows below.
    m_sel->setDragging(true);
    // The undo above kept both effects selected, so a second gesture can start at once. With a
    // frame delta of 0 and no snapping, only the rows change: 0 to 1 and 1 to 2.
    QVERIFY(m_sel->setDraggingDelta(0, 1, true, true, kPps));
    m_sel->setDragging(false);
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(lead->row(), 1);
    QCOMPARE(other->row(), 2);
}

// With 100 frames the effect covers 100 to 199, the fade-in ends at 120 and the fade-out starts at
// 180. The fade handles lie inside those points, so 125 hits the first and 170 the second, while
// the resize handles take 10 frames at either edge.
void TestEffectTimelineEditing::handleHits_data()
{
    QTest::addColumn<qint64>("duration");
    QTest::addColumn<qint64>("frame");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("hits"); // L, R, I (fade in end), O (fade out start)
    // 1 pixel per frame: handles are 10 frames wide. Effect from 100, fades 20.
    QTest::newRow("15 frames: none") << qint64(15) << qint64(100) << 0 << "";
    QTest::newRow("15 frames, end: none") << qint64(15) << qint64(114) << 0 << "";
    QTest::newRow("left edge") << qint64(100) << qint64(100) << 0 << "L";
    QTest::newRow("left handle end") << qint64(100) << qint64(110) << 0 << "L";
    QTest::newRow("fade-in handle") << qint64(100) << qint64(125) << 0 << "I";
    QTest::newRow("fade-out handle") << qint64(100) << qint64(170) << 0 << "O";
    QTest::newRow("right handle") << qint64(100) << qint64(190) << 0 << "R";
    // The right handle takes in one frame beyond the last one, 199; at 201 the effect is missed.
    QTest::newRow("past the end") << qint64(100) << qint64(200) << 0 << "R";
    QTest::newRow("beyond") << qint64(100) << qint64(201) << 0 << "";
    QTest::newRow("other row") << qint64(100) << qint64(100) << 1 << "";
    // Barely wider than two handles: each resize zone reaches a third in (8
    // frames), and the middle is the effect's own. Without fades the fade
    // handles lie on the edges.
    QTest::newRow("narrow, left third") << qint64(25) << qint64(108) << 0 << "LI";
    QTest::newRow("narrow, middle") << qint64(25) << qint64(112) << 0 << "";
    QTest::newRow("narrow, right third") << qint64(25) << qint64(116) << 0 << "RO";
}

void TestEffectTimelineEditing::handleHits()
{
    QFETCH(qint64, duration);
    QFETCH(qint64, frame);
    QFETCH(int, row);
    QFETCH(QString, hits);
    Effect* e = add(0, 100, duration);
    // Two fades of 20 frames need 40; the shorter effects are tested without fades.
    if (duration > 40) {
        e->setFadeIn(20);
        e->setFadeOut(20);
    }
    ActiveLocation location;
    location.pixelsPerFrame = 1.0;
    // The letters are appended in the order L, R, I, O, so a row expecting two hits must list them
    // in that order, as "LI" and "RO" do.
    QString found;
    if (e->intersectsLeftResizeHandle(frame, row, location))
        found += "L";
    if (e->intersectsRightResizeHandle(frame, row, location))
        found += "R";
    if (e->intersectsFadeIn(frame, row, location))
        found += "I";
    if (e->intersectsFadeOut(frame, row, location))
        found += "O";
    QCOMPARE(found, hits);
}

void TestEffectTimelineEditing::invalidOrMissingDragCommitsNothing()
{
    Effect* a = add(0, 0, 100);
    Effect* b = add(0, 300, 100);
    QVERIFY(m_sel->addEffect(b, "Select Effect"));
    // Taken after selecting, so that a step made by the selection itself is not counted against
    // the gestures.
    const int steps = um()->undoCount();
    // No delta yet: nothing to commit.
    m_sel->setDragging(true);
    m_sel->setDragging(false);
    // True means that the selection is in order afterwards, not that something was committed.
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(um()->undoCount(), steps);

    // Ending on top of another effect snaps back.
    m_sel->setDragging(true);
    // 300 - 250 = 50 lies inside the first effect's 0 to 99. With snapping off nothing moves the
    // effect out again, so the location is invalid and the call returns false.
    QVERIFY(!m_sel->setDraggingDelta(-250, 0, true, true, kPps));
    QVERIFY(!b->validDragLocation());
    QVERIFY(!m_sel->lastDragLocationValid());
    m_sel->setDragging(false);
    // The commit falls back to the last valid location. This gesture had none but its starting
    // point, so the effect returns to 300 and there is no step to undo.
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(b->startFrame(), qint64(300));
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(um()->undoCount(), steps);

    // So does a resize that overlaps.
    m_sel->setLeftResizing(true, kPps);
    // The left edge would go to 50 and cover the end of the first effect. The fallback has to
    // restore start and duration together, because a left resize changes both.
    QVERIFY(!m_sel->setLeftResizingDelta(-250, true, kPps));
    m_sel->setLeftResizing(false, kPps);
    QVERIFY(m_sel->setLastValidLeftResizingLocation(kPps));
    QCOMPARE(b->startFrame(), qint64(300));
    QCOMPARE(b->duration(), qint64(100));
    QCOMPARE(um()->undoCount(), steps);
}

void TestEffectTimelineEditing::gestureWithoutDeltaChangesNothing_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::newRow("move") << "move";
    QTest::newRow("left edge") << "left";
    QTest::newRow("right edge") << "right";
}

// A click switches a gesture on and off without moving. Neither the delta left over from an
// earlier gesture nor a snap that happens to be in reach may then change the effect.
void TestEffectTimelineEditing::gestureWithoutDeltaChangesNothing()
{
    QFETCH(QString, gesture);
    // Its start 3 frames (6 pixels) after 0:00, within snapping reach.
    Effect* e = add(0, 3, 100);
    Effect* other = add(1, 200, 50);
    // An earlier drag that moved something.
    QVERIFY(m_sel->addEffect(other, "Select Effect"));
    m_sel->setDragging(true);
    // Leaves a delta of 40 behind in the selection. Were it still in force below, the effect at 3
    // would jump to 43.
    QVERIFY(m_sel->setDraggingDelta(40, 0, true, true, kPps));
    m_sel->setDragging(false);
    QVERIFY(m_sel->setLastValidDragLocation());
    QCOMPARE(other->startFrame(), qint64(240));
    QVERIFY(m_sel->removeAllAndAddEffect(e, "Select Effect"));
    const int steps = um()->undoCount();

    // Started and ended with no delta between, as a click does.
    if (gesture == "move") {
        m_sel->setDragging(true);
        m_sel->setDragging(false);
        QVERIFY(m_sel->setLastValidDragLocation());
    } else if (gesture == "left") {
        m_sel->setLeftResizing(true, kPps);
        // Switching the mode on does not snap by itself, although frame 0 is only 6 pixels away.
        QCOMPARE(e->startFrame(), qint64(3));
        m_sel->setLeftResizing(false, kPps);
        QVERIFY(m_sel->setLastValidLeftResizingLocation(kPps));
    } else {
        m_sel->setRightResizing(true, kPps);
        m_sel->setRightResizing(false, kPps);
        QVERIFY(m_sel->setLastValidRightResizingLocation(kPps));
    }
    QCOMPARE(e->startFrame(), qint64(3));
    QCOMPARE(e->duration(), qint64(100));
    QCOMPARE(um()->undoCount(), steps);

    // The first delta snaps, and the resize is then one step.
    if (gesture == "left") {
        m_sel->setLeftResizing(true, kPps);
        // A delta of 0 is still a delta, and it snaps the edge from 3 to 0. The last frame, 102,
        // stays where it is, so the duration grows from 100 to 103.
        QVERIFY(m_sel->setLeftResizingDelta(0, false, kPps));
        QCOMPARE(e->startFrame(), qint64(0));
        m_sel->setLeftResizing(false, kPps);
        QVERIFY(m_sel->setLastValidLeftResizingLocation(kPps));
        QCOMPARE(e->startFrame(), qint64(0));
        QCOMPARE(e->duration(), qint64(103));
        QCOMPARE(lastUndoText(), QString("Resize Selected Effect"));
    }
}

void TestEffectTimelineEditing::rightResizeKeepsAFrame()
{
    Effect* e = add(0, 100, 50);
    QVERIFY(m_sel->addEffect(e, "Select Effect"));
    // -50 would leave a duration of 0 and -80 one of -30. Both stop at 1 frame and count as valid,
    // so the gesture commits a normal step.
    for (qint64 delta : {qint64(-50), qint64(-80)}) {
        m_sel->setRightResizing(true, kPps);
        QVERIFY(m_sel->setRightResizingDelta(delta, true, kPps, false));
        QCOMPARE(e->duration(), qint64(1));
        m_sel->setRightResizing(false, kPps);
        QVERIFY(m_sel->setLastValidRightResizingLocation(kPps));
        QCOMPARE(e->duration(), qint64(1));
        QCOMPARE(lastUndoText(), QString("Resize Selected Effect"));
        um()->undo();
        QCOMPARE(e->duration(), qint64(50));
    }
    // The left edge alike keeps the last frame.
    m_sel->setLeftResizing(true, kPps);
    // 100 + 70 lies past the last frame, 149, so the start stops there and one frame is left.
    QVERIFY(m_sel->setLeftResizingDelta(70, true, kPps));
    m_sel->setLeftResizing(false, kPps);
    QVERIFY(m_sel->setLastValidLeftResizingLocation(kPps));
    QCOMPARE(e->startFrame(), qint64(149));
    QCOMPARE(e->duration(), qint64(1));
}

void TestEffectTimelineEditing::pushingLinesUpLaterEffects()
{
    Effect* a = add(0, 0, 100);
    Effect* b = add(0, 100, 50);
    Effect* c = add(0, 160, 40);
    Effect* d = add(0, 300, 50);
    QVERIFY(m_sel->addEffect(a, "Select Effect"));
    m_sel->setRightResizing(true, kPps);
    // The last argument is push. The first effect now ends at 119, so the second moves from 100 to
    // 120 and ends at 169. That covers the third's start at 160, which moves only 10 frames, to
    // 170: gaps are used up before an effect is pushed. The third then ends at 209, well before
    // 300.
    QVERIFY(m_sel->setRightResizingDelta(20, false, kPps, true));
    // b follows a's end, c follows b's; d was clear and stays.
    QCOMPARE(b->startFrame(), qint64(120));
    QCOMPARE(c->startFrame(), qint64(170));
    QCOMPARE(d->startFrame(), qint64(300));
    // Releasing push takes the pushes back live, and nothing is committed for them.
    QVERIFY(!m_sel->setRightResizingDelta(20, true, kPps, false));
    QCOMPARE(b->startFrame(), qint64(100));
    QVERIFY(m_sel->setRightResizingDelta(20, true, kPps, true));
    QCOMPARE(c->startFrame(), qint64(170));
    // Counted from the start of the gesture and not from the last call: 100 - 20 gives 80,
    // whatever the deltas before it did.
    QVERIFY(m_sel->setRightResizingDelta(-20, true, kPps, false));
    m_sel->setRightResizing(false, kPps);
    QVERIFY(m_sel->setLastValidRightResizingLocation(kPps));
    QCOMPARE(a->duration(), qint64(80));
    QCOMPARE(b->startFrame(), qint64(100));
    QCOMPARE(c->startFrame(), qint64(160));
    // Restores the duration of 100 that the second gesture starts from.
    um()->undo();

    // Pushing to the end: one step even for one resized effect.
    m_sel->setRightResizing(true, kPps);
    QVERIFY(m_sel->setRightResizingDelta(20, false, kPps, true));
    m_sel->setRightResizing(false, kPps);
    QVERIFY(m_sel->setLastValidRightResizingLocation(kPps));
    // The plural counts the changed effects, not the selected ones: one was resized and two were
    // pushed, all in a single step that one undo takes back.
    QCOMPARE(lastUndoText(), QString("Resize Selected Effects"));
    QCOMPARE(a->duration(), qint64(120));
    QCOMPARE(b->startFrame(), qint64(120));
    QCOMPARE(c->startFrame(), qint64(170));
    QCOMPARE(d->startFrame(), qint64(300));
    QVERIFY(m_show->effectsInValidLocations());
    um()->undo();
    QCOMPARE(a->duration(), qint64(100));
    QCOMPARE(b->startFrame(), qint64(100));
    QCOMPARE(c->startFrame(), qint64(160));
}

void TestEffectTimelineEditing::leftResizeOfOne()
{
    add(0, 0, 100);
    Effect* e = add(0, 200, 100);
    QVERIFY(m_sel->addEffect(e, "Select Effect"));
    m_sel->setLeftResizing(true, kPps);
    // 200 - 97 = 103, which snaps to 100. The end stays at 299, so the duration becomes 200.
    QVERIFY(m_sel->setLeftResizingDelta(-97, false, kPps)); // 3 frames from the neighbour: closes
    QCOMPARE(e->startFrame(), qint64(100));
    QCOMPARE(e->duration(), qint64(200));
    m_sel->setLeftResizing(false, kPps);
    QVERIFY(m_sel->setLastValidLeftResizingLocation(kPps));
    QCOMPARE(e->startFrame(), qint64(100));
    QCOMPARE(e->duration(), qint64(200));
    QCOMPARE(e->endFrame(), qint64(299));
    QCOMPARE(lastUndoText(), QString("Resize Selected Effect"));
}

// Growing stretches the selected effects over the free frames beside them, up to the next effect
// on the row or, on the left, to frame 0.
void TestEffectTimelineEditing::growing()
{
    Effect* lone = add(0, 100, 50);
    QVERIFY(m_sel->addEffect(lone, "Select Effect"));
    const int steps = um()->undoCount();
    // Nothing follows on this row, so there is no edge to grow to; the effect keeps its length and
    // no step is made.
    m_sel->growSelectionToRight();
    QCOMPARE(lone->duration(), qint64(50));
    QCOMPARE(um()->undoCount(), steps);
    m_sel->growSelectionToLeft();
    QCOMPARE(lone->startFrame(), qint64(0));
    QCOMPARE(lone->endFrame(), qint64(149));
    QCOMPARE(lastUndoText(), QString("Expand Selected Effect"));

    // Two selected neighbours grown both ways meet without overlapping.
    Effect* a = add(1, 10, 40);
    Effect* b = add(1, 70, 30);
    Effect* wall = add(1, 130, 20);
    // Selected in reverse order on purpose: the result must follow the places on the row and not
    // the order of selection.
    QVERIFY(m_sel->removeAllAndAddEffects({b, a}, "Select Effects"));
    m_sel->growSelection(kPps);
    QCOMPARE(a->startFrame(), qint64(0));
    // Where the two meet between 49 and 70 is left open; what counts is that neither a gap nor an
    // overlap remains.
    QCOMPARE(b->startFrame(), a->endFrame() + 1);
    QCOMPARE(b->endFrame(), wall->startFrame() - 1);
    QVERIFY(m_show->effectsInValidLocations());
    // Growing uses the resize modes internally, and they must be off again afterwards, or the next
    // delta would act on these effects.
    QVERIFY(!a->leftResizing() && !b->rightResizing());
    QCOMPARE(lastUndoText(), QString("Expand Selected Effects"));
    um()->undo();
    QCOMPARE(a->startFrame(), qint64(10));
    QCOMPARE(b->duration(), qint64(30));

    // Growing right reaches the neighbour exactly.
    m_sel->growSelectionToRight();
    QCOMPARE(b->endFrame(), qint64(129));
    QCOMPARE(a->endFrame(), qint64(69));
}

// A fade may not go below 0 nor take frames from the other one. Fade-in is capped at 100 - 30 = 70
// and fade-out at 100 - 10 = 90. Dragging left lengthens the fade-out, so a delta of -20 turns 30
// into 50.
void TestEffectTimelineEditing::fadesStayWithinTheDuration_data()
{
    QTest::addColumn<bool>("fadeIn");
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<qint64>("in");
    QTest::addColumn<qint64>("out");
    // 100 frames, fade in 10, fade out 30.
    QTest::newRow("in grows") << true << qint64(20) << qint64(30) << qint64(30);
    QTest::newRow("in past the fade-out") << true << qint64(80) << qint64(70) << qint64(30);
    QTest::newRow("in below zero") << true << qint64(-50) << qint64(0) << qint64(30);
    QTest::newRow("out moved left") << false << qint64(-20) << qint64(10) << qint64(50);
    QTest::newRow("out past the fade-in") << false << qint64(-200) << qint64(10) << qint64(90);
    QTest::newRow("out below zero") << false << qint64(40) << qint64(10) << qint64(0);
}

void TestEffectTimelineEditing::fadesStayWithinTheDuration()
{
    QFETCH(bool, fadeIn);
    QFETCH(qint64, delta);
    QFETCH(qint64, in);
    QFETCH(qint64, out);
    Effect* e = add(0, 0, 100);
    Effect* f = add(1, 0, 100);
    for (Effect* x : {e, f}) {
        x->setFadeIn(10);
        x->setFadeOut(30);
    }
    QVERIFY(m_sel->removeAllAndAddEffects({e, f}, "Select Effects"));
    if (fadeIn) {
        m_sel->setChangingFadeIn(true);
        QVERIFY(m_sel->setFadeInDelta(delta));
        m_sel->setChangingFadeIn(false);
        // The deltas have already changed the fades; registering makes a single undo step of the
        // change for both effects.
        QVERIFY(m_sel->registerFadeInChange());
        QCOMPARE(lastUndoText(), QString("Change Effects' Fade In"));
    } else {
        m_sel->setChangingFadeOut(true);
        QVERIFY(m_sel->setFadeOutDelta(delta));
        m_sel->setChangingFadeOut(false);
        QVERIFY(m_sel->registerFadeOutChange());
        QCOMPARE(lastUndoText(), QString("Change Effects' Fade Out"));
    }
    for (Effect* x : {e, f}) {
        QCOMPARE(x->fadeIn(), in);
        QCOMPARE(x->fadeOut(), out);
    }
    um()->undo();
    QCOMPARE(e->fadeIn(), qint64(10));
    QCOMPARE(e->fadeOut(), qint64(30));
    // A new gesture starts from no delta.
    m_sel->setChangingFadeIn(true);
    QCOMPARE(e->fadeIn(), qint64(10));
    m_sel->setChangingFadeIn(false);
}

void TestEffectTimelineEditing::typedStartPushesOnYes()
{
    Effect* a = add(0, 0, 100);
    Effect* b = add(0, 150, 50);
    Effect* c = add(0, 200, 50);
    Effect* far = add(0, 1000, 50);
    const int steps = um()->undoCount();
    // Queued first, because the question is asked while the command is being made, not when it
    // runs.
    m_prompts->answerButton(QMessageBox::Yes);
    // Start 80 would make the effect end at 179, over the one at 150, so the question comes up. On
    // yes, each later effect on the row moves by the same 80 frames, even the one at 1000 that was
    // not in the way. The timeline's push differs: it moves only what it touches.
    Command* command = a->createSetEffectStartFrameWithPushingCommand(nullptr, 80);
    QVERIFY(command);
    QCOMPARE(a->startFrame(), qint64(0)); // the try left nothing behind
    QVERIFY(command->execute());
    QCOMPARE(um()->undoCount(), steps + 1);
    QCOMPARE(lastUndoText(), QString("Set Effect Start"));
    QCOMPARE(a->startFrame(), qint64(80));
    QCOMPARE(b->startFrame(), qint64(230));
    QCOMPARE(c->startFrame(), qint64(280));
    QCOMPARE(far->startFrame(), qint64(1080));
    um()->undo();
    QCOMPARE(a->startFrame(), qint64(0));
    QCOMPARE(b->startFrame(), qint64(150));
    QCOMPARE(c->startFrame(), qint64(200));
    QCOMPARE(far->startFrame(), qint64(1000));

    // A value that fits asks nothing and makes the plain command.
    const int asked = m_prompts->calls.size();
    command = a->createSetEffectDurationWithPushingCommand(nullptr, 120);
    QCOMPARE(m_prompts->calls.size(), asked);
    QVERIFY(command->execute());
    QCOMPARE(a->duration(), qint64(120));
    QCOMPARE(lastUndoText(), QString("Set Effect Duration"));

    // The duration form pushes by the change of duration.
    m_prompts->answerButton(QMessageBox::Yes);
    // The duration goes from 120 to 180, a change of 60, so the effect at 150 moves to 210.
    command = a->createSetEffectDurationEndWithPushingCommand(nullptr, 180);
    QVERIFY(command->execute());
    QCOMPARE(a->duration(), qint64(180));
    QCOMPARE(b->startFrame(), qint64(210));
    QVERIFY(m_show->effectsInValidLocations());
}

void TestEffectTimelineEditing::typedEndForSeveral()
{
    Effect* a = add(0, 40, 10);
    Effect* b = add(1, 40, 30);
    QVERIFY(m_sel->removeAllAndAddEffects({a, b}, "Select Effects"));
    // The row is looked up by its name, because its position depends on which rows the model
    // shows.
    int endRow = -1;
    for (int r = 0; r < m_sel->rowCount(); ++r) {
        if (m_sel->index(r, 0).data().toString() == "End")
            endRow = r;
    }
    // The typed end is the frame after the last one: both effects start at 40, so 100 gives each a
    // duration of 60. The starts stay, and as nothing is in the way no question is asked.
    QVERIFY(m_sel->setData(m_sel->index(endRow, 1), qint64(100), Qt::EditRole));
    QCOMPARE(a->duration(), qint64(60));
    QCOMPARE(b->duration(), qint64(60));
    QCOMPARE(m_prompts->calls.size(), 0);
}

// The moc file has to be included below, because the Q_OBJECT class is declared in this source
// file and not in a header.
LP_TEST_MAIN(TestEffectTimelineEditing)
#include "tst_effecttimelineediting.moc"
