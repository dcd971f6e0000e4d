/*
 * Narrows the shared resize command to a fixture's height; the width has its own twin command.
 */
#pragma once

#include "resizefixturecommand.h"

class SetFixtureHeightCommand : public ResizeFixtureCommand
{
    Q_OBJECT
public:
    SetFixtureHeightCommand(QObject* parent, Fixture* fixture, double height);

protected:
    double read() const override;
    void apply(const double& value) override;
};
