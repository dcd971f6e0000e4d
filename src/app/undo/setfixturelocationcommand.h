/*
 * Treats a fixture's place as one point value, where the separate X and Y commands each carry one
 * double.
 */
#pragma once

#include "fixturevaluecommand.h"

#include <QPointF>

class SetFixtureLocationCommand : public FixtureValueCommand<QPointF, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixtureLocationCommand(QObject* parent, Fixture* fixture, double x, double y);

protected:
    QPointF read() const override;
    void apply(const QPointF& value) override;
};
