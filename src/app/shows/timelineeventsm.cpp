/*
 * Turns the canvas's input into gesture signals through a state machine whose current state is a
 * pointer to a member function. event() calls that function, which may ask the widget what is
 * under the pointer, emit signals and call transition(). Idle leads to a drag, a marquee or the
 * hover state over a resize handle, and hovering leads to a left or right resize. The four
 * gestures share gestureState() and differ in the signals and the next state they pass to it. No
 * event is kept after the call that delivers it.
 */
#include "shows/timelineeventsm.h"

#include "effects/effect.h"
#include "shows/itimelinewidget.h"
#include "shows/timelineevent.h"
#include "shows/timelinescrollevent.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

struct TimelineEventSM::Impl
{
    explicit Impl(ITimelineWidget& widget) : widget(widget) {}

    ITimelineWidget& widget;
    State state = nullptr;
    // The effect whose resize handle the pointer is over. Guarded: an undo
    // can destroy it while the pointer rests there.
    QPointer<Effect> remembered;
};

struct TimelineEventSM::Hit
{
    Effect* effect = nullptr;
    Effect* left = nullptr;
    Effect* right = nullptr;
};

namespace {
// The cast is unchecked, so call this only for events that wrap a mouse event or nothing; for
// nothing it returns null.
QMouseEvent* mouseEvent(TimelineEvent& e)
{
    return static_cast<QMouseEvent*>(e.event());
}
} // namespace

TimelineEventSM::TimelineEventSM(QObject* parent, ITimelineWidget& widget) : QObject(parent), d(new Impl(widget))
{
    d->state = &TimelineEventSM::idleState;
    TimelineEvent enter(TimelineEnter, nullptr, nullptr);
    idleState(enter);
}

TimelineEventSM::~TimelineEventSM() = default;

void TimelineEventSM::event(TimelineEvent& e)
{
    (this->*d->state)(e);
}

// Runs the old state's exit and the new state's enter on the same event object. Afterwards the
// event reads as TimelineEnter, so callers make this their last step and don't look at its type
// again.
void TimelineEventSM::transition(State next, TimelineEvent& e)
{
    Q_ASSERT_X(next != nullptr, "TimelineEventSM::transition", "nextState != NULL");
    e.setEventType(TimelineExit);
    (this->*d->state)(e);
    d->state = next;
    e.setEventType(TimelineEnter);
    (this->*d->state)(e);
}

TimelineEventSM::Hit TimelineEventSM::hitTest(TimelineEvent& e)
{
    Hit hit;
    long long frame = 0;
    int row = 0;
    hit.effect = d->widget.overEffect(mouseEvent(e), frame, row);
    // Handles are looked up only on an effect that was hit, so a non-null left or right implies a
    // non-null effect.
    if (hit.effect) {
        hit.left = d->widget.overLeftResize(hit.effect, frame, row);
        hit.right = d->widget.overRightResize(hit.effect, frame, row);
    }
    return hit;
}

void TimelineEventSM::restingKeys(TimelineEvent& e)
{
    auto* key = static_cast<QKeyEvent*>(e.event());
    if (!key)
        return;
    const int steps = key->modifiers().testFlag(Qt::ShiftModifier) ? 10 : 1;
    switch (key->key()) {
    case Qt::Key_Tab:
        emit setNextEffectEditable();
        break;
    case Qt::Key_Backspace:
        emit deleteSelectedEffects();
        break;
    case Qt::Key_Left:
        emit stepShowBackward(steps);
        break;
    case Qt::Key_Right:
        emit stepShowForward(steps);
        break;
    default:
        break;
    }
}

void TimelineEventSM::busyKeys(TimelineEvent& e)
{
    auto* key = static_cast<QKeyEvent*>(e.event());
    if (key && key->key() == Qt::Key_Tab)
        emit setNextEffectEditable();
}

// Returns true for any custom event, even one whose rtti matches neither case, so the calling
// state stops there. The autoScroll argument points to a signal, and calling through it emits that
// signal.
bool TimelineEventSM::customEvent(TimelineEvent& e, AutoScroll autoScroll)
{
    if (e.eventType() != TimelineCustom)
        return false;
    if (e.rtti() == 1562) {
        emit paintActiveEffect();
    } else if (e.rtti() == 1563) {
        const auto& tick = static_cast<TimelineScrollEvent&>(e);
        (this->*autoScroll)(tick.horizontalDelta(), tick.verticalDelta());
    }
    return true;
}

void TimelineEventSM::idleState(TimelineEvent& e)
{
    if (customEvent(e, &TimelineEventSM::dragAndDropAutoScroll))
        return;
    switch (e.eventType()) {
    case TimelineMousePress: {
        QMouseEvent* press = mouseEvent(e);
        if (!press)
            break;
        // Tested before mousePressed goes out, so the choice below rests on the canvas as it was
        // when the press arrived.
        const Hit hit = hitTest(e);
        emit mousePressed(press);
        if (press->button() == Qt::RightButton) {
            emit rightMousePressed(press, hit.effect);
        } else if (press->button() == Qt::LeftButton) {
            if (hit.effect) {
                emit startDrag(press, hit.effect);
                transition(&TimelineEventSM::draggingState, e);
            } else {
                // No start signal is sent here: the marquee state emits startMarquee itself on
                // entering, with this same press.
                transition(&TimelineEventSM::marqueeingState, e);
            }
        }
        break;
    }
    case TimelineMouseMove: {
        const Hit hit = hitTest(e);
        if (hit.effect && (hit.left || hit.right)) {
            d->remembered = hit.effect;
            emit mayResize(mouseEvent(e), hit.effect);
            transition(&TimelineEventSM::mayResizeState, e);
        }
        break;
    }
    case TimelineKeyPress:
        restingKeys(e);
        break;
    default:
        break;
    }
}

void TimelineEventSM::mayResizeState(TimelineEvent& e)
{
    if (customEvent(e, &TimelineEventSM::dragAndDropAutoScroll))
        return;
    switch (e.eventType()) {
    case TimelineMousePress: {
        QMouseEvent* press = mouseEvent(e);
        if (!press)
            break;
        const Hit hit = hitTest(e);
        emit mousePressed(press);
        // Left is checked first, so it wins when the canvas reports both handles.
        if (hit.left) {
            emit startLeftResize(press, hit.effect);
            transition(&TimelineEventSM::leftResizeState, e);
        } else if (hit.right) {
            emit startRightResize(press, hit.effect);
            transition(&TimelineEventSM::rightResizeState, e);
        }
        break;
    }
    case TimelineMouseMove: {
        const Hit hit = hitTest(e);
        if (hit.effect && hit.effect == d->remembered && (hit.left || hit.right))
            break;
        // Off the handles, onto another effect, or the remembered one is gone.
        Effect* left = d->remembered;
        // Cleared before the signal goes out; the local copy still carries the effect, or null if
        // it was destroyed.
        d->remembered = nullptr;
        emit mayNotResize(mouseEvent(e), left);
        transition(&TimelineEventSM::idleState, e);
        break;
    }
    case TimelineLeave: {
        Effect* left = d->remembered;
        d->remembered = nullptr;
        emit mayNotResize(nullptr, left);
        transition(&TimelineEventSM::idleState, e);
        break;
    }
    case TimelineKeyPress:
        restingKeys(e);
        break;
    default:
        break;
    }
}

// Shared body of the four gestures. The stop signal is emitted before the transition, so directly
// connected slots run while the gesture state is still current. Enter, exit and leave events do
// nothing here, so a gesture goes on when the pointer leaves the canvas.
void TimelineEventSM::gestureState(TimelineEvent& e, AutoScroll autoScroll, Follow follow, Follow stop, State after)
{
    if (customEvent(e, autoScroll))
        return;
    switch (e.eventType()) {
    case TimelineMouseMove:
        (this->*follow)(mouseEvent(e));
        break;
    case TimelineMouseRelease:
        (this->*stop)(mouseEvent(e));
        transition(after, e);
        break;
    case TimelineKeyPress:
        busyKeys(e);
        break;
    default:
        break;
    }
}

void TimelineEventSM::draggingState(TimelineEvent& e)
{
    gestureState(e, &TimelineEventSM::dragAutoScroll, &TimelineEventSM::drag, &TimelineEventSM::stopDrag,
                 &TimelineEventSM::idleState);
}

void TimelineEventSM::marqueeingState(TimelineEvent& e)
{
    if (e.eventType() == TimelineEnter) {
        qDebug("enter marquee state");
        emit startMarquee(mouseEvent(e));
        return;
    }
    // Logged before the shared code runs, because its transition re-types the event and a check
    // afterwards would no longer see a release.
    if (e.eventType() == TimelineMouseRelease)
        qDebug(" stop marquee ");
    gestureState(e, &TimelineEventSM::marqueeAutoScroll, &TimelineEventSM::marquee, &TimelineEventSM::stopMarquee,
                 &TimelineEventSM::idleState);
}

// After a resize the pointer still rests over the handle.
void TimelineEventSM::leftResizeState(TimelineEvent& e)
{
    // The remembered effect stays set throughout a resize, so the first move after the release is
    // compared with the effect that was hovered before it.
    gestureState(e, &TimelineEventSM::leftResizeAutoScroll, &TimelineEventSM::leftResize,
                 &TimelineEventSM::stopLeftResize, &TimelineEventSM::mayResizeState);
}

void TimelineEventSM::rightResizeState(TimelineEvent& e)
{
    gestureState(e, &TimelineEventSM::rightResizeAutoScroll, &TimelineEventSM::rightResize,
                 &TimelineEventSM::stopRightResize, &TimelineEventSM::mayResizeState);
}
