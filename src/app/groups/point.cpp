/*
 * Holds a path point as a lasting position and a temporary drag offset. Their sum, pt(), is what
 * painting, saving and the path's segments read. moveBy and moveTo change the position, dragBy and
 * dragTo the offset; these four and setSelected emit dirty, which a path holding the point passes
 * on. Reading goes through pointFromElement, which creates the point by its stored type and then
 * lets it load itself.
 */
#include "point.h"

#include "bezierhandlehotspot.h"
#include "pointfactory.h"
#include "pointhotspot.h"
#include "project/finiteattribute.h"
#include "project/xmltree.h"
#include "undo/pointmovebycommand.h"
#include "undo/pointmovetocommand.h"
#include "undo/selectpointcommand.h"
#include "zqcommon/enumcheck.h"

#include <QPainter>
#include <QtMath>

static const QString POINT_ROOT_ELEMENT = QStringLiteral("Point");
static const QString POINT_TYPE_ATTRIBUTE = QStringLiteral("type");
static const QString POINT_PTX_ATTRIBUTE = QStringLiteral("ptx");
static const QString POINT_PTY_ATTRIBUTE = QStringLiteral("pty");

Point::Point(QObject* parent) : QObject(parent)
{
    m_hotspots.append(new PointHotspot(*this));
}

Point::Point(QObject* parent, double x, double y) : Point(parent)
{
    m_position = QPointF(x, y);
}

Point::Point(QObject* parent, const Point& src, const QPointF& offset, double sx, double sy) : Point(parent)
{
    // Scaling is about the origin and comes before the offset: x = 5 with sx = 2 and an offset of
    // 10 gives 20. A drag in progress on the source is not copied.
    m_position = offset + QPointF(sx * src.m_position.x(), sy * src.m_position.y());
}

Point::~Point()
{
    // The point owns its hotspots, which were made with a reference to it.
    qDeleteAll(m_hotspots);
}

QDomElement Point::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement e = doc.createElement(POINT_ROOT_ELEMENT);
    e.setAttribute(POINT_TYPE_ATTRIBUTE, m_type);
    const QPointF p = pt();
    // Seventeen significant digits are enough for a double to be read back exactly.
    e.setAttribute(POINT_PTX_ATTRIBUTE, QString::number(p.x(), 'g', 17));
    e.setAttribute(POINT_PTY_ATTRIBUTE, QString::number(p.y(), 'g', 17));
    ok = true;
    return e;
}

bool Point::loadElement(const XmlElement& element, QString& error)
{
    if (element.tagName() != POINT_ROOT_ELEMENT)
        return false;
    double x = 0.0;
    double y = 0.0;
    if (!readFiniteAttribute(element, POINT_PTX_ATTRIBUTE, QStringLiteral("0.0"), x, error)
        || !readFiniteAttribute(element, POINT_PTY_ATTRIBUTE, QStringLiteral("0.0"), y, error))
        return false;
    // Assigned only once both coordinates have been read, so a failed load leaves the old
    // position.
    m_position = QPointF(x, y);
    return true;
}

Point* Point::copy(QObject* parent, const QPointF& offset, double sx, double sy) const
{
    return new Point(parent, *this, offset, sx, sy);
}

void Point::paintAnchor(QPainter& painter, double scale) const
{
    const QPointF p = pt();
    // Only the centre is scaled; the square stays 8 units wide. A point at 10 with scale 2 is
    // drawn from 16 to 24.
    const QRect r(int(scale * p.x() - 4), int(scale * p.y() - 4), 8, 8);
    if (m_selected) {
        painter.setPen(QPen(QBrush(Qt::black), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(QBrush(Qt::white));
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::black));
    }
    painter.drawRect(r);
}

void Point::paint(QPainter& painter, double scale) const
{
    painter.save();
    paintAnchor(painter, scale);
    painter.restore();
}

bool Point::hits(const QPointF& position, double x, double y)
{
    // The rectangle is offset by -2, not -4: the hit area lies mostly right of
    // and below the click, so the click may fall up to 6 units left or above.
    const QRectF r(x - 2, y - 2, 8, 8);
    return position.x() >= r.left() && position.x() <= r.right() && position.y() >= r.top()
        && position.y() <= r.bottom();
}

bool Point::contains(double x, double y)
{
    return hits(m_position, x, y);
}

bool Point::click(double x, double y)
{
    if (!contains(x, y))
        return false;
    auto* command = new SelectPointCommand(nullptr, this, true);
    command->execute();
    return true;
}

void Point::moveBy(const QPointF& delta)
{
    m_position += delta;
    emit dirty();
}

void Point::moveTo(const QPointF& position)
{
    m_position = position;
    emit dirty();
}

void Point::startDragging()
{
    m_dragOffset = QPointF();
}

void Point::dragBy(const QPointF& delta)
{
    // Steps add up here, whereas dragTo replaces the whole offset. From x = 10, two steps of 3
    // show the point at 16.
    m_dragOffset += delta;
    emit dirty();
}

void Point::dragTo(const QPointF& offset)
{
    m_dragOffset = offset;
    emit dirty();
}

void Point::stopDragging()
{
    // Dropping the offset puts the point back where the drag began; a lasting change needs moveBy
    // or moveTo. No dirty is emitted here.
    m_dragOffset = QPointF();
}

QPointF Point::pt() const
{
    return m_position + m_dragOffset;
}

QPointF Point::cl() const
{
    // Both control points coincide with the point itself, so a segment between two such points is
    // a straight line.
    return pt();
}

QPointF Point::cr() const
{
    return pt();
}

int Point::numHotspots() const
{
    return 1;
}

Hotspot* Point::hotspotAt(int index)
{
    Q_ASSERT_X(index >= 0 && index < numHotspots(), "Point::hotspotAt", "index out of range");
    return m_hotspots.at(index);
}

void Point::setSelected(bool selected)
{
    m_selected = selected;
    // The geometry is unchanged, but the anchor is painted differently when selected.
    emit dirty();
}

bool Point::selected() const
{
    return m_selected;
}

XmlElement Point::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(POINT_ROOT_ELEMENT);
}

bool Point::pointFromElement(XmlElement& element, QObject* parent, QString& error, Point*& point)
{
    point = nullptr;
    // A null element is the end of the list, not an error: the result is true with a null point.
    if (element.isNull())
        return true;
    const PointFactory::Type type = ZqCommonUtils::checkedEnum(
        element.attribute(POINT_TYPE_ATTRIBUTE, QStringLiteral("0")), PointFactory::PlainPoint, PointFactory::Bezier,
        PointFactory::PlainPoint, [] { return QStringLiteral("%1 \"%2\"").arg(POINT_ROOT_ELEMENT, POINT_TYPE_ATTRIBUTE); });
    point = PointFactory::createPoint(parent, type);
    // On failure the new point stays in the out parameter for the caller to delete, and element
    // does not move on.
    if (!point->loadElement(element, error))
        return false;
    element = element.nextSiblingElement(POINT_ROOT_ELEMENT);
    return true;
}

// Hands the command back without executing it, unlike click, which runs its own at once.
Command* Point::createSelectPointCommand(QObject* parent, bool select)
{
    return new SelectPointCommand(parent, this, select);
}

Command* Point::createPointMoveToCommand(QObject* parent, const QPointF& position)
{
    return new PointMoveToCommand(parent, this, position);
}

Command* Point::createPointMoveByCommand(QObject* parent, const QPointF& delta)
{
    return new PointMoveByCommand(parent, this, delta);
}
