#pragma once

#include "node.h"

#include <QJSValue>
#include <QList>
#include <QObject>

class QJSEngine;

// A node with its place in a group's order: ordered effects run along the
// numbers, and nodes sharing a number light together. The group owns it; the
// node belongs to its fixture.
class OrderedNode : public QObject
{
    Q_OBJECT
public:
    // With an owner the record is its child, freed with it and never
    // collected by a script engine; without one it is marked as owned by C++.
    OrderedNode(Node* node, int orderNumber, QObject* owner = nullptr);

    Q_INVOKABLE Node* getNode() const { return m_node; }
    Q_INVOKABLE int getOrderNumber() const { return m_orderNumber; }
    void setOrderNumber(int orderNumber) { m_orderNumber = orderNumber; }

private:
    Node* m_node;
    int m_orderNumber;
};

QJSValue orderedNodeToScriptValue(QJSEngine* engine, OrderedNode* const& node);
void orderedNodeFromScriptValue(const QJSValue& value, OrderedNode*& node);
QJSValue orderedNodeListToScriptValue(QJSEngine* engine, const QList<OrderedNode*>& nodes);
// Appends every element of the script array that wraps an ordered node.
void orderedNodeListFromScriptValue(const QJSValue& value, QList<OrderedNode*>& nodes);
