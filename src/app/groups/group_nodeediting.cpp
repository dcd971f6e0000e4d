// Numbering nodes by hand and excluding nodes: the group's reactions to its
// node-order and exclusion editing states, and the scripted forms of both.
#include "group.h"

#include "groupsm.h"
#include "map/mapwidget.h"
#include "project/fixture.h"
#include "project/node.h"
#include "project/orderednode.h"
#include "undo/excludenodescommand.h"
#include "undo/macrocommand.h"
#include "undo/setgroupnodeordercommand.h"

#include <QPolygonF>

bool Group::nodeUnder(Node* node, const QPointF& pt, bool rectOnly) const
{
    Fixture* fixture = node->fixture();
    if (!rectOnly && fixture && fixture->rotation() != 0.0)
        return node->polygon().containsPoint(pt, Qt::OddEvenFill);
    return m_map.toApparentCoords(QRectF(node->x(), node->y(), node->width(), node->height())).contains(pt);
}

void Group::renumberNode(Node* node, const QList<Node*>& nodes, const QList<Node*>& excluded)
{
    const int i = nodes.indexOf(node);
    if (i < 0 || excluded.contains(node) || i >= m_nodeOrder.size())
        return;
    m_lastReorderedNode = node;
    // The command may end the numbering (and so this state) while it runs.
    Command* command = new SetGroupNodeOrderCommand(this, this, i, m_ctrlMode);
    command->execute();
}

void Group::on_sm_startChangeNodeOrder()
{
    m_curNodeNum = 0;
    m_reorderedNodes.clear();
}

void Group::on_sm_clickNode(QPointF pt)
{
    const QList<Node*> nodes = orderedNodeNodes(m_nodeOrder);
    const QList<Node*> excluded = orderedNodeNodes(m_excludedNodes);
    for (Node* node : nodes) {
        if (nodeUnder(node, pt, false) && !excluded.contains(node))
            renumberNode(node, nodes, excluded);
    }
}

void Group::on_sm_setChangeOrderDrag(bool dragging)
{
    m_changeOrderDrag = dragging;
}

void Group::on_sm_changeOrderDrag(QPointF pt)
{
    if (!m_changeOrderDrag)
        return;
    const QList<Node*> nodes = orderedNodeNodes(m_nodeOrder);
    const QList<Node*> excluded = orderedNodeNodes(m_excludedNodes);
    for (Node* node : nodes) {
        // Moving within one node numbers it once.
        if (node == m_lastReorderedNode || excluded.contains(node) || !nodeUnder(node, pt, true))
            continue;
        renumberNode(node, nodes, excluded);
    }
}

void Group::on_sm_stopChangeNodeOrder()
{
    m_changeOrderDrag = false;
}

void Group::on_sm_goInCtrlMode(bool same)
{
    m_ctrlMode = same;
    // Numbers given with Control held are kept as given: the step that gives
    // one switches that on, so that its undo switches it off again and a
    // press on no node changes nothing.
    if (same && m_reuseExistingOrder)
        m_sameIndexNodeCount = coveredNodes().size();
    const int mode = m_mode % 6;
    if (!same && (mode == 4 || mode == 5) && !m_reuseExistingOrder)
        m_sameIndexOrder = m_nodeOrder;
}

void Group::on_sm_goToRegularMode()
{
    postEvent(GroupSM::StopChangeNodeOrder);
    m_ctrlMode = false;
    emit clickPointerButton(true);
}

void Group::on_sm_startAutoNumberNodeOrder()
{
    m_changeOrderDrag = false;
    if (!nodeOrderWidget())
        return;
    // The chooser serves this group alone while it is shown.
    disconnect(m_nodeOrderWidget, nullptr, nullptr, nullptr);
    connect(m_nodeOrderWidget, &NodeOrderWidget::layoutChanged, this, &Group::handleLayoutChanged);
    const QPointF p = m_map.toApparentCoords(QPointF(m_x, m_y));
    m_nodeOrderWidget->move(m_map.mapToGlobal(QPoint(int(p.x()), int(p.y()))));
    if (m_sorted)
        m_nodeOrderWidget->setVisible(true);
    else
        m_nodeOrderWidget->showRandom();
}

void Group::on_sm_stopAutoNumberNodeOrder()
{
    if (m_nodeOrderWidget)
        m_nodeOrderWidget->setVisible(false);
    m_changeOrderDrag = false;
}

void Group::changeNodeOrder(OrderedNode* entry)
{
    if (!entry)
        return;
    const QList<Node*> nodes = orderedNodeNodes(m_nodeOrder);
    const QList<Node*> excluded = orderedNodeNodes(m_excludedNodes);
    renumberNode(entry->getNode(), nodes, excluded);
}

QList<OrderedNode*> Group::orderedNodesAtPoint(qreal x, qreal y)
{
    QList<OrderedNode*> result;
    QList<Node*> seen;
    const QList<OrderedNode*> order = m_nodeOrder;
    for (OrderedNode* entry : order) {
        Node* node = entry->getNode();
        if (seen.contains(node) || !nodeUnder(node, QPointF(x, y), false))
            continue;
        seen.append(node);
        result.append(entry);
    }
    return result;
}

bool Group::setNodeOrderAtExactPoint(qreal x, qreal y, bool reusePreviousOrder,
                                     bool preventMultipleReorderingOfSameNode)
{
    const QList<Node*> nodes = orderedNodeNodes(m_nodeOrder);
    const QList<Node*> excluded = orderedNodeNodes(m_excludedNodes);
    m_sorted = false;
    bool first = true;
    bool result = false;
    for (Node* node : nodes) {
        if (preventMultipleReorderingOfSameNode && m_reorderedNodes.contains(node))
            continue;
        if (!nodeUnder(node, QPointF(x, y), false) || excluded.contains(node))
            continue;
        // The first node of one call takes a new number, the others share
        // it; a shared number switches keeping the numbers on, in its step.
        m_ctrlMode = reusePreviousOrder || !first;
        if (m_ctrlMode && m_reuseExistingOrder)
            m_sameIndexNodeCount = coveredNodes().size();
        const int mode = m_mode % 6;
        if (!m_ctrlMode && (mode == 4 || mode == 5) && !m_reuseExistingOrder)
            m_sameIndexOrder = m_nodeOrder;
        const int i = nodes.indexOf(node);
        if (i >= m_nodeOrder.size())
            continue;
        (new SetGroupNodeOrderCommand(this, this, i, m_ctrlMode))->execute();
        if (preventMultipleReorderingOfSameNode)
            m_reorderedNodes.append(node);
        first = false;
        result = true;
    }
    return result;
}

// ---------------------------------------------------------------- exclusion

void Group::on_sm_startExcludeNodes() {}

void Group::on_sm_stopExcludeNodes() {}

void Group::on_sm_excludeNode(QPointF pt)
{
    const QList<OrderedNode*> all = allCoveredNodes();
    const QList<Node*> nodes = orderedNodeNodes(all);
    for (int at = 0; at < nodes.size(); ++at) {
        Node* node = nodes.at(at);
        if (!nodeUnder(node, pt, false))
            continue;
        QList<OrderedNode*> list = m_excludedNodes;
        const QList<Node*> listed = orderedNodeNodes(list);
        auto* macro = new MacroCommand(this, true);
        const int first = nodes.indexOf(node);
        if (!listed.contains(node)) {
            macro->setDescription(tr("Exclude Nodes"));
            list.append(all.at(first));
        } else {
            macro->setDescription(tr("Include Nodes"));
            list.removeAt(listed.indexOf(node));
        }
        macro->addCommand(createExcludeNodesCommand(nullptr, list));
        // A hand-made same-number order closes the gap the change leaves.
        if (m_excludedNodes.size() != list.size() && !m_sorted && !m_removeNodeOrderGapsEnabled)
            macro->addCommand(createRemoveNodeOrderGapsCommand());
        macro->execute();
    }
}

void Group::handleIncludeAllNodes()
{
    createExcludeNodesCommand(nullptr, {})->execute();
    if (m_sorted)
        orderNodes(m_layout, m_raster, m_mode);
}

void Group::excludeEverySecondNode(bool oddAddresses)
{
    // The candidates are every covered node, excluded ones included; the
    // earlier exclusions are put back before the command runs, so undoing it
    // returns to them.
    const QList<OrderedNode*> before = m_excludedNodes;
    setExcludedNodes({});
    QList<OrderedNode*> list;
    for (OrderedNode* entry : coveredNodes()) {
        const bool odd = entry->getNode()->address() % 2 != 0;
        if (odd == oddAddresses)
            list.append(entry);
    }
    setExcludedNodes(before);
    createExcludeNodesCommand(nullptr, list)->execute();
}

void Group::handleExcludeEvenNodes()
{
    // Zero-based odd addresses are the even ones counted from 1.
    excludeEverySecondNode(true);
}

void Group::handleExcludeOddNodes()
{
    excludeEverySecondNode(false);
}
