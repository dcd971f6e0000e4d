#pragma once

#include <QLineF>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

// Maps CCTs, tints and xy points to pixels of an image that shows a window of
// the xy plane, and back. A window's y is its top (largest) y and its height is
// negative, as the picker's images are laid out.
class CCTImageUtils
{
public:
    static QPoint getPointFromxy(double x, double y, const QRectF& window, const QRect& image);
    static void getxyFromPoint(double& x, double& y, const QRectF& window, const QPoint& p, const QRect& image);
    static QPoint getPointFromCCTAndTint(int cct, int tint, const QRectF& window, const QRect& image);
    static QPoint getPointFromCCTAndUnboundedTint(int cct, int tint, const QRectF& window, const QRect& image);
    static QPoint getPointFromCCT(int cct, const QRectF& window, const QRect& image);
    static QPoint roundPoint(const QPointF& p);
    static double getxyRectWidth(const QRectF& window);
    static double getxyRectHeight(const QRectF& window);
    static bool linesIntersect(const QLineF& a, const QLineF& b, QPointF* point);
};
