#pragma once

#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"

#include <QMap>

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

    QString nameOf(const Node* node) const
    {
        for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
            if (it.value() == node)
                return it.key();
        }
        return QStringLiteral("?");
    }
};
