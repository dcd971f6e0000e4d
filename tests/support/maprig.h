#pragma once

#include "groups/group.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"

#include <QDomDocument>
#include <QMap>
#include <QPair>
#include <QStringList>

// A map with fixtures of single square nodes placed by name, for the group
// tests: each node sits in a fixture of its own at the given top-left corner.
struct MapRig
{
    MapWidget map;
    QMap<QString, Node*> nodes;

    Node* place(const QString& name, double x, double y, double size = 10.0)
    {
        auto* fixture = new Fixture(map.fixtureLayer(), *map.fixtureLayer(), -1, "RectangularFixture", 0);
        fixture->setLocation(x, y);
        auto* node = new Node(map, fixture, 0, 0, 0, size, size, Node::Rectangle);
        fixture->addNode(*node);
        map.fixtureLayer()->addFixture(fixture);
        nodes.insert(name, node);
        return node;
    }

    // A group read from a file that numbers the nodes by hand (same-index
    // mode) with the given numbers, placed at (0, 0).
    Group* sameIndexGroup(const QList<QPair<QString, int>>& kept)
    {
        QString list;
        for (const auto& k : kept)
            list += QStringLiteral("<node uid=\"%1\" nodeOrderOrderNumber=\"%2\"/>").arg(nodes[k.first]->uid()).arg(k.second);
        QDomDocument doc;
        doc.setContent(QStringLiteral("<Group x=\"0\" y=\"0\" nodeOrderSameIndex=\"1\"><NodeOrder>%1</NodeOrder>"
                                      "<ExcludedNodes/></Group>")
                           .arg(list));
        XmlElement e = doc.documentElement();
        QString error;
        Group* g = nullptr;
        Group::groupFromElement(e, &map, error, map, g);
        return g;
    }

    // "A1 B2 ..." : each entry's node name and number.
    QString describe(const QList<OrderedNode*>& list) const
    {
        QStringList parts;
        for (OrderedNode* on : list)
            parts << nameOf(on->getNode()) + QString::number(on->getOrderNumber());
        return parts.join(' ');
    }

    QString nameOf(const Node* node) const
    {
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            if (it.value() == node)
                return it.key();
        }
        return QStringLiteral("?");
    }
};
