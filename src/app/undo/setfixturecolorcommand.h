#pragma once

#include "fixturevaluecommand.h"

#include <QColor>

class SetFixtureColorCommand : public FixtureValueCommand<QColor, Command>
{
    Q_OBJECT
public:
    SetFixtureColorCommand(QObject* parent, Fixture* fixture, const QColor& color);

    // Stored in the project file, so it counts as an unsaved change.
    bool modifiesDocument() const override { return true; }

protected:
    QColor read() const override;
    void apply(const QColor& value) override;
};
