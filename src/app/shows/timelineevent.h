#pragma once

#include <QObject>

class QEvent;

// What a timeline input event is; the canvas wraps each Qt event in one.
enum TimelineInputEventType {
    TimelineEnter = 0, // sent by the machine to a state it enters
    TimelineExit = 1, // sent by the machine to a state it leaves
    TimelineMousePress = 2,
    TimelineMouseMove = 3,
    TimelineMouseRelease = 4,
    TimelineKeyPress = 5,
    TimelineKeyRelease = 6,
    TimelineCustom = 7, // one of the canvas's own, told apart by rtti()
    TimelineFocusIn = 8,
    TimelineFocusOut = 9,
    TimelineLeave = 10,
};

// One input event for the timeline's state machine: a kind and the Qt event it
// wraps (not owned, possibly none). The machine re-types the same object to
// exit and enter when it changes state, so an enter handler still sees the
// press that caused the change.
class TimelineEvent : public QObject
{
    Q_OBJECT
public:
    TimelineEvent(TimelineInputEventType type, QEvent* event, QObject* parent);

    TimelineInputEventType eventType() const { return m_type; }
    void setEventType(TimelineInputEventType type) { m_type = type; }
    using QObject::event;
    QEvent* event() const { return m_event; }
    virtual int rtti() const { return 1556; }

private:
    TimelineInputEventType m_type;
    QEvent* m_event;
};
