#pragma once

#include "effects/coloredbarseffect.h"
#include "effects/framepalette.h"
#include "zqcommon/randomsource.h"

#include <QList>
#include <QRectF>

// The bars, widest first, and the frame they were last advanced at.
struct ColoredBarsEffect::Impl
{
    struct Bar
    {
        int colorIndex = 0;
        // Frames the bar keeps its place; 0 or below takes a new place at the
        // next advance.
        int life = 0;
        // Pixels from the group's corner: the full height of the area.
        QRectF rect;
    };

    static bool barWidthGreaterThan(const Bar& a, const Bar& b) { return a.rect.width() > b.rect.width(); }

    // Moves the bars on to frame f over an area of the given size.
    void advance(double f, double width, double height);

    ColoredBarsEffect* owner = nullptr;
    QList<Bar> bars;
    double lastFrame = 0.0;
    bool transparentFg = true;

    // The library colours of the palette and the background at the frame
    // last asked for.
    FramePalette colors;

    std::unique_ptr<ZqCommonUtils::RandomSource> random;
};
