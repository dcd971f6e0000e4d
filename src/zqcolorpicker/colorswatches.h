#pragma once

#include "zqcolor/zqcolor.h"

#include <QString>

#include <array>

namespace ZqColorPickerLib {

// One picker page's preview swatches: the main swatch, then comparisons 1 to 3.
struct ColorSwatches
{
    static constexpr int COUNT = 4;
    std::array<ZqColor, COUNT> colors;
    std::array<QString, COUNT> uids;
};

} // namespace ZqColorPickerLib
