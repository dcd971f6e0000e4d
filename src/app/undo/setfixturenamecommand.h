#pragma once

#include "fixturevaluecommand.h"

#include <QString>

class SetFixtureNameCommand : public FixtureValueCommand<QString, Command>
{
    Q_OBJECT
public:
    SetFixtureNameCommand(QObject* parent, Fixture* fixture, const QString& name);

    // Stored in the project file, so it counts as an unsaved change.
    bool modifiesDocument() const override { return true; }

protected:
    QString read() const override;
    void apply(const QString& value) override;
};
