#pragma once

#include <QColor>

class ZqColor;

namespace ZqColorPickerLib {

// The one rule by which colours are shown on screen.
class ZqColorPickerUtils
{
public:
    // The screen colour of c; c is not changed.
    static QColor getScreenRepresentationColor(const ZqColor& c);
};

} // namespace ZqColorPickerLib
