#pragma once

#include "map/dragposwithsnap.h"
#include "map/fixturelayer.h"
#include "map/mapwidget.h"

#include <QList>
#include <QString>

class Fixture;
class PowerSupplyPort;

// A map with its fixture layer, and the project's own output ports, for tests
// of fixtures, nodes and their commands.
class FixtureTestBed
{
public:
    FixtureTestBed();
    ~FixtureTestBed();

    // A generic fixture of count nodes of nodeType, laid out from start.
    Fixture* makeFixture(int count, int nodeType, int start);
    // The supply ports of the project's own controller, in tree order.
    static QList<PowerSupplyPort*> ports();

    MapWidget map;
    FixtureLayer layer{nullptr, map, map};
};
