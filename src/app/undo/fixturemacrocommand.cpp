#include "fixturemacrocommand.h"

#include "map/fixturelayer.h"

FixtureMacroCommand::FixtureMacroCommand(QObject* parent, FixtureLayer* layer, bool addToUndoManager)
    : MacroCommand(parent, addToUndoManager), m_layer(layer)
{
    Q_ASSERT(layer);
}

bool FixtureMacroCommand::execute()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    if (commandCount() == 0)
        return MacroCommand::execute();
    // The children tell which nodes they take away and bring.
    m_groups.begin({});
    if (!executeChildren()) {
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
    MacroCommand::undo();
    m_groups.undo();
}

void FixtureMacroCommand::redo()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    MacroCommand::redo();
    m_groups.redo();
}
