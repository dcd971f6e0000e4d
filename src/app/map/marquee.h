#pragma once

#include "dragpos.h"

class QPainter;

// The rubber band of a marquee selection.
class Marquee : public DragPos
{
    Q_OBJECT
public:
    Marquee(QObject* parent, double x, double y);

    // Only while dragging; the rectangle is drawn as it stands, not normalised.
    void paint(QPainter& painter);
};
