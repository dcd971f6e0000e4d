/*
 * Strokes the drag rectangle with a dashed grey pen, then restores the painter for whoever draws
 * next.
 */
#include "marquee.h"

#include <QPainter>
#include <QPen>

Marquee::Marquee(QObject* parent, double x, double y) : DragPos(parent, x, y) {}

void Marquee::paint(QPainter& painter)
{
    if (!dragging())
        return;
    painter.save();
    painter.setPen(QPen(QBrush(Qt::darkGray), 1.0, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(rect());
    painter.restore();
}
