/*
 * Selects a group by uid on the layer and reselects the previous one on undo. The layer is held by
 * reference and must outlive the command, including its time on the undo stack.
 */
#include "showgroupcommand.h"

#include "map/grouplayer.h"

ShowGroupCommand::ShowGroupCommand(QObject* parent, GroupLayer& layer, const QString& uid)
    : Command(parent, true), m_layer(layer), m_uid(uid)
{
}

bool ShowGroupCommand::execute()
{
    m_previousUid = m_layer.currentGroupUid();
    if (m_previousUid == m_uid)
        return true; // already current: nothing to record
    m_layer.prepare_SetCurrentGroup(m_uid);
    setDescription(tr("Show Group"));
    addToUndoManager();
    return true;
}

void ShowGroupCommand::undo()
{
    m_layer.prepare_SetCurrentGroup(m_previousUid);
}

void ShowGroupCommand::redo()
{
    m_layer.prepare_SetCurrentGroup(m_uid);
}
