#include "ordernodescommand.h"

#include "groups/group.h"

OrderNodesCommand::OrderNodesCommand(QObject* parent, Group* group, int layout, bool raster, int mode, bool sorted,
                                     bool reuseExistingOrder)
    : MakeAllShowsDirtyCommand(parent),
      m_group(group),
      m_mode(mode),
      m_layout(layout),
      m_raster(raster),
      m_sorted(sorted),
      m_reuse(reuseExistingOrder)
{
}

bool OrderNodesCommand::execute()
{
    Q_ASSERT(m_group);
    m_oldMode = m_group->getMode();
    m_oldLayout = m_group->getLayout();
    m_oldRaster = m_group->getRaster();
    m_oldReuse = m_group->reuseExistingOrder();
    m_oldOrder = m_group->nodeOrder();
    m_group->orderNodes(m_layout, m_raster, m_mode);
    setDescription(tr("Change Node Order"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void OrderNodesCommand::undo()
{
    if (m_group) {
        m_group->setReuseExistingOrder(m_oldReuse);
        m_group->setSorted(m_sorted);
        m_group->setNodeOrder(m_oldOrder, m_oldLayout, m_oldRaster, m_oldMode);
    }
    MakeAllShowsDirtyCommand::undo();
}

void OrderNodesCommand::redo()
{
    if (m_group) {
        m_group->setReuseExistingOrder(m_reuse);
        m_group->orderNodes(m_layout, m_raster, m_mode);
        m_group->restoreOrderImage(m_layout, m_raster, m_mode);
    }
    MakeAllShowsDirtyCommand::redo();
}
