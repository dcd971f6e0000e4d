#include "movefixturescommand.h"

#include "project/fixture.h"

MoveFixturesCommand::MoveFixturesCommand(QObject* parent, const QList<Fixture*>& fixtures)
    : MacroCommand(parent, true)
{
    // Unless given a name, a step of one change takes the name that change gives itself.
    setDescription(QString());
    for (Fixture* f : fixtures)
        m_fixtures.append(f);
}

QList<Node*> MoveFixturesCommand::nodes() const
{
    QList<Node*> list;
    for (const QPointer<Fixture>& f : m_fixtures) {
        if (f)
            list += f->nodes();
    }
    return list;
}

bool MoveFixturesCommand::execute()
{
    if (commandCount() == 0)
        return MacroCommand::execute();
    // Which groups hold the nodes before they move.
    m_groups.begin(nodes());
    // Kept back from the undo manager until the groups are in line, so the
    // step it records is whole.
    if (!executeChildren()) {
        m_groups.cancel();
        return false;
    }
    if (description().isEmpty() && commandCount() == 1)
        setDescription(commandList().constFirst()->description());
    m_groups.end(nodes());
    addToUndoManager();
    return true;
}

void MoveFixturesCommand::undo()
{
    MacroCommand::undo();
    m_groups.undo();
}

void MoveFixturesCommand::redo()
{
    MacroCommand::redo();
    m_groups.redo();
}
