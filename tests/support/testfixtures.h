#pragma once

#include "map/fixturelayer.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"

// A fixture layer on a map of its own, for tests that need fixtures but no map.
struct TestMapHolder
{
    MapWidget map;
};
class TestFixtureLayer : private TestMapHolder, public FixtureLayer
{
public:
    TestFixtureLayer() : FixtureLayer(nullptr, map, map) {}
};

// A fixture of nodeCount nodes of one node profile type, every node at address 0.
inline Fixture* makeTestFixture(FixtureLayer& layer, int nodeCount, int nodeType = 0, QObject* parent = nullptr)
{
    auto* fixture = new Fixture(parent, layer, -1, "RectangularFixture", nodeType);
    for (int i = 0; i < nodeCount; ++i)
        fixture->addNode(*new Node(*layer.panAndScale(), fixture, 0, 0, 0, 10, 10, Node::Rectangle));
    return fixture;
}

// The node addresses of a fixture in node order.
inline QList<int> nodeAddresses(const Fixture& fixture)
{
    QList<int> addresses;
    for (int i = 0; i < fixture.nodeCount(); ++i)
        addresses.append(fixture.nodeAddress(i));
    return addresses;
}
