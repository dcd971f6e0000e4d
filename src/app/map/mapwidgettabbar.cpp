/*
 * Draws the tab bar by hand while QTabBar keeps the tab list, the selection and the layout. The
 * mouse handlers maintain a pressed and a hovered tab index, -1 meaning no tab, and then pass the
 * event on to QTabBar. paintEvent reads both indexes, so a change to them shows only after a
 * repaint.
 */
#include "mapwidgettabbar.h"

#include "tabpadding.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

MapWidgetTabBar::MapWidgetTabBar(QWidget* parent) : QTabBar(parent), m_font(font())
{
    m_font.setPixelSize(14);
    m_normalBrush = TabPadding::normalBrush();
    // The gradient spans y 0 to 30 in the bar's coordinates, not per tab; a tab 24 high at the top
    // gets 80 percent of the way to the lighter grey.
    QLinearGradient dark(0, 0, 0, 30);
    dark.setColorAt(0, QColor(45, 45, 45));
    dark.setColorAt(1.0, QColor(75, 75, 75));
    m_currentBrush = QBrush(dark);
}

QSize MapWidgetTabBar::tabSizeForText(const QSize& textSize)
{
    return QSize(qRound(textSize.width() * 1.5), qRound(textSize.height() * 1.5));
}

// Measures with the font paintEvent draws with; the two must stay the same. Text of 60 by 16 gives
// a tab of 90 by 24.
QSize MapWidgetTabBar::tabSizeHint(int index) const
{
    return tabSizeForText(QFontMetrics(m_font).boundingRect(tabText(index)).size());
}

void MapWidgetTabBar::mousePressEvent(QMouseEvent* event)
{
    m_pressedTab = m_hoverTab = tabAt(event->position().toPoint());
    QTabBar::mousePressEvent(event);
}

void MapWidgetTabBar::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressedTab != -1) {
        const int t = tabAt(event->position().toPoint());
        if (t != m_hoverTab) {
            m_hoverTab = t;
            update();
        }
    }
    QTabBar::mouseMoveEvent(event);
}

void MapWidgetTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    // Cleared before the repaint requested below, which then draws no shade.
    m_pressedTab = m_hoverTab = -1;
    QTabBar::mouseReleaseEvent(event);
    update();
}

void MapWidgetTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        const bool current = i == currentIndex();
        p.fillRect(r, current ? m_currentBrush : m_normalBrush);
        p.setPen(TabPadding::framePen());
        p.drawRect(r.left(), r.top(), r.width(), r.height() - 1);
        if (!current) {
            p.setPen(TabPadding::highlightPen());
            p.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
        }
        p.setPen(current ? Qt::lightGray : Qt::black);
        p.setFont(m_font);
        p.drawText(QRectF(r.left(), r.top(), r.width(), r.height()), Qt::AlignCenter, tabText(i));

        if (m_pressedTab == i && m_hoverTab == i) {
            const QColor shade = QColor::fromRgbF(0.1f, 0.1f, 0.1f);
            QColor clear = shade;
            clear.setAlpha(0);
            // Dark at the edges, clear inside: first top and bottom, then the sides.
            auto shadeEdges = [&](QPointF from, QPointF to, qreal edge) {
                QLinearGradient g(from, to);
                g.setColorAt(0, shade);
                g.setColorAt(edge, clear);
                g.setColorAt(1.0 - edge, clear);
                g.setColorAt(1.0, shade);
                p.fillRect(r, g);
            };
            // On a tab of 90 by 24 the bands come out nearly equal: 0.2 of 23 is 4.6 pixels, 0.05
            // of 89 is 4.45.
            shadeEdges(r.topLeft(), r.bottomLeft(), 0.2);
            shadeEdges(r.topLeft(), r.topRight(), 0.05);
        }
    }
}
