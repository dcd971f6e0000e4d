/*
 * Maps a point kept as an offset from a group's centre to its place on the map, and holds such
 * offsets and image sizes to usable ranges. The hit test, the widget's place and the marker each
 * scale the offset for themselves, so a change to that mapping belongs in all three.
 */
#include "effects/patterngeometry.h"

#include "effects/effect.h"
#include "groups/group.h"
#include "map/ipanandscale.h"

#include <QDebug>
#include <QPainter>
#include <QRect>

#include <climits>
#include <cmath>

namespace PatternGeometry {

double heldShift(const Effect& effect, double shift, const char* property)
{
    // NaN is unequal even to itself, so the comparison below also reports a NaN replaced by 0.
    const double held = std::isnan(shift) ? 0.0 : qBound(-kMaxShift, shift, kMaxShift);
    if (held != shift)
        qWarning().noquote() << Effect::tr("Effect %1 (%2): %3 %4 outside %5 to %6, clamped into that range.")
                                    .arg(effect.uid(), effect.effectTypeName(), QLatin1String(property),
                                         QString::number(shift))
                                    .arg(-kMaxShift)
                                    .arg(kMaxShift);
    return held;
}

QImage imageOfSize(double W, double H, QImage::Format format)
{
    const double w = std::ceil(W);
    const double h = std::ceil(H);
    // The negated form also catches NaN, which fails every comparison; 10.2 x 0.5 gives an 11 x 1
    // image.
    if (!(w > 0.0 && h > 0.0 && w <= double(INT_MAX) && h <= double(INT_MAX)))
        return QImage();
    return QImage(int(w), int(h), format);
}

bool overPoint(const Effect& effect, double offsetX, double offsetY, const QPoint& point)
{
    Group* g = effect.group();
    IPanAndScale* ps = effect.panAndScale();
    if (!g || !ps)
        return false;
    const int x0 = int(ps->toApparentX(g->x() + offsetX) + ps->scale(g->width()) * 0.5 - 15);
    const int y0 = int(ps->toApparentY(g->y() + offsetY) + ps->scale(g->height()) * 0.5 - 15);
    return QRect(x0, y0, 30, 30).contains(point);
}

QPointF hotspot(Effect& effect, double offsetX, double offsetY)
{
    // The qualified call takes Effect's own hotspot, whatever a subclass defines.
    return effect.Effect::editWidgetHotspot() + effect.panAndScale()->scale(QPointF(offsetX, offsetY));
}

void paintMarker(QPainter& painter, const Effect& effect, const QRectF& rect, double offsetX, double offsetY)
{
    const QPointF at = rect.center() + effect.panAndScale()->scale(QPointF(offsetX, offsetY));
    effect.paintEditDecorationCenterPoint(painter, QRectF(at, QSizeF()));
}

} // namespace PatternGeometry
