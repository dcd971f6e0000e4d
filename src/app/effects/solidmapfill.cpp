/*
 * Fills an outline with one colour, through the caller's painter when there is one, else into the
 * image unless that is null.
 */
#include "effects/solidmapfill.h"

#include <QPainter>

void fillMapOutline(QImage& image, const QPainterPath& outline, const QPointF* offset, QPainter* painter,
                    const QColor& color)
{
    const QPainterPath path = offset ? outline.translated(offset->x(), offset->y()) : outline;
    if (painter) {
        painter->fillPath(path, QBrush(color));
        return;
    }
    if (image.isNull())
        return;
    QPainter own(&image);
    own.fillPath(path, QBrush(color));
}
