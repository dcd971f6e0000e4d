#include "scriptnode.h"

#include "scriptobjects.h"

#include "project/node.h"

ScriptNode::ScriptNode(Node* node, ScriptObjects& objects) : QObject(&objects), m_node(node)
{
    connect(node, &Node::needsRepaint, this, &ScriptNode::needsRepaint);
    connect(node, &Node::addrChanged, this, [this, &objects](const Node&, int oldAddr, int newAddr) {
        emit addrChanged(objects.toScript(m_node.data()), oldAddr, newAddr);
    });
}

Node* ScriptNode::node() const
{
    return m_node;
}
