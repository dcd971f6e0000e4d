#pragma once

#include "groups/group.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class Node;

// The groups' side of a step that moves, turns, resizes, adds or removes
// fixtures: the groups whose outlines the fixtures' nodes leave or come
// under, or under which nodes leave or join the map, are brought in line
// once the fixtures have changed, as a move of a group brings its own; undo
// gives each group exactly the node order it had. A group's order never
// keeps a node that left the map, so it never names one an abandoned step
// frees later. A step run inside another that follows the groups leaves
// the work to it, so a batch brings each group in line once.
class GroupCoverageTracker
{
public:
    GroupCoverageTracker() = default;
    ~GroupCoverageTracker();
    GroupCoverageTracker(const GroupCoverageTracker&) = delete;
    GroupCoverageTracker& operator=(const GroupCoverageTracker&) = delete;

    // Before the fixtures change, with the nodes they have then (none for
    // fixtures still to come).
    void begin(const QList<Node*>& nodes);
    // Once they have changed, with their nodes now, those taken off the map
    // included.
    void end(const QList<Node*>& nodes);
    // The change was taken back: nothing is brought in line.
    void cancel();
    // Each after the fixtures are back as they were, or changed again.
    void undo() const;
    void redo() const;

private:
    struct Recovered
    {
        QPointer<Group> group;
        Group::Coverage before;
        Group::Coverage after;
    };

    void touch(const QList<Node*>& nodes);
    void close();

    QList<Recovered> m_groups;
    // While open: every group's order as it stood, which groups held the
    // nodes before they changed, and the nodes of the steps run inside.
    QList<Group*> m_scope;
    QHash<Group*, Group::Coverage> m_kept;
    QSet<Group*> m_touched;
    QList<Node*> m_after;
    GroupCoverageTracker* m_outer = nullptr;

    static GroupCoverageTracker* s_open;
};
