/*
 * Paints a small swatch in layers: checkerboard, outline, the colour inside the outline, then the
 * markers asked for by the flag bits. Later layers cover earlier ones, so the order matters. The
 * helpers are static and share no state but the painter, whose pen and brush they leave changed.
 * iconFromColor chooses the markers and hands the colour's screen form to the same drawing path.
 */
#include "zqcolorpicker/colorthumbnail.h"

#include "zqcolorpicker/zqcolorpickerutils.h"

#include <QPainter>
#include <QPolygon>

namespace ZqColorPickerLib {

namespace {
const QColor OUTLINE_COLOR = QColor(Qt::darkGray);
const QColor WHITE_INDICATOR_FILL_COLOR = QColor(Qt::white);
const QColor N_CHANNEL_INDICATOR_DARK_COLOR = QColor(96, 96, 96);
const QColor N_CHANNEL_INDICATOR_LIGHT_COLOR = QColor(Qt::white);

constexpr int kSwatchWhiteMarkerSize = 6;
} // namespace

ColorThumbnail::~ColorThumbnail() = default;

void ColorThumbnail::drawColorThumbnailOnPixmap(QPixmap& pixmap, const ZqColor& colour, int size, int indicators)
{
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawColorThumbnailBackground(painter, size);
    painter.setPen(OUTLINE_COLOR);
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's size, hence size -
    // 1: at size 13 the outline runs through pixels 0 to 12.
    painter.drawRect(QRect(0, 0, size - 1, size - 1));
    drawColorThumbnailFill(painter, colour, size);
    if (indicators & WhiteIndicator)
        drawColorThumbnailWhiteIndicator(painter, kSwatchWhiteMarkerSize, size, 0);
    if (indicators & NChannelIndicator)
        drawColorThumbnailNChannelIndicator(painter, QSize(size, size), 0, QSize(1, 4), colour);
}

void ColorThumbnail::drawColorThumbnailBackground(QPainter& painter, int size)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawRect(QRect(0, 0, size, size));
    // Top-right and bottom-left quarters; both rectangles reach past the swatch.
    painter.setBrush(QColor(Qt::lightGray));
    // At size 13 the half is 6, so grey covers rows 0 to 5 from column 6 on, and columns 0 to 5
    // from row 6 on. The pixmap's edge cuts off the excess; a larger surface would show it.
    painter.drawRect(QRect(size / 2, 0, size, size / 2));
    painter.drawRect(QRect(0, size / 2, size / 2, size));
}

void ColorThumbnail::drawColorThumbnailFill(QPainter& painter, const ZqColor& colour, int size)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.getQColor(true));
    // Without a pen the rectangle fills exactly its own size, pixels 1 to 11 at size 13, and
    // leaves the outline untouched.
    painter.drawRect(QRect(1, 1, size - 2, size - 2));
}

void ColorThumbnail::drawColorThumbnailWhiteIndicator(QPainter& painter, int markerSize, int size, int offset)
{
    // For size 13, marker 6 and offset 0, the corners are (7, 0), (12, 0) and (12, 5).
    const int right = size - offset - 1;
    QPolygon triangle;
    triangle << QPoint(size - offset - markerSize, offset) << QPoint(right, offset)
             << QPoint(right, offset + markerSize - 1) << QPoint(size - offset - markerSize, offset);
    painter.setPen(OUTLINE_COLOR);
    painter.setBrush(WHITE_INDICATOR_FILL_COLOR);
    painter.drawPolygon(triangle, Qt::OddEvenFill);
}

void ColorThumbnail::drawColorThumbnailNChannelIndicator(QPainter& painter, QSize area, int offset, QSize bars,
                                                         const ZqColor& colour)
{
    painter.setPen(getNChannelIndicatorColor(colour));
    painter.setBrush(QColor(Qt::white));
    // The width of bars is the thickness of each bar and its height their length. For a 13 x 13
    // area, offset 0 and bars of 1 x 4, the lines stand in columns 10 and 8 and cover rows 7 to
    // 10. The gap between them stays one pixel at any thickness.
    const int bottom = area.height() - offset - 3;
    const int top = area.height() - offset - 2 - bars.height();
    for (int i = 0; i < bars.width(); ++i) {
        const int first = area.width() - offset - 3 - i;
        const int second = area.width() - offset - bars.width() - 4 - i;
        painter.drawLine(first, bottom, first, top);
        painter.drawLine(second, bottom, second, top);
    }
}

QColor ColorThumbnail::getNChannelIndicatorColor(const ZqColor& colour)
{
    const double Y = colour.toYxy(ColorUtils::NoConfiguration, ColorUtils::HuelockProfileID(-1), -1).getY();
    if (Y < 0.7)
        return N_CHANNEL_INDICATOR_LIGHT_COLOR;
    return getNChannelIndicatorHighIntensityColor(colour);
}

QColor ColorThumbnail::getNChannelIndicatorHighIntensityColor(const ZqColor& colour)
{
    const int hue = colour.hue8();
    // Hues 25 to 200 get the dark shade at any saturation: hue 10 at saturation 0.8 gives white,
    // hue 60 at 0.8 gives grey.
    if (colour.saturationF() > 0.5 && (hue < 25 || hue > 200))
        return N_CHANNEL_INDICATOR_LIGHT_COLOR;
    return N_CHANNEL_INDICATOR_DARK_COLOR;
}

QPixmap ColorThumbnail::iconFromColor(const ZqColor& colour)
{
    // The markers are decided from the colour as given, before its conversion to a screen colour
    // below; the shade of the bars, however, follows the converted colour.
    int indicators = ZqColorPickerUtils::isxyColor(colour) ? WhiteIndicator : 0;
    if (colour.spec() == ZqColor::NChannel)
        indicators |= NChannelIndicator;
    QPixmap pixmap(ICON_SIZE, ICON_SIZE);
    pixmap.fill(Qt::transparent);
    drawColorThumbnailOnPixmap(pixmap, ZqColor(ZqColorPickerUtils::getScreenRepresentationColor(colour)), ICON_SIZE,
                               indicators);
    return pixmap;
}

} // namespace ZqColorPickerLib
