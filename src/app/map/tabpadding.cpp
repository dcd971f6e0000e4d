/*
 * Paints a widget as one filled, framed strip. The static methods hand out the gradient brush and
 * pens, the constructor stores the brush, and each paint lays fill, frame and highlight in that
 * order.
 */
#include "tabpadding.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor grey(int g)
{
    return QColor(g, g, g);
}

QPen onePixelPen(const QColor& colour)
{
    return QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

TabPadding::TabPadding(QWidget* parent) : QWidget(parent), m_brush(normalBrush()) {}

QBrush TabPadding::normalBrush()
{
    // Over the first 30 pixels, the row's height; below it the end colour goes on.
    QLinearGradient g(0, 0, 0, 30);
    // The stops at 0.49 and 0.5 lie 0.3 pixels apart, at 14.7 and 15, so 214 to 209 shows as a
    // step.
    g.setColorAt(0, grey(251));
    g.setColorAt(0.49, grey(214));
    g.setColorAt(0.5, grey(209));
    g.setColorAt(1.0, grey(167));
    return QBrush(g);
}

QPen TabPadding::framePen()
{
    return onePixelPen(grey(92));
}

QPen TabPadding::highlightPen()
{
    return onePixelPen(grey(254));
}

void TabPadding::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width();
    const int h = height();
    p.fillRect(rect(), m_brush);
    p.setPen(framePen());
    // A one-pixel pen draws a rectangle one pixel larger than its size: at width 100, w - 1 keeps
    // the right edge on column 99, inside the widget.
    p.drawRect(0, 0, w - 1, h - 1);
    p.setPen(highlightPen());
    p.drawLine(1, 1, w - 2, 1);
}
