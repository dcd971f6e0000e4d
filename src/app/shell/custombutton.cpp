/*
 * Paints a tool button from stored pictures instead of the style. The shorter constructors and
 * setPixmap() fill the three pictures from fewer, and paintEvent() picks one by state, adds the
 * pressed shade and draws the text last.
 */
#include "custombutton.h"

#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// A dark border fading inward over 6 pixels along one axis.
QLinearGradient innerShadow(const QPointF& end, double extent)
{
    QColor dark = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
    QColor clear = dark;
    clear.setAlphaF(0.0f);
    QLinearGradient gradient(QPointF(0, 0), end);
    // The fade is a fraction of the length: at extent 30 it is 6 / 30 = 0.2, so the shade clears
    // by 0.2 and returns from 0.8.
    const double edge = extent > 0 ? qBound(0.0, 6.0 / extent, 1.0) : 0.0;
    gradient.setColorAt(0.0, dark);
    gradient.setColorAt(edge, clear);
    gradient.setColorAt(1.0 - edge, clear);
    gradient.setColorAt(1.0, dark);
    return gradient;
}

} // namespace

CustomButton::CustomButton(const QPixmap& up) : CustomButton(up, up, up) {}

CustomButton::CustomButton(const QPixmap& up, const QPixmap& down) : CustomButton(up, down, down) {}

CustomButton::CustomButton(const QPixmap& up, const QPixmap& down, const QPixmap& checked)
    : m_up(up), m_down(down), m_checked(checked)
{
    // The size comes from this first picture; setPixmaps() only repaints and leaves it unchanged.
    setFixedSize(up.size());
    setIconSize(up.size());
    setIcon(QIcon(up));
    setAutoRaise(true);
}

void CustomButton::setPixmaps(const QPixmap& up, const QPixmap& down, const QPixmap& checked)
{
    m_up = up;
    m_down = down;
    m_checked = checked;
    update();
}

void CustomButton::setPixmap(const QPixmap& pixmap)
{
    setPixmaps(pixmap, pixmap, pixmap);
}

void CustomButton::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect area = event->rect();
    painter.translate((area.width() - m_up.width()) / 2, (area.height() - m_up.height()) / 2);

    const int w = width();
    const int h = height();
    if (isDown() && paintDownLook) {
        painter.drawPixmap(0, 0, m_down);
        if (roundDownLook) {
            QPainterPath path;
            // Qt 6 takes the corner radius as a percentage with Qt::RelativeSize.
            const double xr = w > h ? int(h * 99 / w) : 99;
            // The longer side gets the smaller percentage, so both radii come out nearly equal. At
            // 100 by 50, xr is 49 and yr 99, about 24.5 and 24.75 pixels. The qMax keeps a zero
            // height from dividing by zero.
            const double yr = w > h ? 99 : int(w * 99 / qMax(h, 1));
            path.addRoundedRect(QRectF(0, 0, w, h), xr, yr, Qt::RelativeSize);
            painter.fillPath(path, QColor(0, 0, 0, 75));
        } else {
            // The two passes overlap: one darkens top and bottom, the other left and right.
            painter.fillRect(QRect(0, 0, w, h), innerShadow(QPointF(0, h - 1), h));
            painter.fillRect(QRect(0, 0, w, h), innerShadow(QPointF(w - 1, 0), w));
        }
    } else {
        painter.drawPixmap(0, 0, isChecked() ? m_checked : m_up);
    }

    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.drawText(QRect(0, 0, w, h).adjusted(6, 6, -6, -6), int(textAlignment), text());
    }
}
