#pragma once

#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QSize>
#include <QString>

// Pictures of a camera's size, written from one-bit images so that making
// them costs little memory: a colour JPEG (its readers make four bytes a
// pixel of it, 192 MB for 8000 x 6000, past the toolkit's default limit of
// 128 MB) and a one-bit PNG past the program's bound of 100 megapixels.
namespace LargePictures {

inline QImage twoColours(const QSize& size)
{
    QImage image(size, QImage::Format_Mono);
    image.setColorTable({qRgb(200, 40, 30), qRgb(30, 60, 200)});
    image.fill(0);
    return image;
}

// A valid colour JPEG of that size; false when it could not be written.
inline bool writePhoto(const QString& path, const QSize& size = QSize(8000, 6000))
{
    QImageWriter writer(path, "jpg");
    if (!writer.write(twoColours(size)))
        return false;
    // Read back in colour, not grey: four bytes a pixel.
    return QImageReader(path).imageFormat() == QImage::Format_RGB32;
}

// A valid one-bit PNG of that size.
inline bool writePng(const QString& path, const QSize& size)
{
    return QImageWriter(path, "png").write(twoColours(size));
}

} // namespace LargePictures
