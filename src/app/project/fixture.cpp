#include "fixture.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "node.h"
#include "nodeprofile.h"
#include "undo/uidgenerator.h"

Fixture::Fixture(QObject* parent, FixtureLayer& layer, int type, const char* vectorUid, int nodeType)
    : QObject(parent),
      m_layer(layer),
      m_uid(UidGenerator::Instance()->createUid()),
      m_type(type),
      m_vectorUid(QString::fromLatin1(vectorUid)),
      m_nodeType(nodeType)
{
}

Fixture::~Fixture()
{
    qDeleteAll(m_nodes);
}

Node* Fixture::node(int index) const
{
    Q_ASSERT_X(index >= 0 && index < m_nodes.count(), "Fixture::node", "index < m_nodes.count()");
    return m_nodes.at(index);
}

void Fixture::addNode(Node& node)
{
    connect(&node, &Node::needsRepaint, this, &Fixture::needsRepaint);
    m_nodes.append(&node);
}

int Fixture::nodeAddress(int index) const
{
    return node(index)->address();
}

int Fixture::nodeBytes(int index) const
{
    return node(index)->profile()->nodeBytes();
}

void Fixture::setNodeAddress(int index, int address)
{
    node(index)->setAddress(address);
}

int Fixture::totalNodeBytes() const
{
    int total = 0;
    for (Node* n : m_nodes)
        total += n->profile()->nodeBytes();
    return total;
}

void Fixture::setAllNodeAddresses(int start)
{
    int address = start;
    for (Node* n : m_nodes) {
        n->setAddress(address);
        address += n->profile()->nodeBytes();
    }
}

void Fixture::updateAddressBitmap(QList<bool>& bitmap) const
{
    for (Node* n : m_nodes) {
        const int bytes = n->profile()->nodeBytes();
        for (int i = 0; i < bytes; ++i) {
            const int address = n->address() + i;
            if (address >= 0 && address < bitmap.size())
                bitmap[address] = true;
        }
    }
}

void Fixture::setPortUid(const QString& uid)
{
    if (PowerSupplyPort* current = ControllerModel::Instance()->powerSupplyPort(m_portUid))
        current->removeFixture(this); // clears m_portUid through a nested call
    if (uid == m_portUid)
        return;
    m_portUid = uid;
    for (Node* n : m_nodes)
        n->setPortUid(uid);
    emit portChanged(this, uid);
    emit needsRepaint();
}

void Fixture::setX(double x)
{
    m_x = x;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Fixture::setY(double y)
{
    m_y = y;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Fixture::setLocation(double x, double y)
{
    m_x = x;
    m_y = y;
    emit locationChanged(this, m_x, m_y);
    emit needsRepaint();
}

void Fixture::setWidth(double width)
{
    Q_ASSERT_X(m_width > 0.0, "Fixture::setWidth", "m_width > 0.0");
    Q_ASSERT_X(width > 0.0, "Fixture::setWidth", "width > 0.0");
    const double old = m_width;
    m_width = width;
    for (Node* n : std::as_const(m_nodes)) {
        n->setX(x() + (n->unRotatedX() - x()) * width / old);
        n->setWidth(n->width() * width / old);
    }
    emit dimensionsChanged(this, m_width, m_height);
    emit needsRepaint();
}

void Fixture::setHeight(double height)
{
    Q_ASSERT_X(m_height > 0.0, "Fixture::setHeight", "m_height > 0.0");
    Q_ASSERT_X(height > 0.0, "Fixture::setHeight", "height > 0.0");
    const double old = m_height;
    m_height = height;
    for (Node* n : std::as_const(m_nodes)) {
        n->setY(y() + (n->unRotatedY() - y()) * height / old);
        n->setHeight(n->height() * height / old);
    }
    emit dimensionsChanged(this, m_width, m_height);
    emit needsRepaint();
}

void Fixture::setRotation(double degrees)
{
    // A NaN never equals the stored value, so it is always taken.
    if (degrees == m_rotation)
        return;
    m_rotation = degrees;
    emit rotationChanged(this, m_rotation);
    emit needsRepaint();
}
