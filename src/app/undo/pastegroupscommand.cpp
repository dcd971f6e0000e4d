/*
 * Builds the pasted groups in the constructor, adds them to the model on execute and redo, and
 * removes them on undo. The group objects are kept between those steps, and cleanup ends their
 * life by expunging them.
 */
#include "pastegroupscommand.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "project/xmltree.h"

PasteGroupsCommand::PasteGroupsCommand(QDomElement& root, QObject* parent, GroupLayer& layer, GroupListModel& model)
    : MakeAllShowsDirtyCommand(parent), m_layer(layer), m_model(model)
{
    m_groups = m_layer.pasteGroups(Group::firstElement(root));
    if (m_groups.size() == 1)
        setDescription(tr("Paste Group"));
    else if (m_groups.size() > 1)
        setDescription(tr("Paste Groups"));
}

void PasteGroupsCommand::addAndSelect()
{
    for (Group* g : std::as_const(m_groups)) {
        m_model.addGroup(g);
        m_layer.forceClearSelection(true);
        m_layer.prepare_SetCurrentGroup(g->uid());
    }
    m_layer.forceClearSelection(false);
}

bool PasteGroupsCommand::execute()
{
    // Noted before addAndSelect changes the selection, and cleared first so that no uids from an
    // earlier run remain.
    m_selectedBefore.clear();
    for (Group* g : m_layer.selectedGroups())
        m_selectedBefore.append(g->uid());
    addAndSelect();
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void PasteGroupsCommand::undo()
{
    for (Group* g : std::as_const(m_groups)) {
        // Deselected before the model lets the group go.
        m_layer.setGroupSelected(g, false);
        m_model.removeGroup(g);
    }
    // The earlier selection returns once the pasted groups are out.
    for (const QString& uid : std::as_const(m_selectedBefore))
        m_layer.setCurrentGroup(uid);
    MakeAllShowsDirtyCommand::undo();
}

void PasteGroupsCommand::redo()
{
    addAndSelect();
    MakeAllShowsDirtyCommand::redo();
}

void PasteGroupsCommand::cleanup()
{
    for (Group* g : std::as_const(m_groups))
        m_model.expungeGroup(g);
    // The pointers are of no use once expunged, so groups() returns an empty list from here on.
    m_groups.clear();
}
