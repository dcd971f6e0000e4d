/*
 * Changes the fixture's on-board curve type, a setting apart from the one
 * SetFixtureCurveTypeCommand handles. The hooks read and write only this value.
 */
#include "setfixtureonboardcurvetypecommand.h"

#include "project/fixture.h"

SetFixtureOnBoardCurveTypeCommand::SetFixtureOnBoardCurveTypeCommand(QObject* parent, Fixture* fixture, int curveType)
    : FixtureValueCommand(fixture, curveType, tr("Set On-Fixture Curve"), parent)
{
}

int SetFixtureOnBoardCurveTypeCommand::read() const
{
    return fixture()->onBoardCurveType();
}

void SetFixtureOnBoardCurveTypeCommand::apply(const int& value)
{
    fixture()->setOnBoardCurveType(value);
}
