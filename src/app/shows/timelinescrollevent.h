/*
 * Carries a horizontal and a vertical scroll distance, both fixed at construction.
 */
#pragma once

#include "shows/timelineevent.h"

// One autoscroll tick: how far the view scrolled, in pixels.
class TimelineScrollEvent : public TimelineEvent
{
public:
    TimelineScrollEvent(int horizontalDelta, int verticalDelta, QObject* parent)
        : TimelineEvent(TimelineCustom, nullptr, parent), m_horizontal(horizontalDelta), m_vertical(verticalDelta)
    {
    }
    int horizontalDelta() const { return m_horizontal; }
    int verticalDelta() const { return m_vertical; }
    // Differs from the 1562 of TimelinePaintActiveEffectEvent, which tells the two apart though
    // both pass TimelineCustom.
    int rtti() const override { return 1563; }

private:
    int m_horizontal;
    int m_vertical;
};
