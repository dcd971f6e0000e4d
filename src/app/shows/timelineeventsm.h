#pragma once

#include <QObject>

#include <memory>

class Effect;
class ITimelineWidget;
class QMouseEvent;
class TimelineEvent;

// Sequences the timeline canvas's input: decides what a press, a move, a
// release or a key means (drag the selected effects, draw a marquee, resize
// an effect from one of its edges, step the playhead, delete) by asking the
// canvas what lies under the pointer, and reports each decision as a signal.
// It holds no geometry and no selection. States are member functions; the
// canvas hands every event in synchronously.
class TimelineEventSM : public QObject
{
    Q_OBJECT
public:
    TimelineEventSM(QObject* parent, ITimelineWidget& widget);
    ~TimelineEventSM() override;

    using QObject::event;
    // Gives the event to the current state.
    void event(TimelineEvent& e);

signals:
    void mousePressed(QMouseEvent* mouseEvent);
    void rightMousePressed(QMouseEvent* mouseEvent, Effect* effect);
    void dragAndDropAutoScroll(int horizontalDelta, int verticalDelta);
    void startDrag(QMouseEvent* e, Effect* f);
    void drag(QMouseEvent* e);
    void stopDrag(QMouseEvent* e);
    void dragAutoScroll(int horizontalDelta, int verticalDelta);
    void startMarquee(QMouseEvent* e);
    void marquee(QMouseEvent* e);
    void stopMarquee(QMouseEvent* e);
    void marqueeAutoScroll(int horizontalDelta, int verticalDelta);
    void mayResize(QMouseEvent* e, Effect* f);
    void mayNotResize(QMouseEvent* e, Effect* f);
    void startLeftResize(QMouseEvent* e, Effect* f);
    void leftResize(QMouseEvent* e);
    void stopLeftResize(QMouseEvent* e);
    void leftResizeAutoScroll(int horizontalDelta, int verticalDelta);
    void startRightResize(QMouseEvent* e, Effect* f);
    void rightResize(QMouseEvent* e);
    void stopRightResize(QMouseEvent* e);
    void rightResizeAutoScroll(int horizontalDelta, int verticalDelta);
    void deleteSelectedEffects();
    void setNextEffectEditable();
    void paintActiveEffect();
    void stepShowForward(int nSteps);
    void stepShowBackward(int nSteps);

private:
    using State = void (TimelineEventSM::*)(TimelineEvent&);
    using AutoScroll = void (TimelineEventSM::*)(int, int);
    using Follow = void (TimelineEventSM::*)(QMouseEvent*);

    void transition(State next, TimelineEvent& e);
    // What lies under the pointer of a mouse event.
    struct Hit;
    Hit hitTest(TimelineEvent& e);
    // Tab, Backspace and the arrows of the two resting states.
    void restingKeys(TimelineEvent& e);
    // Tab only, while a gesture runs.
    void busyKeys(TimelineEvent& e);
    // The custom events every state answers; the tick goes to its own signal.
    bool customEvent(TimelineEvent& e, AutoScroll autoScroll);
    // A running gesture: moves follow it, the release ends it and leads to
    // the state after, only Tab acts among the keys.
    void gestureState(TimelineEvent& e, AutoScroll autoScroll, Follow follow, Follow stop, State after);

    void idleState(TimelineEvent& e);
    void mayResizeState(TimelineEvent& e);
    void draggingState(TimelineEvent& e);
    void marqueeingState(TimelineEvent& e);
    void leftResizeState(TimelineEvent& e);
    void rightResizeState(TimelineEvent& e);

    struct Impl;
    std::unique_ptr<Impl> d;
};
