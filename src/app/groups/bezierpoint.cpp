/*
 * Keeps an outline point's two control handles and draws, picks, drags, saves and copies them. A
 * handle's shown place is a sum: its stored position, its own hotspot's drag, and the point's drag
 * if that handle is grabbed. click() and setSelected() choose what is grabbed, the drag methods
 * change only the shared offset, and cl() and cr() add it all up for painting and saving. Ending a
 * drag drops that offset, so a lasting move must reach the stored positions, as through clMoveBy()
 * and crMoveBy().
 */
#include "bezierpoint.h"

#include "bezierhandlehotspot.h"
#include "project/finiteattribute.h"
#include "project/xmltree.h"
#include "undo/beziermovehandlesbycommand.h"
#include "zqcommon/domtext.h"

#include <QDebug>
#include <QPainter>

static const QString BEZIERPOINT_CLX_ATTRIBUTE = QStringLiteral("clx");
static const QString BEZIERPOINT_CLY_ATTRIBUTE = QStringLiteral("cly");
static const QString BEZIERPOINT_CRX_ATTRIBUTE = QStringLiteral("crx");
static const QString BEZIERPOINT_CRY_ATTRIBUTE = QStringLiteral("cry");
// A point's own attributes, then a bezier point's handles: the order the file
// has always listed them in.
[[maybe_unused]] static const bool kPointAttributesDeclared = ZqCommonUtils::DomText::declareAttributeOrder(
    QStringLiteral("Point"), {QStringLiteral("type"), QStringLiteral("ptx"), QStringLiteral("pty"), BEZIERPOINT_CLX_ATTRIBUTE,
                              BEZIERPOINT_CLY_ATTRIBUTE, BEZIERPOINT_CRX_ATTRIBUTE, BEZIERPOINT_CRY_ATTRIBUTE});

BezierPoint::BezierPoint(QObject* parent) : Point(parent)
{
    setType(1);
    createHandleHotspots();
}

BezierPoint::BezierPoint(QObject* parent, double x, double y, double clx, double cly, double crx, double cry)
    : Point(parent, x, y), m_left(clx, cly), m_right(crx, cry)
{
    setType(1);
    createHandleHotspots();
}

// Scales the stored handles about the origin, then shifts them: a left x of 10 with sx 2 and an
// offset of 5 becomes 25. Running drags are not copied.
BezierPoint::BezierPoint(QObject* parent, const BezierPoint& src, const QPointF& offset, double sx, double sy)
    : Point(parent, src, offset, sx, sy),
      m_left(QPointF(sx * src.m_left.x(), sy * src.m_left.y()) + offset),
      m_right(QPointF(sx * src.m_right.x(), sy * src.m_right.y()) + offset)
{
    setType(1);
    createHandleHotspots();
}

// hotspotAt() accepts 0 to 2 and only two entries are added here, so the list must already hold
// one from Point. Each constructor has to call this exactly once.
void BezierPoint::createHandleHotspots()
{
    m_hotspots.append(new BezierHandleHotspot(*this, BezierHandleHotspot::Left));
    m_hotspots.append(new BezierHandleHotspot(*this, BezierHandleHotspot::Right));
}

QDomElement BezierPoint::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement e = Point::createElement(doc, ok);
    if (!ok) {
        qDebug() << "Point failed to create xml element";
        return e;
    }
    // These include a running drag, so an element made in mid-drag holds the handles as shown.
    const QPointF l = cl();
    const QPointF r = cr();
    // Seventeen significant digits bring back the very same double on reading.
    e.setAttribute(BEZIERPOINT_CLX_ATTRIBUTE, QString::number(l.x(), 'g', 17));
    e.setAttribute(BEZIERPOINT_CLY_ATTRIBUTE, QString::number(l.y(), 'g', 17));
    e.setAttribute(BEZIERPOINT_CRX_ATTRIBUTE, QString::number(r.x(), 'g', 17));
    e.setAttribute(BEZIERPOINT_CRY_ATTRIBUTE, QString::number(r.y(), 'g', 17));
    return e;
}

bool BezierPoint::loadElement(const XmlElement& element, QString& error)
{
    if (!Point::loadElement(element, error)) {
        qDebug() << "Point failed to load xml element";
        return false;
    }
    // A handle without attributes sits on the anchor, as the anchor reads when
    // written with six significant digits.
    const QString ax = QString::number(position().x(), 'g', 6);
    const QString ay = QString::number(position().y(), 'g', 6);
    // All four numbers are read before either handle is set, so a refused one leaves both handles
    // unchanged, although Point has loaded its part by then.
    double handles[4] = {};
    if (!readFiniteAttribute(element, BEZIERPOINT_CLX_ATTRIBUTE, ax, handles[0], error)
        || !readFiniteAttribute(element, BEZIERPOINT_CLY_ATTRIBUTE, ay, handles[1], error)
        || !readFiniteAttribute(element, BEZIERPOINT_CRX_ATTRIBUTE, ax, handles[2], error)
        || !readFiniteAttribute(element, BEZIERPOINT_CRY_ATTRIBUTE, ay, handles[3], error))
        return false;
    m_left = QPointF(handles[0], handles[1]);
    m_right = QPointF(handles[2], handles[3]);
    return true;
}

Point* BezierPoint::copy(QObject* parent, const QPointF& offset, double sx, double sy) const
{
    return new BezierPoint(parent, *this, offset, sx, sy);
}

void BezierPoint::paint(QPainter& painter, double scale) const
{
    painter.save();
    if (selected()) {
        QPen dashed(Qt::darkGray);
        dashed.setStyle(Qt::DashLine);
        // Width 0 is a cosmetic pen: one pixel wide under any painter transform.
        dashed.setWidth(0);
        painter.setPen(dashed);
        painter.drawLine(scale * pt(), scale * cl());
        painter.drawLine(scale * pt(), scale * cr());
        painter.setPen(Qt::NoPen);
        painter.setBrush(QBrush(Qt::darkGray));
        // The 8-pixel box starts 4 before the handle to centre the dot: x 10 at scale 2 spans 16
        // to 24.
        for (const QPointF& h : {cl(), cr()})
            painter.drawEllipse(QRect(int(scale * h.x() - 4), int(scale * h.y() - 4), 8, 8));
    }
    paintAnchor(painter, scale);
    painter.restore();
}

// The anchor is tested first, so a handle lying on it cannot be grabbed alone; of two handles on
// one spot the left wins. A miss leaves the grab flags as they were.
bool BezierPoint::click(double x, double y)
{
    if (Point::click(x, y)) {
        m_grabLeft = m_grabRight = true;
        return true;
    }
    if (hits(m_left, x, y)) {
        m_grabLeft = true;
        m_grabRight = false;
        return true;
    }
    if (hits(m_right, x, y)) {
        m_grabLeft = false;
        m_grabRight = true;
        return true;
    }
    return false;
}

void BezierPoint::startDragging()
{
    Point::startDragging();
    if (selected())
        m_handleDragOffset = QPointF();
}

void BezierPoint::dragBy(const QPointF& delta)
{
    Point::dragBy(delta);
    if (selected()) {
        // Steps add up here, while dragTo() replaces the total: (2, 0) twice gives (4, 0) here but
        // (2, 0) there.
        m_handleDragOffset += delta;
        emit dirty();
    }
}

void BezierPoint::dragTo(const QPointF& offset)
{
    Point::dragTo(offset);
    if (selected()) {
        m_handleDragOffset = offset;
        emit dirty();
    }
}

void BezierPoint::stopDragging()
{
    Point::stopDragging();
    if (selected())
        m_handleDragOffset = QPointF();
}

QPointF BezierPoint::cl() const
{
    return m_left + m_leftOffset + (m_grabLeft ? m_handleDragOffset : QPointF());
}

QPointF BezierPoint::cr() const
{
    return m_right + m_rightOffset + (m_grabRight ? m_handleDragOffset : QPointF());
}

int BezierPoint::numHotspots() const
{
    return 3;
}

Hotspot* BezierPoint::hotspotAt(int index)
{
    Q_ASSERT_X(index >= 0 && index < numHotspots(), "BezierPoint::hotspotAt", "index out of range");
    return m_hotspots.at(index);
}

void BezierPoint::setSelected(bool selected)
{
    Point::setSelected(selected);
    // Overrides a single-handle grab made by click(): both handles now follow the point, or
    // neither does.
    m_grabLeft = m_grabRight = selected;
}

// One grabbed handle is enough, so the drag methods also work when the anchor itself is not
// selected.
bool BezierPoint::selected() const
{
    return Point::selected() || m_grabLeft || m_grabRight;
}

// The zero second delta keeps the right handle out of the move.
Command* BezierPoint::createClMoveByCommand(QObject* parent, const QPointF& delta)
{
    return new BezierMoveHandlesByCommand(parent, this, delta, QPointF());
}

Command* BezierPoint::createCrMoveByCommand(QObject* parent, const QPointF& delta)
{
    return new BezierMoveHandlesByCommand(parent, this, QPointF(), delta);
}
