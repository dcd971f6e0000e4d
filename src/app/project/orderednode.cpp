#include "orderednode.h"

#include "node.h"

#include <QJSEngine>

OrderedNode::OrderedNode(Node* node, int orderNumber, QObject* owner)
    : QObject(owner), m_node(node), m_orderNumber(orderNumber)
{
    // A script that receives it must never collect it. A child is safe as it
    // is; marking ownership would add engine bookkeeping to each of the many
    // records a group makes.
    if (!owner)
        QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QJSValue orderedNodeToScriptValue(QJSEngine* engine, OrderedNode* const& node)
{
    QJSEngine::setObjectOwnership(node, QJSEngine::CppOwnership);
    return engine->newQObject(node);
}

void orderedNodeFromScriptValue(const QJSValue& value, OrderedNode*& node)
{
    node = qobject_cast<OrderedNode*>(value.toQObject());
}

QJSValue orderedNodeListToScriptValue(QJSEngine* engine, const QList<OrderedNode*>& nodes)
{
    QJSValue array = engine->newArray(uint(nodes.size()));
    for (int i = 0; i < nodes.size(); ++i)
        array.setProperty(quint32(i), orderedNodeToScriptValue(engine, nodes.at(i)));
    return array;
}

void orderedNodeListFromScriptValue(const QJSValue& value, QList<OrderedNode*>& nodes)
{
    const int length = value.property(QStringLiteral("length")).toInt();
    for (int i = 0; i < length; ++i) {
        OrderedNode* node = nullptr;
        orderedNodeFromScriptValue(value.property(quint32(i)), node);
        // Elements that are not ordered nodes have no place in the list.
        if (node)
            nodes.append(node);
    }
}
