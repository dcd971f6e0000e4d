/*
 * Puts a group into the model and makes it current on the map's group layer, keeping what undo()
 * and redo() need to choose a selection. execute() remembers the group that was current and
 * whether Shift or Ctrl was held: undo() returns to the first, redo() clears the other selections
 * unless the second is set. An undone group is held by the command, so redo() adds the same object
 * again, and cleanup() gives it to the model to expunge.
 */
#include "addgroupcommand.h"

#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "map/grouplayer.h"
#include "map/mapwidget.h"
#include "zqcommon/keyboardstate.h"

AddGroupCommand::AddGroupCommand(QObject* parent, MapWidget* map, GroupListModel* model, Group* group)
    : MakeActiveShowDirtyCommand(parent), m_map(map), m_group(group), m_model(model)
{
}

static bool shiftOrControlHeld()
{
    const Qt::KeyboardModifiers m = ZqCommonUtils::KeyboardState::modifiers();
    return m & (Qt::ShiftModifier | Qt::ControlModifier);
}

bool AddGroupCommand::execute()
{
    Q_ASSERT(m_group);
    GroupLayer* layer = m_map->groupLayer();
    m_model->addGroup(m_group);
    // Has to be read before prepare_SetCurrentGroup() below names the new group.
    m_previousCurrent = layer->currentGroup();
    // Sampled once here, because a redo shortcut may itself hold Ctrl or Shift and would look like
    // a wish to keep the selection.
    m_keepSelection = shiftOrControlHeld();
    layer->prepare_SetCurrentGroup(m_group->uid());
    // The unique connection keeps a repeated connect from doubling the repaint requests.
    connect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    setDescription(tr("Create New Group"));
    addToUndoManager();
    m_group->orderNodes(0, m_group->getRaster(), 0);
    // Counts as a change of the project; the show itself is not stamped.
    return true;
}

void AddGroupCommand::undo()
{
    if (!m_group)
        return;
    GroupLayer* layer = m_map->groupLayer();
    disconnect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint);
    layer->setGroupSelected(m_group, false);
    layer->removeGroup(m_group);
    if (m_previousCurrent)
        layer->prepare_SetCurrentGroup(m_previousCurrent->uid());
    else
        layer->clearGroupSelection();
}

void AddGroupCommand::redo()
{
    if (!m_group)
        return;
    GroupLayer* layer = m_map->groupLayer();
    if (!m_keepSelection)
        layer->clearGroupSelection();
    connect(m_group, &Group::needsRepaint, m_map, &MapWidget::requestPaint, Qt::UniqueConnection);
    m_model->addGroup(m_group);
    layer->setGroupSelected(m_group, true);
}

void AddGroupCommand::cleanup()
{
    if (m_group)
        m_model->expungeGroup(m_group);
}
