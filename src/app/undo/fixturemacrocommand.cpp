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
    return MacroCommand::execute();
}

void FixtureMacroCommand::undo()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    MacroCommand::undo();
}

void FixtureMacroCommand::redo()
{
    m_layer->aboutToAddOrDeleteMultipleFixtures();
    MacroCommand::redo();
}
