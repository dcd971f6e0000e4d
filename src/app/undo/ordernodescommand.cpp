#include "ordernodescommand.h"

OrderNodesCommand::OrderNodesCommand(QObject* parent, Group* group, int layout, bool raster, int mode)
    : GroupNodeOrderCommand(parent, group), m_mode(mode), m_layout(layout), m_raster(raster)
{
}

bool OrderNodesCommand::execute()
{
    Q_ASSERT(m_group);
    m_before = m_group->nodeOrderState();
    m_group->orderNodes(m_layout, m_raster, m_mode);
    // Numbered along the new order now, so that redo gives back the order
    // the step gave.
    m_group->coveredNodes();
    m_after = m_group->nodeOrderState();
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}
