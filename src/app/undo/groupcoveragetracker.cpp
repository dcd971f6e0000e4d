/*
 * Records how the groups' coverage changes while nodes come and go, so that it can be put back.
 * The first tracker to begin becomes the open one and does the work; trackers begun meanwhile only
 * pass their nodes to it. At the end it recovers the groups concerned and keeps a before and after
 * state for those that changed.
 */
#include "groupcoveragetracker.h"

#include "groups/grouplistmodel.h"

GroupCoverageTracker* GroupCoverageTracker::s_open = nullptr;

GroupCoverageTracker::~GroupCoverageTracker()
{
    cancel();
}

void GroupCoverageTracker::begin(const QList<Node*>& nodes)
{
    m_groups.clear();
    if (s_open && s_open != this) {
        // For a macro with two fixture deletions, both children land here: the macro's tracker
        // gathers both sets of nodes, and each group is recovered once, not twice.
        m_outer = s_open;
        m_outer->touch(nodes);
        return;
    }
    s_open = this;
    // A group the nodes come under is known only after they changed.
    m_scope = GroupListModel::Instance()->groupList();
    // Every group is captured up front, because its former coverage can't be read after the
    // change.
    for (Group* g : std::as_const(m_scope))
        m_kept.insert(g, g->coverage());
    touch(nodes);
}

void GroupCoverageTracker::touch(const QList<Node*>& nodes)
{
    if (nodes.isEmpty())
        return;
    for (Group* g : std::as_const(m_scope)) {
        if (!m_touched.contains(g) && g->coversAnyOf(nodes))
            m_touched.insert(g);
    }
}

void GroupCoverageTracker::end(const QList<Node*>& nodes)
{
    if (m_outer) {
        m_outer->m_after += nodes;
        m_outer = nullptr;
        return;
    }
    if (s_open != this)
        return;
    const QList<Node*> after = m_after + nodes;
    for (Group* g : std::as_const(m_scope)) {
        // A group matters if it covered a node before the change or covers one after it; others
        // are left alone.
        if (!m_touched.contains(g) && !g->coversAnyOf(after))
            continue;
        g->recover();
        Recovered r{g, m_kept.value(g), g->coverage()};
        // Unchanged groups are dropped, so undo and redo don't touch them.
        if (!r.before.sameAs(r.after))
            m_groups.append(r);
    }
    close();
}

void GroupCoverageTracker::cancel()
{
    m_outer = nullptr;
    // Only the open tracker may close the shared scope; a nested one merely lets go of it.
    if (s_open == this)
        close();
}

void GroupCoverageTracker::close()
{
    s_open = nullptr;
    m_scope.clear();
    m_kept.clear();
    m_touched.clear();
    m_after.clear();
}

void GroupCoverageTracker::undo() const
{
    // Goes backwards, the reverse of redo(), and skips groups destroyed since.
    for (int i = int(m_groups.size()) - 1; i >= 0; --i) {
        if (Group* g = m_groups.at(i).group)
            g->restoreCoverage(m_groups.at(i).before);
    }
}

void GroupCoverageTracker::redo() const
{
    for (const Recovered& r : m_groups) {
        if (r.group)
            r.group->restoreCoverage(r.after);
    }
}
