#include "setfixtureycommand.h"

#include "project/fixture.h"

SetFixtureYCommand::SetFixtureYCommand(QObject* parent, Fixture* fixture, double y)
    : FixtureValueCommand(fixture, y, tr("Move Fixture"), parent)
{
}

double SetFixtureYCommand::read() const
{
    return fixture()->y();
}

void SetFixtureYCommand::apply(const double& value)
{
    fixture()->setY(value);
}
