#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Renders any SVG file or resource into an image of a requested size: icons,
// markers and effect pictures.
class SvgLoader
{
public:
    // width or height -1 follows the document's aspect ratio; both -1 give its
    // default size. An invalid document gives a 1 × 1 image.
    static QImage image(const QString& path, int width, int height);
    static QPixmap pixmap(const QString& path, int width, int height);
    static QPixmap pixmap(const QString& path, int size);
};
