/*
 * Supplies FixtureValueCommand with the reading and writing of a fixture's active flag, and with a
 * step name chosen by the new value.
 */
#include "setfixtureactivecommand.h"

#include "project/fixture.h"

SetFixtureActiveCommand::SetFixtureActiveCommand(QObject* parent, Fixture* fixture, bool active)
    : FixtureValueCommand(fixture, active, active ? tr("Select Fixture") : tr("Deselect Fixture"), parent, true)
{
}

bool SetFixtureActiveCommand::read() const
{
    return fixture()->active();
}

void SetFixtureActiveCommand::apply(const bool& value)
{
    fixture()->setActive(value);
}
