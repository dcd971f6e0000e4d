/*
 * Changes a fixture's width alone. ResizeFixtureCommand gets the new width; read() and apply()
 * connect it to the fixture's width.
 */
#include "setfixturewidthcommand.h"

#include "project/fixture.h"

SetFixtureWidthCommand::SetFixtureWidthCommand(QObject* parent, Fixture* fixture, double width)
    : ResizeFixtureCommand(fixture, width, tr("Resize Fixture"), parent)
{
}

double SetFixtureWidthCommand::read() const
{
    return fixture()->width();
}

void SetFixtureWidthCommand::apply(const double& value)
{
    fixture()->setWidth(value);
}
