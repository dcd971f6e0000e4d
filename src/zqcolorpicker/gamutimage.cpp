/*
 * Renders a window of the xy diagram pixel by pixel and can save it as a PNG. Each pixel is mapped
 * to a chromaticity, converted to RGB at full luminance, and written unless the result is black.
 */
#include "zqcolorpicker/gamutimage.h"

#include "zqcolor/cctimageutils.h"
#include "zqcolor/zqcolor.h"

#include <QImageWriter>
#include <QSaveFile>

namespace ZqColorPickerLib {

QColor GamutImage::getGamutColor(double x, double y)
{
    ZqColor colour;
    colour.setYxyF(1.0, x, y, 1.0, ColorUtils::GENERIC_RGB);
    return colour.getQColor(true);
}

void GamutImage::setGamutColor(QImage& image, const QRectF& xyRect, const QPoint& pixel)
{
    double x = 0, y = 0;
    CCTImageUtils::getxyFromPoint(x, y, xyRect, pixel, image.rect());
    const QColor colour = getGamutColor(x, y);
    if (colour != QColor(Qt::black))
        image.setPixel(pixel, colour.rgba());
}

void GamutImage::fillGamutColors(QImage& image, const QRectF& xyRect)
{
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column)
            setGamutColor(image, xyRect, QPoint(column, row));
}

QImage GamutImage::create()
{
    QImage image(WIDTH, height(), QImage::Format_ARGB32_Premultiplied);
    // Needed before the colours: a new QImage is uninitialised, and setGamutColor skips black
    // results, so those pixels keep this white.
    image.fill(Qt::white);
    fillGamutColors(image, gamutRect());
    return image;
}

bool GamutImage::createAndSave(const QString& path, QString* error)
{
    const QImage image = create();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an existing picture as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QImageWriter writer(&file, "PNG");
    writer.setQuality(75);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ZqColorPickerLib
