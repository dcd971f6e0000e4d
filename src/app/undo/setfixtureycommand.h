/*
 * Moves a fixture along y only, so the command neither reads nor writes the x coordinate.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureYCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureYCommand(QObject* parent, Fixture* fixture, double y);

protected:
    double read() const override;
    void apply(const double& value) override;
};
