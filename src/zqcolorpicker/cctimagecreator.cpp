/*
 * Paints the fixed artwork of a chromaticity picture: a curve over all temperatures, lines of
 * constant temperature with labels, and a whited-out corner. The drawing methods turn temperature
 * and tint into pixels through the conversions at the end, which forward to one shared screen
 * representation, so artwork and pointer handling use the same mapping. Each drawing pass opens
 * its own painter on the image, so no other painter may be active on it. The corner is filled with
 * opaque white and belongs before the curve and the lines, or it would cover whatever they draw
 * there.
 */
#include "zqcolorpicker/cctimagecreator.h"

#include "zqcolorpicker/colorscreenrepresentation.h"

#include "zqcolor/cctimageutils.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QPainter>
#include <QPolygon>

namespace ZqColorPickerLib {

const QColor CCTImageCreator::BBC_LINE_COLOR = QColor(Qt::black);
// Copies the colour defined just above. Definitions in one source file are initialised from top to
// bottom, so this line has to stay below BBC_LINE_COLOR.
const QColor CCTImageCreator::GAMUT_OUTLINE_COLOR = CCTImageCreator::BBC_LINE_COLOR;
const QColor CCTImageCreator::ISO_LINE_LABEL_COLOR = QColor(Qt::black);
const QString CCTImageCreator::ISO_LINE_LABEL_FONT_FAMILY = QStringLiteral("Arial");
const QString CCTImageCreator::ISO_LINE_LABEL_FORMAT_STRING = QStringLiteral("%1 K");

namespace {
// The xy chromaticities of the sRGB red and green primaries; the line between them is one side of
// the gamut triangle.
const QPointF kRedPrimary(0.64, 0.33);
const QPointF kGreenPrimary(0.30, 0.60);

// Fetched anew on each call instead of being kept, and used without a null test, so the instance
// has to be available whenever something is drawn or converted.
ColorScreenRepresentation* screen()
{
    return ColorScreenRepresentation::instance();
}
} // namespace

// ---------------------------------------------------------------------------
// Pens

void CCTImageCreator::setupPainterForBBCLines(QPainter& painter)
{
    painter.setPen(QPen(QBrush(BBC_LINE_COLOR, Qt::SolidPattern), BBC_LINE_WIDTH, Qt::SolidLine, Qt::RoundCap,
                        Qt::BevelJoin));
    painter.setRenderHint(QPainter::Antialiasing, true);
}

void CCTImageCreator::setupPainterForIsoLineText(QPainter& painter)
{
    painter.setPen(ISO_LINE_LABEL_COLOR);
    painter.setBrush(QBrush(ISO_LINE_LABEL_COLOR, Qt::SolidPattern));
    painter.setFont(QFont(ISO_LINE_LABEL_FONT_FAMILY, ISO_LINE_LABEL_POINT_SIZE, QFont::Light, false));
    painter.setRenderHint(QPainter::Antialiasing, true);
}

// ---------------------------------------------------------------------------
// The artwork

void CCTImageCreator::drawBlackBodyCurve(QImage* image) const
{
    QPainter painter(image);
    painter.save();
    setupPainterForBBCLines(painter);
    QPolygon curve;
    const int step = ColorScreenRepresentation::getCCTStepSize();
    // The + 1 counts both ends of the range: from 2000 K to 10000 K in steps of 100 K makes 8000 /
    // 100 + 1 = 81 points. The step has to be positive, since it divides here and ends the loop
    // below.
    curve.reserve((ColorScreenRepresentation::getMaxCCT() - ColorScreenRepresentation::getMinCCT()) / step + 1);
    for (int cct = ColorScreenRepresentation::getMinCCT(); cct <= ColorScreenRepresentation::getMaxCCT(); cct += step)
        curve << getPointFromCCT(cct, image);
    painter.drawPolyline(curve);
    painter.restore();
}

// One painter serves all the lines. The two helpers save and restore its state themselves, so the
// pen and font of one do not leak into the next. A label is painted right after its own line and
// therefore lies on top of it.
void CCTImageCreator::drawIsoLines(QImage* image) const
{
    QPainter painter(image);
    for (int i = 0; i < ColorScreenRepresentation::numIsoLines(); ++i) {
        const IsoLineAttributes attributes = ColorScreenRepresentation::getIsoLineAttributes(i);
        drawIsoLine(painter, image, attributes);
        drawIsoLineLabel(painter, image, attributes);
    }
}

void CCTImageCreator::drawIsoLine(QPainter& painter, QImage* image, const IsoLineAttributes& attributes) const
{
    if (!attributes.drawLine)
        return;
    const int cct = attributes.cct;
    // The low end scales the one minimum tint shared by all temperatures, while the high end
    // scales the limit of this temperature. Both conversions cut toward zero, so with a fraction
    // of up to 1 the line stays within its limits: 25 at a fraction of 0.5 gives 12.
    const int lowTint = int(ColorScreenRepresentation::getMinTint() * attributes.tintFraction);
    const int highTint = int(screen()->getMaxValidTintForCCT(cct) * attributes.tintFraction);
    painter.save();
    setupPainterForBBCLines(painter);
    painter.drawLine(getPointFromCCTAndTint(cct, lowTint, image), getPointFromCCTAndTint(cct, highTint, image));
    painter.restore();
}

void CCTImageCreator::drawIsoLineLabel(QPainter& painter, QImage* image, const IsoLineAttributes& attributes) const
{
    if (!attributes.drawLine || !attributes.drawLabel)
        return;
    painter.save();
    setupPainterForIsoLineText(painter);
    const QString text = ISO_LINE_LABEL_FORMAT_STRING.arg(attributes.cct);
    // Has to follow the font setup above, because the metrics are those of the painter's current
    // font.
    const QFontMetrics metrics = painter.fontMetrics();
    const int w = metrics.horizontalAdvance(text);
    const int h = metrics.height();
    const int cct = attributes.cct;
    QPoint anchor;
    int y = 0;
    if (attributes.labelAtMaxTint) {
        // The same expression as the high end in drawIsoLine, so that the label hangs on the end
        // of its line. Change both together, and likewise the low end below.
        anchor = getPointFromCCTAndTint(cct, int(screen()->getMaxValidTintForCCT(cct) * attributes.tintFraction),
                                        image);
        // Pixel y grows downward and drawText takes the baseline, so a positive offset moves the
        // label away from the line at either end. With the anchor at y 500, an offset of 10 and a
        // text height of 60, the baseline is 460 here and 570 in the other branch.
        y = anchor.y() - attributes.labelOffsetY - h / 2;
    } else {
        anchor = getPointFromCCTAndTint(cct, int(ColorScreenRepresentation::getMinTint() * attributes.tintFraction),
                                        image);
        y = anchor.y() + attributes.labelOffsetY + h;
    }
    // Centres the text on the anchor before the horizontal offset is applied.
    const int x = anchor.x() + attributes.labelOffsetX - w / 2;
    painter.drawText(QPoint(x, y), text);
    painter.restore();
}

void CCTImageCreator::drawGamutBorders(QImage* image) const
{
    // The image has to show exactly the screen representation's current xy window; for another
    // window the overload with a rectangle is needed.
    drawGamutBorders(image, screen()->getxyRect());
}

void CCTImageCreator::drawGamutBorders(QImage* image, const QRectF& xyRect)
{
    drawGreenRedGamutBorder(image, xyRect);
}

void CCTImageCreator::drawGreenRedGamutBorder(QImage* image, const QRectF& xyRect)
{
    // In a window whose top is y 0.5 and whose right edge is x 0.55, this side crosses the top at
    // about (0.426, 0.5) and the right edge at about (0.55, 0.401). Those two points and the
    // window's top right corner span the triangle to white out.
    const QLineF redGreen(kRedPrimary, kGreenPrimary);
    const double x = xyRect.x();
    const double y = xyRect.y();
    const QLineF topEdge(x, y, x + xyRect.width(), y);
    // The height is negative, so adding it leads from the top down to the lower y of the window.
    const QLineF rightEdge(x + xyRect.width(), y, x + xyRect.width(), y + xyRect.height());
    QPointF top, right;
    if (CCTImageUtils::linesIntersect(redGreen, topEdge, &top)
        && CCTImageUtils::linesIntersect(redGreen, rightEdge, &right))
        drawGamutBorderLine(image, xyRect, top, right);
}

void CCTImageCreator::drawGamutBorderLine(QImage* image, const QRectF& xyRect, QPointF top, QPointF right)
{
    const QRect rect = image->rect();
    const QPoint corner = rect.topRight();
    QPolygon cutOff;
    // Starts and ends at the corner to close the triangle. The pen then outlines its two sides
    // along the picture border as well as the gamut side.
    cutOff << corner << CCTImageUtils::getPointFromxy(top.x(), top.y(), xyRect, rect)
           << CCTImageUtils::getPointFromxy(right.x(), right.y(), xyRect, rect) << corner;
    QPainter painter(image);
    painter.save();
    painter.setPen(QPen(QBrush(GAMUT_OUTLINE_COLOR, Qt::SolidPattern), GAMUT_OUTLINE_WIDTH, Qt::SolidLine,
                        Qt::RoundCap, Qt::BevelJoin));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawPolygon(cutOff, Qt::OddEvenFill);
    painter.restore();
}

// ---------------------------------------------------------------------------
// Conversions, as the screen representation maps them

bool CCTImageCreator::getxyFromCCTAndTint(int cct, int tint, double& x, double& y)
{
    return ColorScreenRepresentation::getxyFromCCTAndTint(cct, tint, x, y);
}

QPoint CCTImageCreator::getPointFromCCT(int cct, const QImage* image) const
{
    return screen()->getPointFromCCT(cct, image);
}

QPoint CCTImageCreator::getPointFromCCTAndTint(int cct, int tint, const QImage* image) const
{
    return screen()->getPointFromCCTAndTint(cct, tint, image);
}

QPoint CCTImageCreator::getPointFromxy(double x, double y, const QImage* image) const
{
    return screen()->getPointFromxy(x, y, image);
}

void CCTImageCreator::getxyFromPoint(QPoint point, double& x, double& y, const QImage* image) const
{
    screen()->getxyFromPoint(point, x, y, image);
}

QPoint CCTImageCreator::getClosestBasePointInValidxyScreenArea(QPoint point) const
{
    // Takes no image, unlike the conversions above, so a caller with a scaled picture has to
    // convert its point to base pixels first.
    return screen()->getClosestBasePointInValidxyScreenArea(point);
}

bool CCTImageCreator::pointIsWithinValidxyScreenArea(QPoint point) const
{
    return screen()->pointIsWithinValidxyScreenArea(point);
}

} // namespace ZqColorPickerLib
