#pragma once

#include "effects/framepalette.h"
#include "effects/rippleeffect.h"
#include "zqcommon/randomsource.h"

#include <QList>
#include <QVector>

// The ripples and the values they are drawn with.
struct RippleEffect::Impl
{
    // Multiples of the group's larger side that bound the random delays:
    // after a ripple ends, and at a restart of all of them when staggered.
    static constexpr double RIPPLE_DELAY_MULTIPLIER = 0.25;
    static constexpr double RIPPLE_DELAY_MULTIPLIER_FRAME_START = 1.5;
    // At velocity 1 a ripple grows by this fraction of the larger side a frame.
    static constexpr double GROWTH_DIVISOR = 24.0;

    struct Ripple
    {
        int colorIndex = 0;
        // The diameter of the ring's outer circle; a new ripple (-1, -1)
        // restarts at the next frame because it is not below its maximum.
        double size = -1.0;
        double maximumSize = -1.0;
        // Counts down by the growth each frame before the ripple shows.
        double delay = -1.0;
        double centerX = 0.0;
        double centerY = 0.0;
        double growth = -1.0;

        // The palette colour faded for the size (and side and colours) it was
        // last faded at: every node of a frame sees the same fade.
        double fadedAtSize = -1.0;
        double fadedAtSide = -1.0;
        quint64 fadedAtColors = 0;
        ZqColor faded;

        // The faded colour's red, green, blue and alpha when it is RGB.
        bool fadedIsRgb = false;
        double fadedRgba[4] = {0, 0, 0, 0};
        // The faded colour over the background, for nodes with nothing of
        // their own beneath; worked out once each time the faded colour is.
        bool overBackgroundValid = false;
        double overBackgroundRgba[4] = {0, 0, 0, 0};
    };

    QList<Ripple> ripples;
    double lastFrame = 0.0;
    bool transparentFg = false;
    double velocity = 1.0;
    bool staggerRippleCreation = false;

    // The growth per frame the ripples were last started with, and the
    // velocity and larger side it was worked out from.
    double lastGrowth = -1.0;
    double lastGrowthVelocity = -1.0;
    double lastGrowthSide = -1.0;
    // Moves on whenever a ripple's place, size, maximum size or delay may
    // have changed: starting, growing, the map picture, a new palette.
    quint64 rippleGeneration = 1;
    // The generation at which no ripple was due to start again, so the
    // nodes after the first of a frame need not look (0: look).
    quint64 settledAt = 0;
    // The rings that show at the generation they were gathered at, side by
    // side with their geometry: every node of a frame looks at each of them.
    struct ShowingRing
    {
        double centerX = 0.0;
        double centerY = 0.0;
        // Squared distances from the centre, a hair inside the hole and
        // outside the rim, beyond which the ring surely weighs nothing.
        double innerSquared = 0.0;
        double outerSquared = 0.0;
        double R = 0.0;         // the hole, over the radius
        double perRadius = 0.0; // 1 / radius
        double slope = 0.0;     // the weight's rise per unit of distance over the radius
        int ripple = 0;
    };
    QVector<ShowingRing> showing;
    quint64 showingAt = 0;
    // The library colours of the palette and the background at the frame
    // last asked for.
    FramePalette colorCache;
    // The background's red, green, blue and alpha for the colours of that
    // generation of the cache.
    quint64 backgroundRgbaOf = 0;
    double backgroundRgba[4] = {0, 0, 0, 0};

    std::unique_ptr<ZqCommonUtils::RandomSource> random;
};
