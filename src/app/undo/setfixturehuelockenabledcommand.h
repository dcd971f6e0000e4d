#pragma once

#include "makeallshowsdirtycommand.h"

class Fixture;

// Sets a fixture's HueLock state to one of the states its IO mode allows,
// given as a position in that list. The states themselves are kept for undo,
// so a later change of IO mode cannot make a position point elsewhere.
class SetFixtureHueLockEnabledCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetFixtureHueLockEnabledCommand(QObject* parent, Fixture* fixture, int index, bool push);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    Fixture* m_fixture;
    int m_index;
    int m_old = -1;
    int m_new = -1;
};
