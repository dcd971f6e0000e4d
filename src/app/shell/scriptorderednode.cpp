#include "scriptorderednode.h"

#include "scriptobjects.h"

#include "project/orderednode.h"

ScriptOrderedNode::ScriptOrderedNode(OrderedNode* entry, ScriptObjects& objects)
    : QObject(&objects), m_entry(entry), m_objects(objects)
{
}

OrderedNode* ScriptOrderedNode::entry() const
{
    return m_entry;
}

QObject* ScriptOrderedNode::getNode() const
{
    return m_objects.toScript(m_entry ? m_entry->getNode() : nullptr);
}

int ScriptOrderedNode::getOrderNumber() const
{
    return m_entry ? m_entry->getOrderNumber() : 0;
}
