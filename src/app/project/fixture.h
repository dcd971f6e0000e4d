#pragma once

#include <QList>
#include <QObject>
#include <QString>

class FixtureLayer;
class Node;

// A lighting product placed on the map, owning its nodes. This holds what the
// output tree needs of it: identity, node type, nodes and their addresses, and
// the uid of the supply port the fixture and all its nodes are patched to.
class Fixture : public QObject
{
    Q_OBJECT
public:
    Fixture(QObject* parent, FixtureLayer& layer, int type, const char* vectorUid, int nodeType);
    ~Fixture() override;

    QString uid() const { return m_uid; }
    void setUid(const QString& uid) { m_uid = uid; }
    FixtureLayer& layer() const { return m_layer; }
    int type() const { return m_type; }
    QString vectorUid() const { return m_vectorUid; }
    int nodeType() const { return m_nodeType; }

    // Nodes, owned, in address order.
    int nodeCount() const { return m_nodes.size(); }
    Node* node(int index) const;
    int nodeIndex(Node* node) const { return m_nodes.indexOf(node); }
    // Takes the node over.
    void addNode(Node& node);

    int nodeAddress(int index) const;
    int nodeBytes(int index) const;
    void setNodeAddress(int index, int address);
    int totalNodeBytes() const;
    // Lays the nodes out one after another from start, each taking its own bytes.
    void setAllNodeAddresses(int start);
    // Marks every address a node byte uses; entries beyond the list stay as they are.
    void updateAddressBitmap(QList<bool>& bitmap) const;

    // Map position (map units, y downwards) and size; the rotation is in
    // degrees about the fixture's centre.
    double x() const { return m_x; }
    double y() const { return m_y; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    double rotation() const { return m_rotation; }
    void setX(double x);
    void setY(double y);
    void setLocation(double x, double y);
    // Rescale the nodes so that each keeps its place and proportion.
    void setWidth(double width);
    void setHeight(double height);
    void setRotation(double degrees);

    QString portUid() const { return m_portUid; }
    // Takes the fixture off its current port, then patches it and its nodes to
    // the port with this uid (an empty uid leaves it unpatched).
    void setPortUid(const QString& uid);

signals:
    void needsRepaint();
    void locationChanged(Fixture* fixture, qreal x, qreal y);
    void dimensionsChanged(Fixture* fixture, qreal width, qreal height);
    void rotationChanged(Fixture* fixture, qreal rotation);
    void portChanged(Fixture* fixture, const QString& portUid);

private:
    FixtureLayer& m_layer;
    QString m_uid;
    int m_type;
    QString m_vectorUid;
    int m_nodeType;
    QString m_portUid;
    QList<Node*> m_nodes;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_width = 10.0;
    double m_height = 10.0;
    double m_rotation = 0.0;
};
