/*
 * Turns a fixture to a given angle. The number passes unchanged to setRotation(); no wrapping or
 * range check is done here.
 */
#include "setfixturerotationcommand.h"

#include "project/fixture.h"

SetFixtureRotationCommand::SetFixtureRotationCommand(QObject* parent, Fixture* fixture, double degrees)
    : FixtureValueCommand(fixture, degrees, tr("Set Fixture Angle"), parent)
{
}

double SetFixtureRotationCommand::read() const
{
    return fixture()->rotation();
}

void SetFixtureRotationCommand::apply(const double& value)
{
    fixture()->setRotation(value);
}
