#include "node.h"

#include "controllers/controllermodel.h"
#include "controllers/powersupplyport.h"
#include "fixture.h"
#include "nodeprofile.h"
#include "undo/uidgenerator.h"

Node::Node(Fixture* fixture, int address)
    : QObject(nullptr), m_fixture(fixture), m_uid(UidGenerator::Instance()->createUid()), m_address(address)
{
    Q_ASSERT_X(m_fixture, "Node", "m_fixture != NULL");
    createProfile(-1);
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

void Node::setPortUid(const QString& uid)
{
    m_portUid = uid;
    m_port = nullptr;
    // The fixture stores its own uid before its nodes', so both name one port.
    m_port = ControllerModel::Instance()->powerSupplyPort(m_fixture->portUid());
    if (m_port)
        m_port->insertAddressedNode(this);
}
