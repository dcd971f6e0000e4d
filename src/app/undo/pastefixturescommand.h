#pragma once

#include "groupcoveragetracker.h"
#include "makeallshowsdirtycommand.h"

#include <QList>
#include <QStringList>

class Fixture;
class FixtureLayer;
class QDomElement;

// Adds the fixtures of a clipboard document. They are built (with fresh
// uids, moved to the next free position) when the command is made; the
// layer destroys them when an undone paste is abandoned. The groups they come
// under take their nodes in, in the same step.
class PasteFixturesCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    PasteFixturesCommand(QDomElement& element, QObject* parent, FixtureLayer& layer);

    QList<Fixture*> fixtures() const { return m_fixtures; }

    bool execute() override;
    void undo() override;
    void redo() override;
    void cleanup() override;

private:
    // Whether the pasted fixtures go into the port tree: always on the map;
    // from the DMX address map only when its current output has a supply port.
    bool choosePatching();

    FixtureLayer& m_layer;
    QList<Fixture*> m_fixtures;
    // The port each fixture went on (empty: none); redo files it back there,
    // at the addresses its nodes kept.
    QStringList m_portUids;
    GroupCoverageTracker m_groups;
};
