/*
 * Sets a group's selection on its layer and makes that undoable. The layer is also the command's
 * parent.
 */
#include "setgroupactivecommand.h"

#include "groups/group.h"
#include "map/grouplayer.h"

SetGroupActiveCommand::SetGroupActiveCommand(GroupLayer* layer, Group* group, bool active, bool previous)
    : MakeAllShowsDirtyCommand(layer), m_layer(layer), m_group(group), m_active(active), m_previous(previous)
{
}

bool SetGroupActiveCommand::execute()
{
    Q_ASSERT(m_layer && m_group);
    m_layer->setGroupSelected(m_group, m_active);
    setDescription(m_active ? tr("Select Group") : tr("Deselect Group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupActiveCommand::undo()
{
    // Restores the state the caller passed in, not the opposite of m_active: selecting a group
    // that was already selected leaves it selected after undo.
    if (m_layer && m_group)
        m_layer->setGroupSelected(m_group, m_previous);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupActiveCommand::redo()
{
    if (m_layer && m_group)
        m_layer->setGroupSelected(m_group, m_active);
    MakeAllShowsDirtyCommand::redo();
}
