/*
 * Measures and draws the text of one list row. paintNormal and paintDifference set pen, font and
 * highlight on the caller's painter between save and restore, so nothing carries over to the next
 * row, and leave the text itself to paintText. boundingRect has to keep the same bold font and
 * wrap flag as paintDifference, or rows would be measured for other text than is drawn.
 */
#include "slotitempaint.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace {
QFont boldFont(const QFont& font)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}
} // namespace

namespace SlotItemPaint {

QColor differenceColor()
{
    return QColor(Qt::red);
}

QRect boundingRect(int width, const QString& text)
{
    // Measured on a paint device of our own, as the list's painter would.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&device);
    painter.setFont(boldFont(painter.font()));
    // Only the width limits the text: it wraps there, and the result grows in height with the
    // lines.
    return painter.fontMetrics().boundingRect(QRect(0, 0, width, -1), Qt::TextWordWrap, text);
}

void paintText(QPainter* painter, const QRect& rect, const QString& text)
{
    if (painter)
        painter->drawText(rect, Qt::TextWordWrap, text);
}

void paintNormal(QPainter* painter, const QRect& rect, bool highlighted, const QString& text)
{
    if (!painter)
        return;
    painter->save();
    if (highlighted) {
        const QPalette palette = QGuiApplication::palette();
        painter->setPen(palette.color(QPalette::HighlightedText));
        painter->fillRect(rect, palette.highlight());
    }
    paintText(painter, rect, text);
    painter->restore();
}

void paintDifference(QPainter* painter, const QRect& rect, bool highlighted, const QString& text)
{
    if (!painter)
        return;
    painter->save();
    painter->setPen(differenceColor());
    // Derived from the painter's current font, so family and size stay the list's own.
    painter->setFont(boldFont(painter->font()));
    if (highlighted)
        painter->fillRect(rect, QGuiApplication::palette().highlight());
    paintText(painter, rect, text);
    painter->restore();
}

} // namespace SlotItemPaint
