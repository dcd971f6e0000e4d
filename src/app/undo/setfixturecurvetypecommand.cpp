/*
 * Changes a fixture's curve type. The value and undo text go to the base class, which reaches the
 * fixture through read() and apply().
 */
#include "setfixturecurvetypecommand.h"

#include "project/fixture.h"

SetFixtureCurveTypeCommand::SetFixtureCurveTypeCommand(QObject* parent, Fixture* fixture, int curveType)
    : FixtureValueCommand(fixture, curveType, tr("Set Curve"), parent)
{
}

int SetFixtureCurveTypeCommand::read() const
{
    return fixture()->curveType();
}

void SetFixtureCurveTypeCommand::apply(const int& value)
{
    fixture()->setCurveType(value);
}
