#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

namespace ZqColorPickerLib {

QColor ZqColorPickerUtils::getScreenRepresentationColor(const ZqColor& color)
{
    // The colour's own conversion to 8-bit RGB, clamped to the screen gamut.
    return color.getQColor(true);
}

QColor ZqColorPickerUtils::getScreenRepresentationColor(const QString& reference)
{
    return getScreenRepresentationColor(ZqColorLibrary::Instance()->get(reference));
}

} // namespace ZqColorPickerLib
