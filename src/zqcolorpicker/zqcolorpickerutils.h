#pragma once

#include "zqcolor/zqcolor.h"

#include <QColor>
#include <QString>

namespace ZqColorPickerLib {

// How colours are shown on screen: every swatch, gradient stop and fade that
// is painted goes through here (whites through ColorScreenRepresentation).
class ZqColorPickerUtils
{
public:
    static QColor getScreenRepresentationColor(const ZqColor& color);
    // The colour reference (uid, uid and value, or value string) resolved
    // through the colour library first.
    static QColor getScreenRepresentationColor(const QString& reference);
    // The colour treated as the given kind.
    static QColor getScreenRepresentationColor(const ZqColor& color, ZqColor::Spec kind);
    // The colour at an intensity (0..1): hue and saturation kept, value scaled
    // down (truncated), opaque. The white page's gradients dim this way.
    static QColor dimmedColor(const QColor& color, double intensity);
    // A white given as a chromaticity: a Yxy colour or an n-channel colour made from xy.
    static bool isxyColor(const ZqColor& color) { return isxyKind(color, color.spec()); }
    static bool isxyKind(const ZqColor& color, ZqColor::Spec kind)
    {
        return kind == ZqColor::Yxy
               || (kind == ZqColor::NChannel && color.getNChannelRenderType() == ZqColor::FromXy);
    }
};

} // namespace ZqColorPickerLib
