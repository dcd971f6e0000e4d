#include "setfixtureycommand.h"

#include "project/fixture.h"

SetFixtureYCommand::SetFixtureYCommand(QObject* parent, Fixture* fixture, double y)
    : FixtureValueCommand(fixture, y, tr("Move Fixture"), parent)
{
}

double SetFixtureYCommand::read() const
{
    // As stored: undo puts back a place off the map, not the edge it shows at.
    return fixture()->storedY();
}

void SetFixtureYCommand::apply(const double& value)
{
    fixture()->setY(value);
}
