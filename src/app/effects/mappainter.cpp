/*
 * Borrows the caller's painter or opens its own on the image, which must then outlive this object,
 * whose end closes it.
 */
#include "effects/mappainter.h"

#include <QImage>
#include <QPainter>
#include <QPointF>

MapPainter::MapPainter(QImage& image, const QPainterPath& outline, const QPointF* offset, QPainter* painter)
    : m_painter(painter), m_path(offset ? outline.translated(offset->x(), offset->y()) : outline)
{
    if (!m_painter && !image.isNull()) {
        m_own.reset(new QPainter(&image));
        m_painter = m_own.get();
    }
}

// Defined here because deleting the owned painter needs the complete QPainter type.
MapPainter::~MapPainter() = default;
