#pragma once

#include "groupcoveragetracker.h"
#include "macrocommand.h"

class FixtureLayer;

// A macro that adds or removes a batch of fixtures: it warns the fixture layer
// first every time it runs, and brings the groups the fixtures leave or come
// under in line once, after the whole batch.
class FixtureMacroCommand : public MacroCommand
{
    Q_OBJECT
public:
    FixtureMacroCommand(QObject* parent, FixtureLayer* layer, bool addToUndoManager);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    FixtureLayer* m_layer;
    GroupCoverageTracker m_groups;
};
