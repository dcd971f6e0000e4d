#pragma once

#include "shows/timelineevent.h"

// Asks for the selected effects to be repainted on the map.
class TimelinePaintActiveEffectEvent : public TimelineEvent
{
public:
    explicit TimelinePaintActiveEffectEvent(QObject* parent) : TimelineEvent(TimelineCustom, nullptr, parent) {}
    int rtti() const override { return 1562; }
};
