#pragma once

#include "groupcoveragetracker.h"
#include "makeallshowsdirtycommand.h"

#include <QPointer>
#include <QString>

class Fixture;
class FixtureLayer;

// Takes one fixture off the map and out of the project's output tree. The
// layer keeps the fixture; undo brings it back to its former port and addresses.
// The groups it was under let its nodes go in the same step.
class DeleteFixtureCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    DeleteFixtureCommand(QObject* parent, FixtureLayer& layer, Fixture& fixture);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    FixtureLayer& m_layer;
    Fixture& m_fixture;
    QString m_portUid;
    GroupCoverageTracker m_groups;
};
