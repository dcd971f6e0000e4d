#pragma once

#include <QImage>
#include <QPointF>

class Effect;
class QPainter;
class QPoint;

// What the burst and the spiral share about a point of theirs placed as an
// offset (in map units) from the centre of the group's box: where its handle
// sits on the map and how it is marked, and the images sized from the group.
namespace PatternGeometry {

// How far a point may be shifted from the group's centre, either way: as far
// as a group reaches.
constexpr double kMaxShift = 35000.0;

// A shift as stored: held within reach of the map, with a warning naming the
// effect and the property, as a file, the clipboard or a script may hold any
// number; one that is no number at all reads as 0.
double heldShift(const Effect& effect, double shift, const char* property);

// A W x H image (sizes rounded up) of the format; null when either size is
// not positive or too large to address.
QImage imageOfSize(double W, double H, QImage::Format format);

// Whether the map point lies in the 30 x 30 pixel square round the point
// (edges included); false without a group.
bool overPoint(const Effect& effect, double offsetX, double offsetY, const QPoint& point);

// The edit widget's place: the centre of the group on the map moved to the point.
QPointF hotspot(Effect& effect, double offsetX, double offsetY);

// The point's marker in the group rectangle rect on the map (a white dot
// ringed in grey); the painter's pen and brush change.
void paintMarker(QPainter& painter, const Effect& effect, const QRectF& rect, double offsetX, double offsetY);

} // namespace PatternGeometry
