#pragma once

#include "zqcolorpicker/cctcoordinatevalidator.h"

#include <QImage>
#include <QPoint>

class QPainter;

namespace ZqColorPickerLib {

// The fixed artwork of the white page's xy surface, drawn onto a copy of the
// screen representation's base picture: the corner beyond the red-green edge
// of the sRGB gamut whited out, the black-body curve, and the iso-temperature
// lines with their "%1 K" labels. Also the surface's conversions between
// temperature and tint, xy and picture pixels, which are those of the screen
// representation, so that the artwork and the surface agree on every pixel.
// No state of its own.
class CCTImageCreator
{
public:
    using IsoLineAttributes = CCTCoordinateValidator::IsoLineAttributes;

    // Each opens its own painter on the image.
    void drawGamutBorders(QImage* image) const;
    // The same cut-off for an image that shows another window of the xy plane
    // (top-left corner, negative height); nothing when the red-green side of
    // the gamut misses the window's top or right edge.
    static void drawGamutBorders(QImage* image, const QRectF& xyRect);
    void drawBlackBodyCurve(QImage* image) const;
    void drawIsoLines(QImage* image) const;

    void drawIsoLine(QPainter& painter, QImage* image, const IsoLineAttributes& attributes) const;
    void drawIsoLineLabel(QPainter& painter, QImage* image, const IsoLineAttributes& attributes) const;

    static void setupPainterForBBCLines(QPainter& painter);
    static void setupPainterForIsoLineText(QPainter& painter);

    static bool getxyFromCCTAndTint(int cct, int tint, double& x, double& y);
    QPoint getPointFromCCT(int cct, const QImage* image) const;
    QPoint getPointFromCCTAndTint(int cct, int tint, const QImage* image) const;
    QPoint getPointFromxy(double x, double y, const QImage* image) const;
    void getxyFromPoint(QPoint point, double& x, double& y, const QImage* image) const;
    // These two work in pixels of the base picture only.
    QPoint getClosestBasePointInValidxyScreenArea(QPoint point) const;
    bool pointIsWithinValidxyScreenArea(QPoint point) const;

    static const QColor BBC_LINE_COLOR;
    static const QColor GAMUT_OUTLINE_COLOR;
    static const QColor ISO_LINE_LABEL_COLOR;
    static const QString ISO_LINE_LABEL_FONT_FAMILY;
    static const QString ISO_LINE_LABEL_FORMAT_STRING;
    static constexpr double BBC_LINE_WIDTH = 6.0;
    static constexpr double GAMUT_OUTLINE_WIDTH = 4.0;
    static constexpr int ISO_LINE_LABEL_POINT_SIZE = 42;

private:
    // Whites out the corner beyond where the red-green side of the gamut
    // crosses the window's top and right edges.
    static void drawGreenRedGamutBorder(QImage* image, const QRectF& xyRect);
    static void drawGamutBorderLine(QImage* image, const QRectF& xyRect, QPointF top, QPointF right);
};

} // namespace ZqColorPickerLib
