#include "svgloader.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

QPixmap SvgLoader::pixmap(const QString& file, int size)
{
    Q_ASSERT_X(size > 0, "SvgLoader::pixmap", "size > 0");
    QSvgRenderer renderer(file);
    if (!renderer.isValid()) {
        QImage empty(1, 1, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return QPixmap::fromImage(empty);
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}
