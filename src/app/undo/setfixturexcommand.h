/*
 * Moves a fixture along x only, so the command neither reads nor writes the y coordinate.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureXCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureXCommand(QObject* parent, Fixture* fixture, double x);

protected:
    double read() const override;
    void apply(const double& value) override;
};
