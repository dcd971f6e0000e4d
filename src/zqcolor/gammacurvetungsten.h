#pragma once

#include "zqcolor/curve.h"

// A curve that dims like an incandescent lamp.
class GammaCurveTungsten : public Curve
{
public:
    GammaCurveTungsten();
    void createLut() override;
};
