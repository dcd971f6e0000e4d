#pragma once

#include "zqcolor/zqcolor.h"

#include <algorithm>

// The colours of count points, as an effect's colorsAtPoints_impl gives
// them once it has readied the frame: blank for every point when the frame
// shows nothing of its own (ready false), else colourAt(i) for point i.
template <typename ColourAt>
void fillPointColours(bool ready, const ZqColor& blank, int count, ZqColor* out, ColourAt colourAt)
{
    if (!ready) {
        std::fill(out, out + count, blank);
        return;
    }
    for (int i = 0; i < count; ++i)
        out[i] = colourAt(i);
}
