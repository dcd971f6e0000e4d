#pragma once

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QString>

namespace ZqColorPickerLib {

// How colours are shown on screen: every swatch, gradient stop and fade that
// is painted goes through here.
class ZqColorPickerUtils
{
public:
    static QColor getScreenRepresentationColor(const ZqColor& color);
    // The colour reference resolved through the colour library first.
    static QColor getScreenRepresentationColor(const QString& reference);
};

} // namespace ZqColorPickerLib
