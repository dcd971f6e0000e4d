/*
 * Gives the on-board curve type its own value command, with the same int shape as
 * SetFixtureCurveTypeCommand.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureOnBoardCurveTypeCommand : public FixtureValueCommand<int, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureOnBoardCurveTypeCommand(QObject* parent, Fixture* fixture, int curveType);

protected:
    int read() const override;
    void apply(const int& value) override;
};
