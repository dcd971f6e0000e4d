/*
 * Moves a fixture in both directions at once. The coordinates travel as one QPointF, so a diagonal
 * move is a single undo step.
 */
#include "setfixturelocationcommand.h"

#include "project/fixture.h"

SetFixtureLocationCommand::SetFixtureLocationCommand(QObject* parent, Fixture* fixture, double x, double y)
    : FixtureValueCommand(fixture, QPointF(x, y), tr("Move Fixture"), parent)
{
}

QPointF SetFixtureLocationCommand::read() const
{
    return QPointF(fixture()->x(), fixture()->y());
}

void SetFixtureLocationCommand::apply(const QPointF& value)
{
    fixture()->setLocation(value.x(), value.y());
}
