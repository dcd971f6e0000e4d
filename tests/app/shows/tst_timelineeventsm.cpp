/*
 * Drives the timeline's input state machine with short scripts and compares the signals it sends,
 * in order, with one expected line of text. script() splits the steps into words, and step() turns
 * each word into an event and hands it to the machine. The machine asks FakeTimeline what lies
 * under the pointer, and MachineLog writes the resulting signals down. The Qt events live on the
 * stack for a single step, and the log's current pointer marks the one being handled. Separate
 * tests cover an effect destroyed under the pointer and the type numbers of the event classes.
 */
#include "support/fakepanandscale.h"
#include "support/testeffect.h"
#include "support/testmain.h"

#include "shows/itimelinewidget.h"
#include "shows/timelineevent.h"
#include "shows/timelineeventsm.h"
#include "shows/timelinepaintactiveeffectevent.h"
#include "shows/timelinescrollevent.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>

namespace {
// A strip of canvas where x is the frame and every event is on row 0:
// effect A covers frames 100-299, effect B 400-599, each with 10-frame
// resize handles at both ends.
class FakeTimeline : public ITimelineWidget
{
public:
    FakeTimeline()
    {
        a = new TestEffect(nullptr, &map);
        b = new TestEffect(nullptr, &map);
    }
    // The effects were given the address of map. The destructor body runs before members are
    // destroyed, so map outlives them.
    ~FakeTimeline() override
    {
        delete a;
        delete b;
    }

    Effect* overEffect(QMouseEvent* event, long long& frame, int& row) override
    {
        frame = qint64(event->position().x());
        row = 0;
        // The end is exclusive: frame 299 is still A, while 300 is empty space.
        if (frame >= 100 && frame < 300)
            return a;
        if (frame >= 400 && frame < 600)
            return b;
        return nullptr;
    }
    Effect* overLeftResize(Effect* effect, long long frame, int) override
    {
        // Covers frames 100-109 for A. A frame left of the effect would pass too, so the effect
        // handed in must be the one overEffect() found at that frame.
        return effect && frame - start(effect) < 10 ? effect : nullptr;
    }
    Effect* overRightResize(Effect* effect, long long frame, int) override
    {
        // Covers the last ten frames: for A, 300 - 290 = 10 still counts and 300 - 289 = 11 does
        // not. As on the left, the effect must be the one under the pointer.
        return effect && start(effect) + 200 - frame <= 10 ? effect : nullptr;
    }
    Effect* overFadeIn(Effect*, long long, int) override
    {
        // Counts how often the machine asks about fades; script() expects that it does not ask at
        // all.
        ++fadeAsks;
        return nullptr;
    }
    Effect* overFadeOut(Effect*, long long, int) override
    {
        ++fadeAsks;
        return nullptr;
    }

    qint64 start(Effect* effect) const { return effect == a ? 100 : 400; }

    FakePanAndScale map;
    TestEffect* a = nullptr;
    TestEffect* b = nullptr;
    int fadeAsks = 0;
};

// Every signal of the machine as one line of text, in order: "e" is the
// event being handed in, "0" none; effects are "A", "B" and "-" for none.
class MachineLog : public QObject
{
public:
    MachineLog(TimelineEventSM& sm, FakeTimeline& timeline) : m_timeline(timeline)
    {
        using SM = TimelineEventSM;
        // These helpers connect one signal of a given signature and log its name with its
        // arguments. The log is the receiver in the same thread, so a line is added while
        // sm.event() is still running and current is still set.
        auto ev = [this](SM& s, void (SM::*signal)(QMouseEvent*), const char* name) {
            connect(&s, signal, this, [this, name](QMouseEvent* e) { add(QStringLiteral("%1(%2)").arg(QLatin1String(name), ev1(e))); });
        };
        auto evEffect = [this](SM& s, void (SM::*signal)(QMouseEvent*, Effect*), const char* name) {
            connect(&s, signal, this, [this, name](QMouseEvent* e, Effect* f) {
                add(QStringLiteral("%1(%2,%3)").arg(QLatin1String(name), ev1(e), effect(f)));
            });
        };
        auto scroll = [this](SM& s, void (SM::*signal)(int, int), const char* name) {
            connect(&s, signal, this, [this, name](int h, int v) { add(QStringLiteral("%1(%2,%3)").arg(QLatin1String(name)).arg(h).arg(v)); });
        };
        auto plain = [this](SM& s, void (SM::*signal)(), const char* name) {
            connect(&s, signal, this, [this, name]() { add(QString::fromLatin1(name)); });
        };
        auto steps = [this](SM& s, void (SM::*signal)(int), const char* name) {
            connect(&s, signal, this, [this, name](int n) { add(QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n)); });
        };
        // A signal that is not connected here leaves no trace in the log, so a new one needs its
        // line here before a script can notice it.
        ev(sm, &SM::mousePressed, "mousePressed");
        evEffect(sm, &SM::rightMousePressed, "rightMousePressed");
        scroll(sm, &SM::dragAndDropAutoScroll, "dragAndDropAutoScroll");
        evEffect(sm, &SM::startDrag, "startDrag");
        ev(sm, &SM::drag, "drag");
        ev(sm, &SM::stopDrag, "stopDrag");
        scroll(sm, &SM::dragAutoScroll, "dragAutoScroll");
        ev(sm, &SM::startMarquee, "startMarquee");
        ev(sm, &SM::marquee, "marquee");
        ev(sm, &SM::stopMarquee, "stopMarquee");
        scroll(sm, &SM::marqueeAutoScroll, "marqueeAutoScroll");
        evEffect(sm, &SM::mayResize, "mayResize");
        evEffect(sm, &SM::mayNotResize, "mayNotResize");
        evEffect(sm, &SM::startLeftResize, "startLeftResize");
        ev(sm, &SM::leftResize, "leftResize");
        ev(sm, &SM::stopLeftResize, "stopLeftResize");
        scroll(sm, &SM::leftResizeAutoScroll, "leftResizeAutoScroll");
        evEffect(sm, &SM::startRightResize, "startRightResize");
        ev(sm, &SM::rightResize, "rightResize");
        ev(sm, &SM::stopRightResize, "stopRightResize");
        scroll(sm, &SM::rightResizeAutoScroll, "rightResizeAutoScroll");
        plain(sm, &SM::deleteSelectedEffects, "deleteSelectedEffects");
        plain(sm, &SM::setNextEffectEditable, "setNextEffectEditable");
        plain(sm, &SM::paintActiveEffect, "paintActiveEffect");
        steps(sm, &SM::stepShowForward, "stepShowForward");
        steps(sm, &SM::stepShowBackward, "stepShowBackward");
    }

    QStringList lines;
    // Set by step() around mouse and plain events and cleared afterwards, because the event it
    // points to is gone once the step ends.
    QEvent* current = nullptr;

private:
    void add(const QString& line) { lines.append(line); }
    // "other" would mean that the machine passed on an event that is not the one it was just
    // given.
    QString ev1(QMouseEvent* e) const { return !e ? QStringLiteral("0") : e == current ? QStringLiteral("e") : QStringLiteral("other"); }
    QString effect(Effect* f) const
    {
        // Only addresses are compared, so the effect itself is not read. "?" stands for a pointer
        // that is neither of the two current effects.
        return !f ? QStringLiteral("-") : f == m_timeline.a ? QStringLiteral("A") : f == m_timeline.b ? QStringLiteral("B") : QStringLiteral("?");
    }
    FakeTimeline& m_timeline;
};
} // namespace

// The timeline's input state machine: what each press, move, release, key
// and custom event means in each state.
class TestTimelineEventSM : public QObject
{
    Q_OBJECT
private slots:
    void script_data();
    void script();
    void forgetsADestroyedEffect();
    void eventTypesAndRtti();

private:
    // Runs one step of a script; see script_data for the words.
    void step(TimelineEventSM& sm, MachineLog& log, const QString& word);
};

void TestTimelineEventSM::step(TimelineEventSM& sm, MachineLog& log, const QString& word)
{
    // Splits at the first colon: "k:S+Right" gives "k" and "S+Right", while "leave" has an empty
    // argument.
    const QString op = word.section(':', 0, 0);
    const QString arg = word.section(':', 1);
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, TimelineInputEventType kind) {
        const QPointF at(arg.toDouble(), 12);
        // A move reports no held button, even in the middle of a drag, so the drag scripts rely on
        // the state the machine remembers. The height of 12 is arbitrary, as the fake timeline
        // puts everything on row 0.
        QMouseEvent e(type, at, at, button, type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
        TimelineEvent te(kind, &e, nullptr);
        log.current = &e;
        sm.event(te);
        log.current = nullptr;
    };
    auto key = [&](QEvent::Type type, TimelineInputEventType kind) {
        // "S+Right" becomes the Right key with Shift held; mid(2) drops the "S+" mark.
        const bool shift = arg.startsWith(QLatin1String("S+"));
        const QString name = shift ? arg.mid(2) : arg;
        const QHash<QString, int> keys{{"Right", Qt::Key_Right}, {"Left", Qt::Key_Left}, {"Tab", Qt::Key_Tab},
                                       {"Backspace", Qt::Key_Backspace}, {"A", Qt::Key_A}};
        // A name missing from this table gives key code 0 without a warning, so a new key word has
        // to be added here first.
        QKeyEvent e(type, keys.value(name), shift ? Qt::ShiftModifier : Qt::NoModifier);
        TimelineEvent te(kind, &e, nullptr);
        sm.event(te);
    };
    auto plain = [&](QEvent::Type type, TimelineInputEventType kind) {
        QEvent e(type);
        TimelineEvent te(kind, &e, nullptr);
        // The log compares this address with mouse events only. On leave the machine has no mouse
        // event to pass on, which is why the log shows "0" there.
        log.current = &e;
        sm.event(te);
        log.current = nullptr;
    };
    // The word r releases the left button even after a right press, as in the script that begins a
    // resize with pR:295.
    if (op == "pL")
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, TimelineMousePress);
    else if (op == "pR")
        mouse(QEvent::MouseButtonPress, Qt::RightButton, TimelineMousePress);
    else if (op == "pM")
        mouse(QEvent::MouseButtonPress, Qt::MiddleButton, TimelineMousePress);
    else if (op == "m")
        mouse(QEvent::MouseMove, Qt::NoButton, TimelineMouseMove);
    else if (op == "r")
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, TimelineMouseRelease);
    else if (op == "k")
        key(QEvent::KeyPress, TimelineKeyPress);
    else if (op == "kr")
        key(QEvent::KeyRelease, TimelineKeyRelease);
    else if (op == "leave")
        plain(QEvent::Leave, TimelineLeave);
    else if (op == "fin")
        plain(QEvent::FocusIn, TimelineFocusIn);
    else if (op == "fout")
        plain(QEvent::FocusOut, TimelineFocusOut);
    else if (op == "tick") {
        // The two deltas differ in size and sign, so swapped arguments would show in the log.
        TimelineScrollEvent tick(2, -3, nullptr);
        sm.event(tick);
    } else if (op == "paint") {
        TimelinePaintActiveEffectEvent paint(nullptr);
        sm.event(paint);
    } else {
        // QFAIL marks the test as failed and returns from step() only; the loop in script() goes
        // on with the next word.
        QFAIL(qPrintable("unknown step " + word));
    }
}

void TestTimelineEventSM::script_data()
{
    // Steps: pL/pR/pM:x press, m:x move, r:x release, k:key and kr:key (S+
    // for Shift), leave, fin, fout, tick (2 right, 3 up), paint.
    QTest::addColumn<QString>("steps");
    // Signals are joined by single blanks, so an entry itself has no blank inside:
    // "startDrag(e,A)".
    QTest::addColumn<QString>("expected");

    QTest::newRow("left press on empty space starts a marquee with that press")
        << "pL:50" << "mousePressed(e) startMarquee(e)";
    // The last move onto A's handle shows that the release brought the machine back to rest, since
    // a running marquee would have answered with marquee(e). Several scripts below end this way.
    QTest::newRow("marquee follows and ends") << "pL:50 m:60 r:60 m:105"
                                              << "mousePressed(e) startMarquee(e) marquee(e) stopMarquee(e) mayResize(e,A)";
    QTest::newRow("left press on an effect drags it")
        << "pL:200 m:210 r:210 m:105" << "mousePressed(e) startDrag(e,A) drag(e) stopDrag(e) mayResize(e,A)";
    // Only the left button starts a drag. The move afterwards is treated as a hover, not as
    // drag(e).
    QTest::newRow("right press on an effect stays idle")
        << "pR:200 m:105" << "mousePressed(e) rightMousePressed(e,A) mayResize(e,A)";
    QTest::newRow("right press on empty space passes none") << "pR:50" << "mousePressed(e) rightMousePressed(e,-)";
    QTest::newRow("middle press only reports the press") << "pM:200 m:105" << "mousePressed(e) mayResize(e,A)";

    // Frames 105, 107 and 109 all lie on A's left handle, so only entering and leaving it are
    // reported.
    QTest::newRow("onto a handle once, along it nothing, off it once")
        << "m:50 m:105 m:107 m:109 m:200" << "mayResize(e,A) mayNotResize(e,A)";
    // The signal names the effect whose handle was left, A, not B, which the pointer has reached.
    QTest::newRow("from a handle onto another effect") << "m:295 m:450" << "mayResize(e,A) mayNotResize(e,A)";
    QTest::newRow("from a handle onto empty space") << "m:405 m:350" << "mayResize(e,B) mayNotResize(e,B)";
    QTest::newRow("leaving over a handle") << "m:105 leave" << "mayResize(e,A) mayNotResize(0,A)";
    QTest::newRow("leaving while idle") << "m:200 leave" << "";

    // After the release the machine waits over the handle again, although frame 120 is beyond it.
    // The next move off the handle therefore sends mayNotResize, and no second mayResize comes
    // before it.
    QTest::newRow("left handle resizes and returns over the handle")
        << "m:105 pL:105 m:120 r:120 m:200"
        << "mayResize(e,A) mousePressed(e) startLeftResize(e,A) leftResize(e) stopLeftResize(e) mayNotResize(e,A)";
    // Over a handle the right button resizes as well, and rightMousePressed is not sent. The move
    // back to 295 is silent because the machine already counts as being over the handle.
    QTest::newRow("right handle resizes with any button")
        << "m:295 pR:295 m:320 r:320 m:295 m:310"
        << "mayResize(e,A) mousePressed(e) startRightResize(e,A) rightResize(e) stopRightResize(e) mayNotResize(e,A)";
    // A press at 200 without a move before it finds the machine still in its handle state, so it
    // reports only the press. Once a move has left the handle, the same press starts a drag.
    QTest::newRow("a press off the handles does nothing until the pointer leaves them")
        << "m:105 pL:200 r:200 m:200 pL:200" << "mayResize(e,A) mousePressed(e) mayNotResize(e,A) mousePressed(e) startDrag(e,A)";

    // Shift raises the step from 1 to 10. The A key and the key releases leave nothing in the log.
    QTest::newRow("keys at rest")
        << "k:Right k:S+Right k:Left k:S+Left k:Tab k:Backspace k:A kr:Right kr:Backspace"
        << "stepShowForward(1) stepShowForward(10) stepShowBackward(1) stepShowBackward(10) setNextEffectEditable "
           "deleteSelectedEffects";
    QTest::newRow("keys over a handle") << "m:105 k:S+Left k:Backspace"
                                        << "mayResize(e,A) stepShowBackward(10) deleteSelectedEffects";
    QTest::newRow("while dragging only Tab acts") << "pL:200 k:Right k:S+Right k:Left k:Backspace k:Tab"
                                                  << "mousePressed(e) startDrag(e,A) setNextEffectEditable";
    QTest::newRow("while marqueeing only Tab acts")
        << "pL:50 k:Left k:Backspace k:Tab" << "mousePressed(e) startMarquee(e) setNextEffectEditable";
    QTest::newRow("while resizing only Tab acts") << "m:295 pL:295 k:Right k:Backspace k:Tab"
                                                  << "mayResize(e,A) mousePressed(e) startRightResize(e,A) setNextEffectEditable";

    // The same tick is answered with a different signal depending on the state, so the receiver
    // knows which action to carry on while the canvas scrolls.
    QTest::newRow("tick at rest") << "tick" << "dragAndDropAutoScroll(2,-3)";
    QTest::newRow("tick over a handle") << "m:105 tick" << "mayResize(e,A) dragAndDropAutoScroll(2,-3)";
    QTest::newRow("tick while dragging") << "pL:200 tick" << "mousePressed(e) startDrag(e,A) dragAutoScroll(2,-3)";
    QTest::newRow("tick while marqueeing") << "pL:50 tick" << "mousePressed(e) startMarquee(e) marqueeAutoScroll(2,-3)";
    QTest::newRow("tick while resizing left")
        << "m:105 pL:105 tick" << "mayResize(e,A) mousePressed(e) startLeftResize(e,A) leftResizeAutoScroll(2,-3)";
    QTest::newRow("tick while resizing right")
        << "m:295 pL:295 tick" << "mayResize(e,A) mousePressed(e) startRightResize(e,A) rightResizeAutoScroll(2,-3)";
    QTest::newRow("paint requests in any state")
        << "paint pL:200 paint r:200 m:105 paint" << "paintActiveEffect mousePressed(e) startDrag(e,A) paintActiveEffect "
                                                     "stopDrag(e) mayResize(e,A) paintActiveEffect";

    // Presses during a drag do not even send mousePressed. The drag goes on until the release.
    QTest::newRow("presses, focus changes and leaving do not end a drag")
        << "pL:200 pL:210 pR:210 fout fin leave m:220 r:220" << "mousePressed(e) startDrag(e,A) drag(e) stopDrag(e)";
    QTest::newRow("leaving does not end a resize")
        << "m:105 pL:105 leave r:105" << "mayResize(e,A) mousePressed(e) startLeftResize(e,A) stopLeftResize(e)";
}

void TestTimelineEventSM::script()
{
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    FakeTimeline timeline;
    // The machine keeps using the timeline and the log is connected to the machine, so they are
    // declared in this order and destroyed in reverse.
    TimelineEventSM sm(nullptr, timeline);
    MachineLog log(sm, timeline);
    for (const QString& word : steps.split(' ', Qt::SkipEmptyParts))
        step(sm, log, word);
    QCOMPARE(log.lines.join(' '), expected);
    QCOMPARE(timeline.fadeAsks, 0); // fades are not dragged on the canvas
}

void TestTimelineEventSM::forgetsADestroyedEffect()
{
    // An undo can destroy the effect whose handle the pointer rests on: the
    // next move gives the cursor back and the machine rests again.
    FakeTimeline timeline;
    TimelineEventSM sm(nullptr, timeline);
    MachineLog log(sm, timeline);
    step(sm, log, "m:105");
    delete timeline.a;
    // A new effect takes over the pointer, so that overEffect() and the destructor of FakeTimeline
    // do not work with a deleted one.
    timeline.a = new TestEffect(nullptr, &timeline.map);
    step(sm, log, "m:50");
    step(sm, log, "pL:50");
    // "-" shows that the machine passes null for the destroyed effect instead of its old address.
    // The marquee that follows proves it is back at rest.
    QCOMPARE(log.lines.join(' '), QString("mayResize(e,A) mayNotResize(e,-) mousePressed(e) startMarquee(e)"));
}

void TestTimelineEventSM::eventTypesAndRtti()
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    TimelineEvent plain(TimelineMousePress, &press, nullptr);
    // The numbers are spelled out so that a changed value is noticed. rtti() differs between the
    // three event classes, while paint and scroll events share event type 7 and can be told apart
    // only by rtti().
    QCOMPARE(plain.rtti(), 1556);
    QCOMPARE(plain.event(), &press);
    plain.setEventType(TimelineLeave);
    QCOMPARE(int(plain.eventType()), 10);
    TimelinePaintActiveEffectEvent paint(nullptr);
    QCOMPARE(paint.rtti(), 1562);
    QCOMPARE(int(paint.eventType()), 7);
    // A paint request is not caused by a Qt event, so code that handles it must expect null here.
    QVERIFY(!paint.event());
    TimelineScrollEvent tick(-4, 7, nullptr);
    QCOMPARE(tick.rtti(), 1563);
    QCOMPARE(int(tick.eventType()), 7);
    QCOMPARE(tick.horizontalDelta(), -4);
    QCOMPARE(tick.verticalDelta(), 7);
}

// The moc include that follows is needed because the Q_OBJECT class is defined in this source file
// and not in a header.
LP_TEST_MAIN(TestTimelineEventSM)
#include "tst_timelineeventsm.moc"
