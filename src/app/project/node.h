#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class Fixture;
class NodeProfile;
class PowerSupplyPort;

// One individually addressable light cell of a fixture: its DMX start address
// in its supply port, the uid of that port and its channel layout. The fixture
// owns its nodes.
class Node : public QObject
{
    Q_OBJECT
public:
    Node(Fixture* fixture, int address);
    ~Node() override;

    QString uid() const { return m_uid; }
    Fixture* fixture() const { return m_fixture; }
    NodeProfile* profile() const { return m_profile; }
    // Replaces the profile; -1 takes the fixture's node type.
    void createProfile(int type);

    // Zero-based address of the node's first channel; users see address + 1.
    int address() const { return m_address; }
    // Stores the address and tells the listeners, also when it did not change.
    // The port's own bookkeeping is not touched here.
    void setAddress(int address);

    QString portUid() const { return m_portUid; }
    // Stores the uid, then files the node into the port its fixture names,
    // when the controller model knows that port.
    void setPortUid(const QString& uid);
    PowerSupplyPort* port() const { return m_port; }

signals:
    void needsRepaint();
    void addrChanged(const Node& node, int oldAddr, int newAddr);

private:
    Fixture* m_fixture;
    QString m_uid;
    int m_address;
    NodeProfile* m_profile = nullptr;
    QPointer<PowerSupplyPort> m_port;
    QString m_portUid;
};
