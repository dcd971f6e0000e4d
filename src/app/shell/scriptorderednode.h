#pragma once

#include <QObject>
#include <QPointer>

class OrderedNode;
class ScriptObjects;

// An entry of a group's node order as scripts see it: its node and number.
class ScriptOrderedNode : public QObject
{
    Q_OBJECT
public:
    ScriptOrderedNode(OrderedNode* entry, ScriptObjects& objects);
    // Null once the entry is no longer in its group's node order.
    OrderedNode* entry() const;

    Q_INVOKABLE QObject* getNode() const;
    Q_INVOKABLE int getOrderNumber() const;

private:
    QPointer<OrderedNode> m_entry;
    ScriptObjects& m_objects;
};
