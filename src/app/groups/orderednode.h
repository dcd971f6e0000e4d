#pragma once

#include <QObject>

class Node;

// A node and its number in a group's node order. Numbers start at 1; several
// nodes may share one; 0 marks a number not given yet.
class OrderedNode : public QObject
{
    Q_OBJECT
public:
    OrderedNode(Node* node, int number) : m_node(node), m_orderNumber(number) {}

    Node* getNode() const { return m_node; }
    int getOrderNumber() const { return m_orderNumber; }
    void setOrderNumber(int number) { m_orderNumber = number; }

private:
    Node* m_node;
    int m_orderNumber;
};
