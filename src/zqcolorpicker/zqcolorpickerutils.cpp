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

QColor ZqColorPickerUtils::dimmedColor(const QColor& color, double intensity)
{
    // Intensities are outside input when they come with a dropped colour.
    const double value = color.value() * intensity;
    const int v = value > 0.0 ? int(qMin(value, 255.0)) : 0;
    // Handed out as RGB, like every screen colour.
    return QColor::fromHsv(color.hsvHue(), color.hsvSaturation(), v, 255).toRgb();
}

} // namespace ZqColorPickerLib
