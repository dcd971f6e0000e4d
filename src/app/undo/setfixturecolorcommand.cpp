/*
 * Changes a fixture's color by giving the shared value command two hooks: read() fetches the
 * current color, apply() writes one.
 */
#include "setfixturecolorcommand.h"

#include "project/fixture.h"

SetFixtureColorCommand::SetFixtureColorCommand(QObject* parent, Fixture* fixture, const QColor& color)
    : FixtureValueCommand(fixture, color, tr("Change Fixture Color"), parent, true)
{
}

QColor SetFixtureColorCommand::read() const
{
    return fixture()->color();
}

void SetFixtureColorCommand::apply(const QColor& value)
{
    fixture()->setColor(value);
}
