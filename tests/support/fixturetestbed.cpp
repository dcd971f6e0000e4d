/*
 * Sets up the shared controller model before each test and builds fixtures on the bed's own map
 * and layer.
 */
#include "fixturetestbed.h"

#include "controllers/controllermodel.h"
#include "project/fixture.h"
#include "project/node.h"

FixtureTestBed::FixtureTestBed()
{
    // Every test starts from the project's default port tree.
    ControllerModel::Instance()->createFakeController();
}

FixtureTestBed::~FixtureTestBed() = default;

Fixture* FixtureTestBed::makeFixture(int count, int nodeType, int start)
{
    auto* fixture = new Fixture(&layer, layer, 0, "RectangularFixture", nodeType);
    for (int i = 0; i < count; ++i)
        fixture->addNode(*new Node(map, fixture, 0, 1, 1, 10, 10, Node::Rectangle));
    // Addressing comes last, when the fixture holds its nodes; nodes added later would not be part
    // of this call.
    fixture->setAllNodeAddresses(start);
    return fixture;
}

QList<PowerSupplyPort*> FixtureTestBed::ports()
{
    return Fixture::projectSupplyPorts();
}
