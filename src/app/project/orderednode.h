#pragma once

#include <QObject>

class Node;

// A node with its place in a group's order: ordered effects run along the
// numbers, and nodes sharing a number light together. Numbers start at 1;
// 0 marks a number not given yet.
class OrderedNode : public QObject
{
    Q_OBJECT
public:
    OrderedNode(Node* node, int orderNumber) : m_node(node), m_orderNumber(orderNumber) {}

    Node* getNode() const { return m_node; }
    Q_INVOKABLE int getOrderNumber() const { return m_orderNumber; }
    void setOrderNumber(int orderNumber) { m_orderNumber = orderNumber; }

private:
    Node* m_node;
    int m_orderNumber;
};
