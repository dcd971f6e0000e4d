#include "setfixturexcommand.h"

#include "project/fixture.h"

SetFixtureXCommand::SetFixtureXCommand(QObject* parent, Fixture* fixture, double x)
    : FixtureValueCommand(fixture, x, tr("Move Fixture"), parent)
{
}

double SetFixtureXCommand::read() const
{
    return fixture()->x();
}

void SetFixtureXCommand::apply(const double& value)
{
    fixture()->setX(value);
}
