// How a group draws itself in each editing state: the filled outline, the
// name, the node numbers, the excluded-node marks, the frame and the handles.
// Everything is in map-view pixels.
#include "group.h"

#include "vector2.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QRegion>

namespace {

// Square caps run half the pen width past a line's end, so a 2-pixel pen reaches 1 pixel further.
// Joins are bevelled unless the caller asks otherwise, as paintFrame does to keep its corners
// sharp.
QPen solidPen(const QColor& color, double width, Qt::PenStyle style = Qt::SolidLine,
              Qt::PenJoinStyle join = Qt::BevelJoin)
{
    return QPen(QBrush(color, Qt::SolidPattern), width, style, Qt::SquareCap, join);
}

QColor withAlpha(Qt::GlobalColor c, int alpha)
{
    QColor color(c);
    color.setAlpha(alpha);
    return color;
}

} // namespace

QRegion Group::visibleArea(QPainter& painter) const
{
    // On the map's own paint event only what is on screen counts; an image
    // or a printer page (printing, rendering) shows all it holds.
    MapWidget* map = mapWidget();
    QPaintDevice* device = painter.device();
    if (map && device == map)
        return map->visibleRegion();
    if (device)
        return QRegion(0, 0, device->width(), device->height());
    // With no device the region is empty, so paintNodeOrder finds no node intersecting it and
    // draws no numbers.
    return QRegion();
}

// Works in absolute view pixels and leaves the painter's transform alone, so it must not be called
// on a painter already translated to the group.
void Group::paintFilledOutline(QPainter& painter, const QColor& fill)
{
    double tx = 0;
    double ty = 0;
    m_vector->topLeft(tx, ty);
    // translated() returns a shifted copy, so the path held by the vector stays where it is.
    const QPainterPath path =
        m_vector->painterPath(m_map.scale(1.0))->translated(m_map.toApparentX(m_x + tx), m_map.toApparentY(m_y + ty));
    painter.fillPath(path, QBrush(fill));
    painter.save();
    // A pen of width 0 is cosmetic: one pixel wide at any zoom. The surrounding save and restore
    // keep the caller's own pen and brush.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// Leaves its bold font and half-transparent pen set on the painter, so callers draw the name last
// and then restore.
void Group::paintNameLabel(QPainter& painter, const QColor& color, const QPointF& baseline)
{
    QFont font = painter.font();
    const double size = m_map.scale(32.0);
    // The name never gets smaller than 10 pixels: a scaled size of 8.4 gives 10, while 32.7 is cut
    // to 32.
    font.setPixelSize(size > 10 ? int(size) : 10);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    QColor pen = color;
    pen.setAlpha(150);
    painter.setPen(pen);
    painter.drawText(baseline, m_name);
}

// Draws with the pen the caller has set, but changes the font, which the caller's restore puts
// back.
void Group::paintNodeOrder(QPainter& painter)
{
    const double s26 = m_map.scale(26.0);
    if (s26 < 15)
        return; // numbers only from this zoom on
    const QRegion visible = visibleArea(painter);
    QFont font = painter.font();
    // No node has a width of -1, so the first one always sets the font; after that it changes only
    // when the width does.
    double lastWidth = -1;
    for (OrderedNode* entry : coveredNodes()) {
        Node* node = entry->getNode();
        const double w = node->width();
        const double h = node->height();
        if (w != lastWidth) {
            // Narrow nodes get relatively larger digits: a width of 30 gives 30 / 2.5 = 12 before
            // scaling, a width of 20 gives about 13.3. The lower bound of 1 is there because
            // setPixelSize needs a size above zero.
            font.setPixelSize(qMax(1, int(m_map.scale(w / (w > 25 ? 2.5 : 1.5)))));
            painter.setFont(font);
            lastWidth = w;
        }
        const QPointF corner = m_map.toApparentCoords(QPointF(node->x(), node->y()));
        QPointF c = m_map.toApparentCoords(QPointF(node->x() + w / 2, node->y() + h / 2));
        const Fixture* fixture = node->fixture();
        // A rotated fixture turns its nodes about their top-left corner, so the centre is turned
        // the same way to keep the number in the middle of the node.
        if (fixture)
            c = rotatePoint(c, corner, -fixture->rotation());
        const QPointF topLeft = m_map.toApparentCoords(QPointF(int(node->x()), int(node->y())));
        const QRect onScreen(QPoint(qRound(topLeft.x()), qRound(topLeft.y())),
                             QSize(int(m_map.scale(w)), int(m_map.scale(h))));
        if (!visible.intersects(onScreen))
            continue;
        // The box is centred on c and may be wider than the node, leaving room for long numbers.
        // With s26 = 20 and c = (100, 100) it starts at (60, 80) and measures 80 by 40.
        const QRect label(int(c.x() - 2 * s26), int(c.y() - s26), int(4 * s26), int(2 * s26));
        painter.drawText(label, Qt::AlignCenter, QStringLiteral("%1").arg(entry->getOrderNumber()));
    }
}

// Uses the caller's pen for the outline and cross and the caller's brush for the fill, so both
// must be set beforehand.
void Group::paintExcludedNodes(QPainter& painter)
{
    const QList<Node*> covered = orderedNodeNodes(allCoveredNodes());
    for (OrderedNode* entry : std::as_const(m_excludedNodes)) {
        Node* node = entry->getNode();
        if (!covered.contains(node))
            continue; // no longer covered: no mark
        const Fixture* fixture = node->fixture();
        if (fixture && fixture->rotation() != 0.0) {
            // The polygon is already in view pixels, as nodeUnder also assumes, so it is not
            // converted like the plain rectangle below.
            const QPolygonF p = node->polygon();
            painter.drawPolygon(p, Qt::OddEvenFill);
            // The diagonals need four corners; at() must not be given an index past the end.
            if (p.size() >= 4) {
                painter.drawLine(p.at(0), p.at(2));
                painter.drawLine(p.at(1), p.at(3));
            }
        } else {
            const QRectF r = m_map.toApparentCoords(QRectF(node->x(), node->y(), node->width(), node->height()));
            painter.drawRect(r);
            painter.drawLine(r.topLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomLeft());
        }
    }
}

void Group::paintFrame(QPainter& painter)
{
    painter.setPen(solidPen(Qt::darkGray, 3.0, Qt::DashLine, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    // The margin is added in map units before conversion, so it grows with the zoom. With m_x = 10
    // and a width of 50, the frame runs from 7 to 63.
    painter.drawRect(m_map.toApparentCoords(QRectF(m_x - 3, m_y - 3, width() + 6, height() + 6)));
}

void Group::paintResizeHandles(QPainter& painter)
{
    painter.setPen(solidPen(Qt::darkGray, 3.0));
    painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    for (int handle : {Top, Left, Right, Bottom, TopLeft, TopRight, BottomRight, BottomLeft}) {
        // Only the centre of the handle rectangle is used; the circle is 13 pixels across at every
        // zoom.
        const QPointF c = handleRect(handle).center();
        painter.drawEllipse(QRect(int(c.x() - 6.5), int(c.y() - 6.5), 13, 13));
    }
    const QRectF r = m_map.toApparentCoords(QRectF(m_x, m_y, width(), height()));
    painter.setBrush(QBrush(Qt::lightGray, Qt::SolidPattern));
    painter.drawEllipse(QRectF(r.left() + r.width() / 2 - 6.5, r.top() + r.height() / 2 - 6.5, 13, 13));
}

void Group::on_sm_paintActive(QPainter& painter)
{
    painter.save();
    painter.setClipRegion(visibleArea(painter));
    paintFilledOutline(painter, withAlpha(Qt::magenta, 200));
    // This pen serves both the numbers and the excluded-node marks, so it has to be set before
    // either is drawn.
    painter.setPen(solidPen(QColor(Qt::darkMagenta).darker(150), 2.0));
    paintNodeOrder(painter);
    painter.setBrush(QBrush(Qt::darkMagenta, Qt::SolidPattern));
    paintExcludedNodes(painter);
    paintFrame(painter);
    paintResizeHandles(painter);
    paintNameLabel(painter, Qt::darkMagenta,
                   QPointF(int(m_map.toApparentX(m_x)), int(m_map.toApparentY(m_y + height()) - 6)));
    painter.restore();
}

void Group::on_sm_paintInactive(QPainter& painter)
{
    painter.save();
    painter.setClipRegion(visibleArea(painter));
    paintFilledOutline(painter, withAlpha(Qt::lightGray, 200));
    paintNameLabel(painter, Qt::darkGray,
                   QPointF(int(m_map.toApparentX(m_x)), int(m_map.toApparentY(m_y + height()) - 6)));
    painter.restore();
}

void Group::on_sm_paintOutline(QPainter& painter)
{
    // Built on the first call and shared by all groups afterwards.
    static const QPen outlinePen = solidPen(Qt::gray, 0.3);
    painter.save();
    // From here on coordinates are relative to the group's corner, which is why the name's
    // baseline below starts at x = 0.
    painter.translate(m_map.toApparentCoords(QPointF(m_x, m_y)));
    painter.setPen(outlinePen);
    painter.setBrush(QBrush(Qt::transparent, Qt::SolidPattern));
    painter.drawPath(*m_vector->painterPath(m_map.scale(1.0)));
    paintNameLabel(painter, Qt::darkGray, QPointF(0, int(m_map.scale(height()) - 6)));
    painter.restore();
}

void Group::on_sm_paintEditMode(QPainter& painter)
{
    painter.save();
    painter.translate(m_map.toApparentCoords(QPointF(m_x, m_y)));
    painter.setPen(solidPen(Qt::darkGreen, 2.0));
    painter.setBrush(QBrush(withAlpha(Qt::green, 200), Qt::SolidPattern));
    const double s = m_map.scale(1.0);
    painter.drawPath(*m_vector->painterPath(s));
    // Needs the same translation and scale as the path above, so it runs before the restore.
    m_vector->paintEditDecoration(painter, s);
    painter.restore();
}

void Group::on_sm_paintChangeNodeOrder(QPainter& painter)
{
    painter.save();
    const QPointF origin = m_map.toApparentCoords(QPointF(m_x, m_y));
    painter.translate(origin);
    painter.setPen(solidPen(Qt::blue, 3.0));
    painter.setBrush(QBrush(QColor(128, 128, 255, 200), Qt::SolidPattern));
    painter.drawPath(*m_vector->painterPath(m_map.scale(1.0)));
    // The two calls below compute absolute view positions. With the origin at (100, 50) still
    // applied, a node at (120, 60) would be drawn at (220, 110).
    painter.translate(-origin);
    paintNodeOrder(painter);
    paintExcludedNodes(painter);
    painter.restore();
}

void Group::on_sm_paintExcludeNodes(QPainter& painter)
{
    painter.save();
    // Fully opaque here, whereas the active state fills with alpha 200 and lets the map show
    // through.
    paintFilledOutline(painter, QColor(Qt::magenta));
    painter.setPen(solidPen(QColor(Qt::darkMagenta).darker(150), 2.0));
    paintNodeOrder(painter);
    painter.setBrush(QBrush(Qt::darkMagenta, Qt::SolidPattern));
    paintExcludedNodes(painter);
    paintNameLabel(painter, Qt::darkMagenta,
                   QPointF(int(m_map.toApparentX(m_x)), int(m_map.toApparentY(m_y + height()) - 6)));
    painter.restore();
}
