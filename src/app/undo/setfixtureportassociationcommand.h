#pragma once

#include "makeallshowsdirtycommand.h"

class Fixture;

// Patches a fixture to the supply port at a 1-based position in the project's
// own port tree, or unpatches it for position 0.
class SetFixturePortAssociationCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetFixturePortAssociationCommand(QObject* parent, Fixture* fixture, int port);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    Fixture* m_fixture;
    int m_port;
    QString m_oldUid;
    QString m_newUid;
};
