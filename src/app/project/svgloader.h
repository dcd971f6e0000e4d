#pragma once

#include <QPixmap>
#include <QString>

// Renders SVG artwork into square pixmaps.
class SvgLoader
{
public:
    // The file or resource rendered into a size x size premultiplied image,
    // transparent first; artwork that cannot be read gives a 1 x 1 pixmap.
    static QPixmap pixmap(const QString& file, int size);
};
