/*
 * Converts between xy chromaticity and pixels of an image showing an xy window, linearly on each
 * axis and with y flipped, because pixel rows grow downward. CCT and tint requests are clamped,
 * turned into xy by CCTUtils and then scaled by getPointFromxy.
 */
#include "cctimageutils.h"

#include "zqcolor/cctutils.h"

#include <cmath>

QPoint CCTImageUtils::getPointFromxy(double x, double y, const QRectF& window, const QRect& image)
{
    // Adding 0.5 before the floor rounds to the nearest pixel: in an image 200 wide, a window
    // starting at x 0.2 and 0.4 wide puts x 0.3 at pixel 50.
    return QPoint(int(std::floor(image.width() * (x - window.x()) / getxyRectWidth(window) + 0.5)),
                  int(std::floor(image.height() * (window.y() - y) / getxyRectHeight(window) + 0.5)));
}

void CCTImageUtils::getxyFromPoint(double& x, double& y, const QRectF& window, const QPoint& p, const QRect& image)
{
    x = window.x() + (p.x() / double(image.width())) * getxyRectWidth(window);
    y = window.y() - (p.y() / double(image.height())) * getxyRectHeight(window);
}

QPoint CCTImageUtils::getPointFromCCTAndTint(int cct, int tint, const QRectF& window, const QRect& image)
{
    return getPointFromCCTAndUnboundedTint(cct, qBound(CCTUtils::getMinTint(), tint, CCTUtils::getMaxTint()),
                                           window, image);
}

QPoint CCTImageUtils::getPointFromCCTAndUnboundedTint(int cct, int tint, const QRectF& window, const QRect& image)
{
    double x = 0, y = 0;
    // The clamp keeps the CCT within the limits CCTUtils accepts; outside them x and y would come
    // back as 0.
    CCTUtils::getxyFromCCTAndTint(qBound(CCTUtils::getMinCCT(), cct, CCTUtils::getMaxCCT()), tint, x, y);
    return getPointFromxy(x, y, window, image);
}

QPoint CCTImageUtils::getPointFromCCT(int cct, const QRectF& window, const QRect& image)
{
    return getPointFromCCTAndTint(cct, 0, window, image);
}

QPoint CCTImageUtils::roundPoint(const QPointF& p)
{
    return QPoint(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
}

double CCTImageUtils::getxyRectWidth(const QRectF& window)
{
    return std::fabs(window.width());
}

double CCTImageUtils::getxyRectHeight(const QRectF& window)
{
    return std::fabs(window.height());
}

bool CCTImageUtils::linesIntersect(const QLineF& a, const QLineF& b, QPointF* point)
{
    // A crossing on the extension of either segment does not count.
    return a.intersects(b, point) == QLineF::BoundedIntersection;
}
