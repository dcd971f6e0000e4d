#pragma once

#include "selection/itranslater.h"

// Shows a scale factor to two decimals (the whole percent), rounding half up
// as single-precision arithmetic gives it: 1.005 shows as 1.01, 0.125 as 0.13.
// Editing sees the stored value unchanged.
class PercentRoundingTranslater : public ITranslater
{
public:
    QVariant toDisplay(const QVariant& value) override;
    QVariant toEdit(const QVariant& value) override { return value; }
    QVariant fromEdit(const QVariant& value) override { return value; }
};
