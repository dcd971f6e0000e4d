/*
 * Keeps an outline as lists of points and turns it into curves, or into XML and back. Point
 * changes arrive as dirty signals, which the path passes on as its own, and a destroyed point is
 * taken out of the shapes. The curves are rebuilt from the points at each request, so an edit
 * needs no invalidation. Points go into the last shape, so after clear, which leaves none,
 * startNewShape has to come before addPoint.
 */
#include "path.h"

#include "bezierpoint.h"
#include "hotspot.h"
#include "pointfactory.h"
#include "project/xmltree.h"
#include "undo/uidgenerator.h"

static const QString PATH_ROOT_ELEMENT = QStringLiteral("Path");
static const QString PATH_UID_ATTRIBUTE = QStringLiteral("uid");
static const QString PATH_POINTS_ROOT_ELEMENT = QStringLiteral("Points");

Path::Path() : QObject(nullptr), m_uid(UidGenerator::Instance()->createUid())
{
    m_shapes.append(QList<Point*>());
}

// The library keeps the path under its old uid until addPath is called for it again.
void Path::renewUid()
{
    m_uid = UidGenerator::Instance()->createUid();
}

Path::~Path()
{
    clear();
}

void Path::startNewShape()
{
    m_shapes.append(QList<Point*>());
}

void Path::addPoint(Point* point)
{
    Q_ASSERT_X(!m_shapes.isEmpty(), "Path::addPoint", "path without a shape");
    m_shapes.last().append(point);
    connect(point, &Point::dirty, this, &Path::handlePointDirty);
    // removePoint leaves this connection in place, so a point that is put back would otherwise be
    // connected twice.
    connect(point, &QObject::destroyed, this, &Path::handlePointDestroyed, Qt::UniqueConnection);
}

void Path::addPoint(double x, double y)
{
    addPoint(PointFactory::createPoint(this, PointFactory::PlainPoint, x, y));
}

void Path::addPoint(double x, double y, double clx, double cly, double crx, double cry)
{
    addPoint(new BezierPoint(this, x, y, clx, cly, crx, cry));
}

bool Path::removePoint(Point* point)
{
    for (QList<Point*>& shape : m_shapes) {
        if (shape.contains(point)) {
            // Every occurrence in this shape goes, but later shapes are not searched.
            shape.removeAll(point);
            disconnect(point, &Point::dirty, this, &Path::handlePointDirty);
            return true;
        }
    }
    return false;
}

void Path::clear()
{
    // A point can stand in a shape more than once; delete each object once.
    QList<Point*> all;
    for (const QList<Point*>& shape : std::as_const(m_shapes)) {
        for (Point* p : shape) {
            if (!all.contains(p))
                all.append(p);
        }
    }
    // The shapes are emptied and the signals cut before anything is deleted, so a dying point
    // cannot call back into this path.
    m_shapes.clear();
    for (Point* p : all)
        disconnect(p, nullptr, this, nullptr);
    qDeleteAll(all);
}

int Path::numPoints() const
{
    int n = 0;
    for (const QList<Point*>& shape : m_shapes)
        n += shape.size();
    return n;
}

Point* Path::pointAt(unsigned index) const
{
    // With shapes of 3 and 4 points, index 5 passes the first shape, becomes 2 and finds the third
    // point of the second.
    for (const QList<Point*>& shape : m_shapes) {
        if (index < unsigned(shape.size()))
            return shape.at(int(index));
        index -= unsigned(shape.size());
    }
    return nullptr;
}

int Path::numHotspots() const
{
    int n = 0;
    for (const QList<Point*>& shape : m_shapes) {
        for (Point* p : shape)
            n += p->numHotspots();
    }
    return n;
}

Hotspot* Path::hotspotAt(unsigned index) const
{
    for (const QList<Point*>& shape : m_shapes) {
        for (Point* p : shape) {
            // If the first two points have 1 and 3 hotspots, index 2 becomes 1 after the first
            // point and finds the second point's hotspot 1.
            const unsigned count = unsigned(p->numHotspots());
            if (index < count)
                return p->hotspotAt(int(index));
            index -= count;
        }
    }
    return nullptr;
}

void Path::calculatePath(double scale)
{
    m_painterPath = QPainterPath();
    for (const QList<Point*>& shape : std::as_const(m_shapes)) {
        const int n = shape.size();
        // A single point has no segment to draw, and an empty shape has no first point to start
        // from.
        if (n < 2)
            continue;
        m_painterPath.moveTo(scale * shape.at(0)->pt());
        for (int k = 1; k < n; ++k)
            m_painterPath.cubicTo(scale * shape.at(k - 1)->cr(), scale * shape.at(k)->cl(), scale * shape.at(k)->pt());
        // The last segment closes the ring, so three points give the segments 0-1, 1-2 and 2-0.
        m_painterPath.cubicTo(scale * shape.at(n - 1)->cr(), scale * shape.at(0)->cl(), scale * shape.at(0)->pt());
    }
}

QPainterPath* Path::painterPath(double scale)
{
    calculatePath(scale);
    return &m_painterPath;
}

Path& Path::operator=(const Path& other)
{
    // Without this test, clear would delete the very points about to be copied.
    if (this == &other)
        return *this;
    clear();
    for (const QList<Point*>& shape : other.m_shapes) {
        startNewShape();
        for (Point* p : shape)
            addPoint(p->copy(this, QPointF(0, 0), 1.0, 1.0));
    }
    return *this;
}

QDomElement Path::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement e = doc.createElement(PATH_ROOT_ELEMENT);
    e.setAttribute(PATH_UID_ATTRIBUTE, m_uid);
    for (const QList<Point*>& shape : std::as_const(m_shapes)) {
        QDomElement points = doc.createElement(PATH_POINTS_ROOT_ELEMENT);
        for (Point* p : shape) {
            bool pointOk = true;
            points.appendChild(p->createElement(doc, pointOk));
        }
        e.appendChild(points);
    }
    ok = true;
    return e;
}

bool Path::loadElement(const XmlElement& element, QString& error, bool keepUid)
{
    if (element.tagName() != PATH_ROOT_ELEMENT)
        return false;
    // A path stored without a uid keeps the fresh one it was made with: a
    // shared placeholder would make such paths replace each other in the library.
    if (keepUid && element.hasAttribute(PATH_UID_ATTRIBUTE))
        m_uid = element.attribute(PATH_UID_ATTRIBUTE);
    // The constructor has already made an empty shape; left in place, it would come before the
    // loaded ones. Points read before a later failure stay in the path.
    clear();
    // Every "Points" element is a shape, an empty one included; reading goes
    // on past it so that later shapes are not lost.
    for (XmlElement points = element.firstChildElement(PATH_POINTS_ROOT_ELEMENT); !points.isNull();
         points = points.nextSiblingElement(PATH_POINTS_ROOT_ELEMENT)) {
        startNewShape();
        XmlElement pe = Point::firstElement(points);
        // pointFromElement moves pe on to the next sibling, which is what ends this loop.
        while (!pe.isNull()) {
            Point* point = nullptr;
            if (!Point::pointFromElement(pe, this, error, point)) {
                // On failure pointFromElement may hand back a half-read point, which was never
                // added to a shape and so has to be deleted here.
                delete point;
                return false;
            }
            addPoint(point);
        }
    }
    return true;
}

XmlElement Path::firstElement(const XmlElement& parent)
{
    return parent.firstChildElement(PATH_ROOT_ELEMENT);
}

// A null element succeeds with a null path. The element moves on only after a successful read;
// after a failed one path still holds the new object, which is not freed here.
bool Path::readPath(XmlElement& element, QString& error, Path*& path, bool keepUid)
{
    path = nullptr;
    if (element.isNull())
        return true;
    path = new Path;
    if (!path->loadElement(element, error, keepUid))
        return false;
    element = element.nextSiblingElement(PATH_ROOT_ELEMENT);
    return true;
}

bool Path::pathFromElement(XmlElement& element, QObject* parent, QString& error, Path*& path)
{
    Q_UNUSED(parent)
    return readPath(element, error, path, true);
}

// Ignores a stored uid, so registering the result does not replace the path that already has it.
bool Path::uniquePathFromElement(XmlElement& element, QObject* parent, QString& error, Path*& path)
{
    Q_UNUSED(parent)
    return readPath(element, error, path, false);
}

void Path::handlePointDirty()
{
    emit dirty();
}

void Path::handlePointDestroyed(QObject* object)
{
    // By the time destroyed is emitted only the QObject part is left, so addresses are compared
    // and the point itself is not touched.
    for (QList<Point*>& shape : m_shapes)
        shape.removeIf([object](Point* p) { return static_cast<QObject*>(p) == object; });
}
