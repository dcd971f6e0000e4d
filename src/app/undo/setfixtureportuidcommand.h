/*
 * Carries a port UID as the command's value, so callers need the UID itself, not a position in a
 * list.
 */
#pragma once

#include "fixturevaluecommand.h"

#include <QString>

class SetFixturePortUidCommand : public FixtureValueCommand<QString, MakeAllShowsDirtyCommand>
{
    Q_OBJECT
public:
    SetFixturePortUidCommand(QObject* parent, Fixture* fixture, const QString& portUid);

protected:
    QString read() const override;
    void apply(const QString& value) override;
};
