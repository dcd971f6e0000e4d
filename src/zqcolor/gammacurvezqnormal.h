#pragma once

#include "zqcolor/curve.h"

// The square-law "Normal" curve of the maker's fixtures.
class GammaCurveZqNormal : public Curve
{
public:
    GammaCurveZqNormal();
    void createLut() override;
};
