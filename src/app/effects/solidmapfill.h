#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// The map picture of the effects that give the whole group one colour: the
// group's outline, moved by the offset when there is one, filled solid
// through the caller's painter or straight into the effect's image.
void fillMapOutline(QImage& image, const QPainterPath& outline, const QPointF* offset, QPainter* painter,
                    const QColor& color);
