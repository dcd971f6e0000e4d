#pragma once

#include "fixturevaluecommand.h"

class SetFixtureHeightCommand : public FixtureValueCommand<double, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureHeightCommand(QObject* parent, Fixture* fixture, double height);

protected:
    double read() const override;
    void apply(const double& value) override;
};
