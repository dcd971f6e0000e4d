#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// How trigger and alarm slots measure and paint their one-line texts in the
// configuration page's lists.
namespace SlotItemPaint {

// The text colour of a slot that differs from the other side's.
QColor differenceColor();
// Measured in bold, so the bold rows of a difference fit.
QRect boundingRect(int width, const QString& text);
void paintText(QPainter* painter, const QRect& rect, const QString& text);
void paintNormal(QPainter* painter, const QRect& rect, bool highlighted, const QString& text);
void paintDifference(QPainter* painter, const QRect& rect, bool highlighted, const QString& text);

} // namespace SlotItemPaint
