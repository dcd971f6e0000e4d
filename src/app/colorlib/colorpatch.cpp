/*
 * Draws one colour as a clickable patch over a transparency pattern, where a press of any button
 * emits patchClicked. Two free functions, cpaint and csizeHint, give item views a swatch of fixed
 * size and the cell size that fits it.
 */
#include "colorlib/colorpatch.h"

#include <QBrush>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

ColorPatch::ColorPatch(QWidget* parent)
    : QWidget(parent)
    , m_pattern(std::make_unique<QImage>(QStringLiteral(":/images/picker_transparent.png")))
{
    transparencyPattern = m_pattern.get();
}

ColorPatch::~ColorPatch() = default;

void ColorPatch::paintEvent(QPaintEvent*)
{
    const QRect r(0, 0, width() - 1, height() - 1);
    QColor c = color;
    // A disabled patch keeps only its hue, at saturation 20 and value 200, and becomes opaque.
    if (!isEnabled())
        c = QColor::fromHsv(c.hsvHue(), 20, 200, 255);
    QPainter painter(this);
    painter.setPen(QPen(frameColor, frameWidth));
    if (transparencyPattern && !transparencyPattern->isNull())
        painter.setBrush(QBrush(*transparencyPattern));
    else
        painter.setBrush(Qt::NoBrush);
    painter.drawRect(r);
    painter.setBrush(QBrush(c));
    painter.drawRect(r);
}

void ColorPatch::mousePressEvent(QMouseEvent*)
{
    emit patchClicked();
}

void cpaint(QPainter& painter, const QStyleOptionViewItem& option, QColor color)
{
    const QRect& rect = option.rect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Anchored to the bottom left: in a row 30 pixels high the frame starts 11 down and leaves 2
    // free below.
    painter.translate(rect.left() + 4, rect.top() + rect.height() - 19);
    // QPainter outlines a w x h rectangle over w + 1 x h + 1 pixels: these
    // give the 40 x 17 frame and the 38 x 15 backing.
    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(QColor(Qt::darkGray));
    painter.drawRect(0, 0, 39, 16);
    painter.setPen(QColor(255, 255, 255, 255));
    painter.setBrush(QColor(255, 255, 255, 255));
    painter.drawRect(1, 1, 37, 14);
    painter.setBrush(color);
    painter.drawRect(1, 1, 37, 14);
    painter.restore();
}

QSize csizeHint()
{
    // Height 19 is the 17-pixel frame plus those 2 pixels; width 49 holds the 4-pixel indent, the
    // 40-pixel frame and 5 more.
    return QSize(49, 19);
}
