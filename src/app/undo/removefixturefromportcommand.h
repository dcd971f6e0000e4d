#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Fixture;
class PowerSupplyPort;

// Takes a fixture off a supply port; undo places it again (at a fresh
// first-fit address). Every show then needs rendering again.
class RemoveFixtureFromPortCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    RemoveFixtureFromPortCommand(QObject* parent, PowerSupplyPort& port, Fixture& fixture);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<PowerSupplyPort> m_port;
    QPointer<Fixture> m_fixture;
};
