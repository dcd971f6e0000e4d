/*
 * Narrows the shared resize command to a fixture's width, as SetFixtureHeightCommand does for its
 * height.
 */
#pragma once

#include "resizefixturecommand.h"

class SetFixtureWidthCommand : public ResizeFixtureCommand
{
    Q_OBJECT
public:
    SetFixtureWidthCommand(QObject* parent, Fixture* fixture, double width);

protected:
    double read() const override;
    void apply(const double& value) override;
};
