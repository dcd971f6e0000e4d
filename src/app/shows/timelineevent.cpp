/*
 * Stores the event's kind and the Qt event pointer it wraps.
 */
#include "shows/timelineevent.h"

TimelineEvent::TimelineEvent(TimelineInputEventType type, QEvent* event, QObject* parent)
    : QObject(parent), m_type(type), m_event(event)
{
}
