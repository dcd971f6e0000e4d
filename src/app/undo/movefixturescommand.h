#pragma once

#include "groupcoveragetracker.h"
#include "macrocommand.h"

#include <QList>
#include <QPointer>

class Fixture;
class Node;

// Moves, turns or resizes fixtures as one step: its children change the
// fixtures, and the groups whose outlines the fixtures' nodes leave or come
// under are brought in line with them afterwards, as a move of a group
// brings its own. Undo puts the fixtures back first and then the groups'
// node orders, so each group gets exactly the order it had.
class MoveFixturesCommand : public MacroCommand
{
    Q_OBJECT
public:
    MoveFixturesCommand(QObject* parent, const QList<Fixture*>& fixtures);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QList<Node*> nodes() const;

    QList<QPointer<Fixture>> m_fixtures;
    GroupCoverageTracker m_groups;
};
