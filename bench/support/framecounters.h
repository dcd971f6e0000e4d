#pragma once

#include "groups/framestatistics.h"

#include <benchmark/benchmark.h>

// How the timed frames laid their colours, for the benchmarks' figures: the
// nodes painted one by one and those painted in their group's single colour,
// on average per frame. A change of path then shows beside the time.
struct FrameCounters
{
    double oneByOne = 0;
    double inGroupColour = 0;

    void add(const FrameStatistics& s)
    {
        oneByOne += double(s.nodesOneByOne);
        inGroupColour += double(s.nodesInGroupColour);
    }
    // framesPerIteration: how many frames each iteration renders.
    void report(benchmark::State& state, int framesPerIteration = 1) const
    {
        const double frames = double(state.iterations()) * framesPerIteration;
        if (frames <= 0)
            return;
        state.counters["nodes_one_by_one"] = oneByOne / frames;
        state.counters["nodes_group_colour"] = inGroupColour / frames;
    }
};
