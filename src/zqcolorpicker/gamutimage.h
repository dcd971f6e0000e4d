#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRectF>
#include <QString>

namespace ZqColorPickerLib {

// The RGB rendition of every chromaticity of a window of the xy diagram,
// computed once offline (the program rgbgamut writes ":/RGBGamut.png" at build
// time) so that the screen representation only scales a picture at start-up.
class GamutImage
{
public:
    static constexpr int WIDTH = 2400;
    // The xy window the picture shows: x from 0.1 to 0.7, y from 0.65 down to 0.
    static QRectF gamutRect() { return QRectF(0.1, 0.65, 0.6, -0.65); }
    static int height() { return int(0.65 / 0.6 * WIDTH); }

    // The 8-bit rendition of the chromaticity at full luminance, moved onto
    // the gamut first; black where the conversion has no answer.
    static QColor getGamutColor(double x, double y);
    // Every pixel its gamut colour, except black ones, which stay as they are.
    static void fillGamutColors(QImage& image, const QRectF& xyRect);
    static void setGamutColor(QImage& image, const QRectF& xyRect, const QPoint& pixel);
    // The whole picture: WIDTH x height(), white where a colour is black.
    static QImage create();
    static bool createAndSave(const QString& path, QString* error = nullptr);
};

} // namespace ZqColorPickerLib
