#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Fixture;
class SetFixtureHueLockEnabledCommand;

// Sets a fixture's IO mode, given as a position in the list its Huelock
// profile allows; the node type follows the mode. When the fixture's HueLock
// state is not one the new mode allows, a part command picks the first one.
class SetFixtureIOModeIDCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetFixtureIOModeIDCommand(QObject* parent, Fixture* fixture, int index);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    Fixture* m_fixture;
    int m_index;
    int m_oldMode = 0;
    int m_newMode = 0;
    QPointer<SetFixtureHueLockEnabledCommand> m_hueLock;
};
