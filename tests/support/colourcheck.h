#pragma once

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QString>

// Two colours alike to within the tolerance in red, green, blue and alpha,
// each read as a real 0 .. 1.
inline bool nearColour(const ZqColor& a, const ZqColor& b, double tolerance = 1e-9)
{
    double r1, g1, b1, a1, r2, g2, b2, a2;
    a.getRgbF(&r1, &g1, &b1, &a1);
    b.getRgbF(&r2, &g2, &b2, &a2);
    return qAbs(r1 - r2) <= tolerance && qAbs(g1 - g2) <= tolerance && qAbs(b1 - b2) <= tolerance
           && qAbs(a1 - a2) <= tolerance;
}

// A colour as #aarrggbb, for failure messages.
inline QString colourText(const ZqColor& c) { return c.getQColor().name(QColor::HexArgb); }

// The text the colour lists hold for an opaque colour of 8-bit channels.
inline QString rgb8Text(int r, int g, int b) { return ZqColor::fromRgb8(r, g, b).aName(); }
