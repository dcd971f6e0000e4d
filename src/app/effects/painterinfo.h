#pragma once

#include "shows/activelocation.h"

// What the timeline canvas hands to every paint of a show and its effects:
// the visible window and the size of the painted area.
struct PainterInfo : ActiveLocation
{
    int viewportWidth = 0;
    int viewportHeight = 0;
};
