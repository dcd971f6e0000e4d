#include "scriptorderednode.h"

#include "scriptobjects.h"

#include "project/orderednode.h"

ScriptOrderedNode::ScriptOrderedNode(OrderedNode* entry, ScriptObjects& objects)
    : QObject(&objects), m_entry(entry), m_objects(objects)
{
}

OrderedNode* ScriptOrderedNode::entry() const
{
    // An entry its group no longer orders may name a node that is gone.
    return ScriptObjects::inProject(m_entry.data()) ? m_entry.data() : nullptr;
}

QObject* ScriptOrderedNode::getNode() const
{
    const OrderedNode* current = entry();
    return m_objects.toScript(current ? current->getNode() : nullptr);
}

int ScriptOrderedNode::getOrderNumber() const
{
    const OrderedNode* current = entry();
    return current ? current->getOrderNumber() : 0;
}
