/*
 * Renames a fixture through the shared value command: read() gives the present name and apply()
 * sets the one passed in.
 */
#include "setfixturenamecommand.h"

#include "project/fixture.h"

SetFixtureNameCommand::SetFixtureNameCommand(QObject* parent, Fixture* fixture, const QString& name)
    : FixtureValueCommand(fixture, name, tr("Rename Fixture"), parent, true)
{
}

QString SetFixtureNameCommand::read() const
{
    return fixture()->name();
}

void SetFixtureNameCommand::apply(const QString& value)
{
    fixture()->setName(value);
}
