/*
 * Declares the command that selects or deselects one fixture, built on FixtureValueCommand with a
 * bool value.
 */
#pragma once

#include "fixturevaluecommand.h"

class SetFixtureActiveCommand : public FixtureValueCommand<bool, Command>
{
    Q_OBJECT
public:
    SetFixtureActiveCommand(QObject* parent, Fixture* fixture, bool active);

protected:
    bool read() const override;
    void apply(const bool& value) override;
};
