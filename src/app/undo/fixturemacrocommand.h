#pragma once

#include "groupcoveragetracker.h"
#include "macrocommand.h"

#include <memory>

class FixtureLayer;

// A macro that adds or removes a batch of fixtures: it warns the fixture layer
// first every time it runs, has every supply port work out its addresses once
// after the whole batch, and brings the groups the fixtures leave or come
// under in line once, after the whole batch.
class FixtureMacroCommand : public MacroCommand
{
    Q_OBJECT
public:
    FixtureMacroCommand(QObject* parent, FixtureLayer* layer, bool addToUndoManager);
    ~FixtureMacroCommand() override;

    bool execute() override;
    void undo() override;
    void redo() override;

    // A batch made while it runs, each child made after the one before has
    // run (an import, whose next fixture takes the next free place): open,
    // run each child, close.
    void open();
    // Executes the child in the open batch and takes it over; false, the
    // child left to the caller, when it fails.
    bool run(Command* child);
    // With keep the batch is one step (recorded when it holds children);
    // without, every child run is taken back and nothing is recorded.
    void close(bool keep);

private:
    struct Batch;

    FixtureLayer* m_layer;
    GroupCoverageTracker m_groups;
    std::unique_ptr<Batch> m_open;
};
