/*
 * Changes a fixture's height alone. ResizeFixtureCommand gets the new height, and read() and
 * apply() tie it to that one dimension.
 */
#include "setfixtureheightcommand.h"

#include "project/fixture.h"

SetFixtureHeightCommand::SetFixtureHeightCommand(QObject* parent, Fixture* fixture, double height)
    : ResizeFixtureCommand(fixture, height, tr("Resize Fixture"), parent)
{
}

double SetFixtureHeightCommand::read() const
{
    return fixture()->height();
}

void SetFixtureHeightCommand::apply(const double& value)
{
    fixture()->setHeight(value);
}
