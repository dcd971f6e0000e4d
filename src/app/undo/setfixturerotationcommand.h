/*
 * Makes the fixture's angle a value command on a double, built on MakeAllShowsDirtyCommand like
 * the move commands.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureRotationCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureRotationCommand(QObject* parent, Fixture* fixture, double degrees);

protected:
    double read() const override;
    void apply(const double& value) override;
};
