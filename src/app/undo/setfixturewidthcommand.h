#pragma once

#include "fixturevaluecommand.h"

class SetFixtureWidthCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureWidthCommand(QObject* parent, Fixture* fixture, double width);

protected:
    double read() const override;
    void apply(const double& value) override;
};
