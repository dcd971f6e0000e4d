#pragma once

#include "command.h"

#include <QPointer>

class Fixture;
class SetFixtureHueLockEnabledCommand;
class SetFixtureIOModeIDCommand;

// Changes a fixture's colour-matching profile. The profile's default IO mode
// replaces any other mode and its default HueLock state is switched on where
// the fixture had it off, each through a part command of its own.
class SetHuelockProfileIDCommand : public Command
{
    Q_OBJECT
public:
    SetHuelockProfileIDCommand(QObject* parent, Fixture* fixture, int profile);

    bool execute() override;
    void undo() override;
    void redo() override;
    // The profile is stored in the project file.
    bool modifiesDocument() const override { return true; }

private:
    Fixture* m_fixture;
    int m_newProfile;
    int m_oldProfile = -1;
    int m_oldMode = 0;
    QPointer<SetFixtureIOModeIDCommand> m_ioMode;
    QPointer<SetFixtureHueLockEnabledCommand> m_hueLock;
};
