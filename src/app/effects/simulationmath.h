#pragma once

#include "zqcommon/randomsource.h"

#include <climits>
#include <cmath>

// The small number conversions the simulated effects share.
namespace SimulationMath {

// A real cut toward zero to an int: 0 for no number, held at the int range
// beyond it (a huge group or a far seek must not overflow).
inline int truncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= double(INT_MAX))
        return INT_MAX;
    if (v <= -double(INT_MAX))
        return -INT_MAX;
    return int(std::trunc(v));
}

// A place across a length in 4,096 steps: one draw, 0 <= result < 1.
inline double steps4096(ZqCommonUtils::RandomSource& random)
{
    return double(random.next() % 4096) * (1.0 / 4096.0);
}

} // namespace SimulationMath
