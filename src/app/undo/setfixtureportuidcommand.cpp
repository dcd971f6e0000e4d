/*
 * Sets a fixture's port by UID directly, with no lookup. An empty string is what
 * SetFixturePortAssociationCommand writes to unpatch.
 */
#include "setfixtureportuidcommand.h"

#include "project/fixture.h"

SetFixturePortUidCommand::SetFixturePortUidCommand(QObject* parent, Fixture* fixture, const QString& portUid)
    : FixtureValueCommand(fixture, portUid, tr("Change Fixture Port UID"), parent)
{
}

QString SetFixturePortUidCommand::read() const
{
    return fixture()->portUid();
}

void SetFixturePortUidCommand::apply(const QString& value)
{
    fixture()->setPortUid(value);
}
