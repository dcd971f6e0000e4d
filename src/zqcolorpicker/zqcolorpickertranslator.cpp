/*
 * Renders a colour uid as a small cell picture: a framed swatch and the colour's name. toDisplay
 * asks sizeHint for the space, makes an image around it and lets paint fill it; other callers can
 * use sizeHint and paint directly on their own painter. Name and screen colour are looked up from
 * the uid on each call, so a changed library entry shows at the next drawing.
 */
#include "zqcolorpicker/zqcolorpickertranslator.h"

#include "zqcolorpicker/zqcolorpickerutils.h"

#include "zqcolor/zqcolorlibrary.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace ZqColorPickerLib {

namespace {
constexpr int kCellHeight = 19;

QString nameOf(const QString& uid)
{
    return ZqColorLibrary::Instance()->getName(uid, ZqColorLibrary::NameOnly);
}
} // namespace

ZqColorPickerTranslator* ZqColorPickerTranslator::Instance()
{
    // Never destroyed: property tables keep it attached until the process ends.
    static ZqColorPickerTranslator* instance = new ZqColorPickerTranslator();
    return instance;
}

QVariant ZqColorPickerTranslator::toDisplay(const QVariant& value)
{
    QStyleOptionViewItem option;
    const QSize size = sizeHint(option, value.toString());
    // Leaves a transparent margin of one pixel on each side: a 109 by 19 cell gives a 111 by 21
    // image with the cell at (1, 1).
    QImage image(size.width() + 2, size.height() + 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    option.rect = QRect(QPoint(1, 1), size);
    QPainter painter(&image);
    paint(painter, option, value.toString());
    painter.end();
    return image;
}

// Editing works on the uid itself, so both directions hand the value through unchanged.
QVariant ZqColorPickerTranslator::toEdit(const QVariant& value)
{
    return value;
}

QVariant ZqColorPickerTranslator::fromEdit(const QVariant& value)
{
    return value;
}

QSize ZqColorPickerTranslator::sizeHint(const QStyleOptionViewItem& option, const QString& uid) const
{
    // QRect::right() is left + width - 1, so a name 60 wide gives 59 + 50 = 109.
    const QRect r = QFontMetrics(option.font).boundingRect(nameOf(uid));
    // The name's width plus the swatch frame and the gap after it.
    return QSize(r.right() - r.left() + 50, qMax(r.height(), kCellHeight));
}

void ZqColorPickerTranslator::paint(QPainter& painter, const QStyleOptionViewItem& option, const QString& uid) const
{
    const QRect r = option.rect;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Aligns the swatch with the bottom of the row: in a row 25 high it is moved down by 6.
    painter.translate(r.left() + 4, r.top() + r.height() - kCellHeight);

    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(QColor(Qt::darkGray));
    painter.drawRect(QRect(0, 0, 40, 17));
    // White under the swatch, so a translucent colour shows over white.
    painter.setPen(QColor(Qt::white));
    painter.setBrush(QColor(Qt::white));
    painter.drawRect(QRect(1, 1, 38, 15));
    painter.setBrush(ZqColorPickerUtils::getScreenRepresentationColor(uid));
    painter.drawRect(QRect(1, 1, 38, 15));

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    const QBrush brush = option.state & QStyle::State_Selected ? option.palette.highlightedText()
                                                               : option.palette.text();
    painter.setPen(QPen(brush, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const QString name = nameOf(uid);
    // Measured in the painter's font, while sizeHint uses option.font; the two have to agree for
    // the name to fit. The text position counts back from the row's width, so in a wider cell the
    // name moves right, away from the swatch.
    const int w = painter.fontMetrics().horizontalAdvance(name);
    painter.drawText(QRect(r.width() - w - 2, 0, r.width(), r.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.restore();
}

} // namespace ZqColorPickerLib
