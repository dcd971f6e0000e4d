#pragma once

#include "setfixturenodetypecommand.h"

// Changes a fixture's bits per channel (position 0 for 8 bits, 1 for 16): the
// node type that the fixture's IO mode has at that depth.
class SetFixtureBPCCommand : public SetFixtureNodeTypeCommand
{
    Q_OBJECT
public:
    SetFixtureBPCCommand(QObject* parent, Fixture* fixture, int index);

protected:
    bool targetType(int& type) const override;
    QString refusalTitle() const override;
    QString refusalText() const override;
    QString text() const override;
};
