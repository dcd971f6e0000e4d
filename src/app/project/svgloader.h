#pragma once

#include <QPixmap>
#include <QString>

// Renders SVG artwork (files or resources) into pixmaps.
class SvgLoader
{
public:
    // -1 for one of the sizes keeps the image's own proportion.
    static QPixmap pixmap(const QString& resource, int width, int height);
    // A square pixmap.
    static QPixmap pixmap(const QString& resource, int size);
};
