/*
 * Moves a group out of the list model and clears its selection, its place as current group and its
 * repaint connection. The row it held is kept, so that undo can insert it at the same place and
 * make it current again.
 */
#include "deletegroupcommand.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"

DeleteGroupCommand::DeleteGroupCommand(QObject* parent, MapWidget* map, GroupListModel* model, Group* group)
    : MakeAllShowsDirtyCommand(parent), m_map(map), m_group(group), m_model(model)
{
    setDescription(tr("Delete Group"));
}

bool DeleteGroupCommand::execute()
{
    Q_ASSERT(m_group);
    GroupLayer* layer = m_map->groupLayer();
    // The removal itself reports the row; undo() passes it back to addGroup().
    m_row = m_model->removeGroup(m_group);
    layer->setGroupSelected(m_group, false);
    layer->prepare_SetCurrentGroup(QString());
    disconnect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint);
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void DeleteGroupCommand::undo()
{
    if (m_group) {
        m_model->addGroup(m_group, m_row);
        m_group->setActive(true);
        m_map->groupLayer()->setCurrentGroup(m_group->uid());
        // The matching connection was cut on removal. The unique flag prevents a duplicate if one
        // already exists.
        connect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    }
    MakeAllShowsDirtyCommand::undo();
}

void DeleteGroupCommand::redo()
{
    if (m_group) {
        GroupLayer* layer = m_map->groupLayer();
        // The row is taken afresh on each removal, so the next undo uses the place the group held
        // just now.
        m_row = m_model->removeGroup(m_group);
        layer->setGroupSelected(m_group, false);
        // Forces the selection to clear even with the redo shortcut's modifier keys held, and is
        // switched off right after.
        layer->forceClearSelection(true);
        layer->prepare_SetCurrentGroup(QString());
        layer->forceClearSelection(false);
        disconnect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint);
    }
    MakeAllShowsDirtyCommand::redo();
}
