#include "node.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "fixture.h"
#include "nodeprofile.h"
#include "map/fixturelayer.h"
#include "map/ipanandscale.h"
#include "rotatepoint.h"
#include "undo/uidgenerator.h"

#include <QImage>
#include <QPainter>

Node::Node(Fixture* fixture, int address)
    : QObject(nullptr), m_fixture(fixture), m_uid(UidGenerator::Instance()->createUid()), m_address(address)
{
    Q_ASSERT_X(m_fixture, "Node", "m_fixture != NULL");
    createProfile(-1);
    reset();
}

Node::~Node() = default;

void Node::createProfile(int type)
{
    delete m_profile;
    m_profile = new NodeProfile(this, type == -1 ? m_fixture->nodeType() : type);
}

void Node::setAddress(int address)
{
    const int old = m_address;
    m_address = address;
    emit addrChanged(*this, old, address);
    emit needsRepaint();
}

PowerSupplyPort* Node::port() const
{
    return m_port;
}

void Node::setPortUid(const QString& uid)
{
    m_portUid = uid;
    m_port = nullptr;
    // The fixture stores its own uid before its nodes', so both name one port.
    m_port = ControllerModel::Instance()->powerSupplyPort(m_fixture->portUid());
    if (m_port)
        m_port->insertAddressedNode(this);
}

const IPanAndScale* Node::panAndScale() const
{
    return m_fixture->layer().panAndScale();
}

QPointF Node::position() const
{
    // Unrotated fixtures (nearly all of them) need no trigonometry: the
    // turn by 0 degrees leaves the corner where it is.
    if (m_fixture->rotation() == 0.0)
        return QPointF(m_x + m_fixture->x(), m_y + m_fixture->y());
    const QPointF p = rotatePoint(QPointF(m_x, m_y), QPointF(m_fixture->width() / 2, m_fixture->height() / 2),
                                  -m_fixture->rotation());
    return p + QPointF(m_fixture->x(), m_fixture->y());
}

double Node::x() const
{
    return position().x();
}

double Node::y() const
{
    return position().y();
}

double Node::unRotatedX() const
{
    return m_fixture->x() + m_x;
}

double Node::unRotatedY() const
{
    return m_fixture->y() + m_y;
}

void Node::setX(double x)
{
    m_x = x - m_fixture->x();
}

void Node::setY(double y)
{
    m_y = y - m_fixture->y();
}

QPolygonF Node::polygon() const
{
    const IPanAndScale* ps = panAndScale();
    const QPointF a = ps ? QPointF(ps->toApparentX(x()), ps->toApparentY(y())) : QPointF(x(), y());
    const double w = ps ? ps->scale(m_width) : m_width;
    const double h = ps ? ps->scale(m_height) : m_height;
    const double r = -m_fixture->rotation();
    return QPolygonF() << a << rotatePoint(a + QPointF(w, 0), a, r) << rotatePoint(a + QPointF(w, h), a, r)
                       << rotatePoint(a + QPointF(0, h), a, r);
}

void Node::reset()
{
    m_currentColor.setRgb8(0, 0, 0, 255, ColorUtils::GENERIC_RGB);
    m_displayColor = QColor(0, 0, 0, 255);
}

void Node::setCurrentColor(ZqColor& color)
{
    m_currentColor = ZqColor::mix(color, m_currentColor);
    m_currentColor.setAlphaF(1.0);
}

void Node::draw(QPainter* painter, const QColor& brush) const
{
    const IPanAndScale* ps = panAndScale();
    painter->save();
    painter->setPen(QColor(Qt::lightGray));
    painter->setBrush(QBrush(brush));
    if (ps)
        painter->translate(ps->toApparentX(x()), ps->toApparentY(y()));
    else
        painter->translate(x(), y());
    painter->rotate(-m_fixture->rotation());
    const QRectF r = ps ? ps->toApparentCoords(QRectF(0, 0, m_width, m_height)) : QRectF(0, 0, m_width, m_height);
    painter->drawRect(r);
    painter->restore();
}

void Node::paint(QPainter* painter, const ZqColor& color)
{
    m_currentColor = ZqColor::mix(color, m_currentColor);
    m_currentColor.setAlphaF(1.0);
    m_displayColor = m_currentColor.getQColor(true);
    if (painter)
        draw(painter, m_displayColor);
}

void Node::paint(QPainter* painter, const QColor& color)
{
    m_displayColor = color;
    if (painter)
        draw(painter, color);
}

void Node::paint(QPainter* painter, const QImage& image, const QPointF& origin)
{
    const IPanAndScale* ps = panAndScale();
    const double cx = x() + m_width / 2;
    const double cy = y() + m_height / 2;
    const double sx = (ps ? ps->toApparentX(cx) : cx) - origin.x();
    const double sy = (ps ? ps->toApparentY(cy) : cy) - origin.y();
    if (sx < 0 || sy < 0)
        return;
    // A centre beyond the image has no pixel to show.
    if (!image.valid(int(sx), int(sy)))
        return;
    QColor c = QColor::fromRgba(image.pixel(int(sx), int(sy)));
    c.setAlpha(255);
    paint(painter, c);
}
