#pragma once

#include <QtGlobal>

// The visible window of a timeline, copied by value.
struct ActiveLocation
{
    int firstRow = 0;
    double firstRowY = 0.0; // top of firstRow in pixels, between -25 and 0
    qint64 firstFrame = 0;
    double firstSecond = 0.0;
    double pixelsPerRow = 25.0;
    double pixelsPerFrame = 1.0;
    double pixelsPerSecond = 40.0;
};
