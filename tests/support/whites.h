#pragma once

#include "zqcolor/cctutils.h"
#include "zqcolor/zqcolor.h"

// A Yxy white of a colour temperature and tint (0 on the black-body curve).
inline ZqColor yxyWhite(int cct, int tint, double Y, double alpha = 1.0)
{
    double x = 0, y = 0;
    CCTUtils::getxyFromCCTAndTint(cct, tint, x, y);
    ZqColor c;
    c.setYxyF(Y, x, y, alpha, ColorUtils::GENERIC_RGB);
    return c;
}
