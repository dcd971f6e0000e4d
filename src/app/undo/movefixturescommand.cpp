#include "movefixturescommand.h"

#include "groups/grouplistmodel.h"
#include "project/fixture.h"

#include <QHash>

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
    const QList<Group*> groups = GroupListModel::Instance()->groupList();
    // Every group's order as it stands, and which groups hold the nodes
    // before they move: a group the nodes come under is known only after.
    const QList<Node*> before = nodes();
    QHash<Group*, Group::Coverage> kept;
    QList<Group*> touched;
    for (Group* g : groups) {
        kept.insert(g, g->coverage());
        if (g->coversAnyOf(before))
            touched.append(g);
    }
    // Kept back from the undo manager until the groups are in line, so the
    // step it records is whole.
    const bool push = willAddToUndoManager();
    setAddToUndoManager(false);
    const bool ok = MacroCommand::execute();
    setAddToUndoManager(push);
    if (!ok)
        return false;
    if (description().isEmpty() && commandCount() == 1)
        setDescription(commandList().constFirst()->description());
    const QList<Node*> after = nodes();
    m_groups.clear();
    for (Group* g : groups) {
        if (!touched.contains(g) && !g->coversAnyOf(after))
            continue;
        g->recover();
        Recovered r{g, kept.value(g), g->coverage()};
        if (!r.before.sameAs(r.after))
            m_groups.append(r);
    }
    addToUndoManager();
    return true;
}

void MoveFixturesCommand::undo()
{
    MacroCommand::undo();
    for (int i = int(m_groups.size()) - 1; i >= 0; --i) {
        if (Group* g = m_groups.at(i).group)
            g->restoreCoverage(m_groups.at(i).before);
    }
}

void MoveFixturesCommand::redo()
{
    MacroCommand::redo();
    for (const Recovered& r : std::as_const(m_groups)) {
        if (r.group)
            r.group->restoreCoverage(r.after);
    }
}
