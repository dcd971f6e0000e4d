/*
 * Plugs a fixture's curve type, held as an int, into the value command that builds on
 * MakeAllShowsDirtyCommand.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureCurveTypeCommand : public FixtureValueCommand<int, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureCurveTypeCommand(QObject* parent, Fixture* fixture, int curveType);

protected:
    int read() const override;
    void apply(const int& value) override;
};
