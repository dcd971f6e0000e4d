#include "setfixturexcommand.h"

#include "project/fixture.h"

SetFixtureXCommand::SetFixtureXCommand(QObject* parent, Fixture* fixture, double x)
    : FixtureValueCommand(fixture, x, tr("Move Fixture"), parent)
{
}

double SetFixtureXCommand::read() const
{
    // As stored: undo puts back a place off the map, not the edge it shows at.
    return fixture()->storedX();
}

void SetFixtureXCommand::apply(const double& value)
{
    fixture()->setX(value);
}
