#include "svgloader.h"

#include "artworkresources.h"

#include <QPainter>
#include <QSvgRenderer>

QImage SvgLoader::image(const QString& path, int width, int height)
{
    initArtworkResources();
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);

    const QSize size = renderer.defaultSize();
    if (width == -1 && height == -1) {
        width = size.width();
        height = size.height();
    } else if (width == -1) {
        // A document without a height has no aspect ratio to follow.
        if (size.height() <= 0)
            return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        width = int(double(size.width()) / double(size.height()) * height);
    } else if (height == -1) {
        if (size.width() <= 0)
            return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        height = int(double(size.height()) / double(size.width()) * width);
    }
    // Degenerate sizes come from the document or the caller; answer the same
    // 1 × 1 image an invalid document gets rather than stop.
    if (width <= 0 || height <= 0)
        return QImage(1, 1, QImage::Format_ARGB32_Premultiplied);

    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, width, height));
    return result;
}

QPixmap SvgLoader::pixmap(const QString& path, int width, int height)
{
    return QPixmap::fromImage(image(path, width, height));
}

QPixmap SvgLoader::pixmap(const QString& path, int size)
{
    return pixmap(path, size, size);
}
