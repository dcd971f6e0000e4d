#include "project/svgloader.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap SvgLoader::pixmap(const QString& resource, int width, int height)
{
    // An empty path is an item without artwork: a transparent pixmap, no warning.
    QSvgRenderer renderer;
    if (!resource.isEmpty())
        renderer.load(resource);
    QSize size = renderer.isValid() ? renderer.defaultSize() : QSize();
    if (size.isEmpty())
        size = QSize(1, 1);
    if (width < 0 && height < 0) {
        width = size.width();
        height = size.height();
    } else if (width < 0) {
        width = qRound(double(size.width()) * height / size.height());
    } else if (height < 0) {
        height = qRound(double(size.height()) * width / size.width());
    }
    if (width <= 0 || height <= 0)
        return QPixmap();
    QPixmap result(width, height);
    result.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&result);
        renderer.render(&painter);
    }
    return result;
}

QPixmap SvgLoader::pixmap(const QString& resource, int size)
{
    return pixmap(resource, size, size);
}
