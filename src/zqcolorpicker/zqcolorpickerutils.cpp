#include "zqcolorpickerutils.h"

#include "zqcolor/zqcolor.h"

namespace ZqColorPickerLib {

QColor ZqColorPickerUtils::getScreenRepresentationColor(const ZqColor& c)
{
    // Every kind converts through the colour's own RGB rendition, clamped to
    // what a screen can show.
    return c.getQColor(true);
}

} // namespace ZqColorPickerLib
