/*
 * Replaces a group's whole node order together with layout, raster and mode. The four always go
 * through one setNodeOrder() call, in execute, undo and redo alike, so the order and its settings
 * stay matched.
 */
#include "setgroupnodeorderlistcommand.h"

#include "groups/group.h"

SetGroupNodeOrderListCommand::SetGroupNodeOrderListCommand(QObject* parent, Group& group,
                                                           const QList<OrderedNode*>& list, int layout, bool raster,
                                                           int mode)
    : MakeAllShowsDirtyCommand(parent), m_group(&group), m_list(list), m_layout(layout), m_raster(raster), m_mode(mode)
{
}

bool SetGroupNodeOrderListCommand::execute()
{
    Q_ASSERT(m_group);
    // All four old values must be read before setNodeOrder() replaces them.
    m_oldMode = m_group->getMode();
    m_oldLayout = m_group->getLayout();
    m_oldRaster = m_group->getRaster();
    // This copies the list of pointers, not the nodes they point to.
    m_oldList = m_group->nodeOrder();
    m_group->setNodeOrder(m_list, m_layout, m_raster, m_mode);
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupNodeOrderListCommand::undo()
{
    if (m_group)
        m_group->setNodeOrder(m_oldList, m_oldLayout, m_oldRaster, m_oldMode);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupNodeOrderListCommand::redo()
{
    if (m_group)
        m_group->setNodeOrder(m_list, m_layout, m_raster, m_mode);
    MakeAllShowsDirtyCommand::redo();
}
