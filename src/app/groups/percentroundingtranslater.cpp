/*
 * Rounds by flooring the hundredths plus a half, so -0.125 shows as -0.12.
 */
#include "percentroundingtranslater.h"

#include <cmath>

QVariant PercentRoundingTranslater::toDisplay(const QVariant& value)
{
    const float f = value.toFloat();
    const float hundredths = f * 100.0f;
    const float rounded = float(std::floor(double(hundredths) + 0.5));
    return double(rounded) / 100.0;
}
