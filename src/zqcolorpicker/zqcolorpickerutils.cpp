#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolorpicker/colorscreenrepresentation.h"

#include "zqcolor/zqcolorlibrary.h"

namespace ZqColorPickerLib {

QColor ZqColorPickerUtils::getScreenRepresentationColor(const ZqColor& color)
{
    return getScreenRepresentationColor(color, color.spec());
}

QColor ZqColorPickerUtils::getScreenRepresentationColor(const QString& reference)
{
    return getScreenRepresentationColor(ZqColorLibrary::Instance()->get(reference));
}

QColor ZqColorPickerUtils::getScreenRepresentationColor(const ZqColor& color, ZqColor::Spec kind)
{
    // Colours that are plainly converted do not need the pictures: a frame of
    // RGB nodes never builds them.
    if (!isxyKind(color, kind))
        return color.getQColor(true);
    return ColorScreenRepresentation::instance()->getScreenRepresentationColor(color, kind);
}

} // namespace ZqColorPickerLib
