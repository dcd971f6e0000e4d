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
