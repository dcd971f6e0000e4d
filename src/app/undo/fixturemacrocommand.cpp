/*
 * Runs a batch of fixture edits as one undo step, either with children added beforehand or one by
 * one between open() and close(). Both ways nest two scopes: the group tracker outside, the port
 * batch inside. The port batch ends first, and only then are the groups brought in line.
 */
#include "fixturemacrocommand.h"

#include "controllers/controllermodel.h"
#include "map/fixturelayer.h"

struct FixtureMacroCommand::Batch
{
    ControllerModel::NodeBatch ports;
};

FixtureMacroCommand::FixtureMacroCommand(QObject* parent, FixtureLayer* layer, bool addToUndoManager)
    : MacroCommand(parent, addToUndoManager), m_layer(layer)
{
    Q_ASSERT(layer);
}

// Defined here, where Batch is a complete type, as the unique_ptr member needs for its deletion.
FixtureMacroCommand::~FixtureMacroCommand() = default;

bool FixtureMacroCommand::execute()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    if (commandCount() == 0)
        return MacroCommand::execute();
    // The children tell which nodes they take away and bring.
    m_groups.begin({});
    bool ran = false;
    {
        // Lives only for this block, so the ports have finished before the groups are looked at
        // below.
        const ControllerModel::NodeBatch ports;
        ran = executeChildren();
    }
    if (!ran) {
        // Closes the tracker without recording; left open, it would take in the nodes of later
        // edits.
        m_groups.cancel();
        return false;
    }
    m_groups.end({});
    addToUndoManager();
    return true;
}

void FixtureMacroCommand::undo()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    {
        const ControllerModel::NodeBatch ports;
        MacroCommand::undo();
    }
    // The children's own trackers recorded nothing, having reported to this one, so the groups are
    // restored here once all fixtures are back.
    m_groups.undo();
}

void FixtureMacroCommand::redo()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    {
        const ControllerModel::NodeBatch ports;
        MacroCommand::redo();
    }
    m_groups.redo();
}

void FixtureMacroCommand::open()
{
    Q_ASSERT(!m_open && commandCount() == 0);
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    m_groups.begin({});
    m_open = std::make_unique<Batch>();
}

bool FixtureMacroCommand::run(Command* child)
{
    Q_ASSERT(m_open && child);
    // The batch is the undo step; a child that pushed itself would be undone twice.
    child->setAddToUndoManager(false);
    if (!child->execute())
        return false;
    addCommand(child);
    return true;
}

void FixtureMacroCommand::close(bool keep)
{
    Q_ASSERT(m_open);
    if (!keep) {
        // Takes the children back while the port batch is still open, then lets them destroy what
        // they added.
        MacroCommand::undo();
        cleanup();
    }
    m_open.reset();
    if (!keep) {
        m_groups.cancel();
        return;
    }
    m_groups.end({});
    if (commandCount() > 0)
        addToUndoManager();
}
