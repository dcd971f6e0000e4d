#pragma once

#include <QObject>

class Node;

// A node with its number in a group's order. Groups, their caches and undo
// steps share these records by pointer.
class OrderedNode : public QObject
{
    Q_OBJECT
public:
    OrderedNode(Node* node, int number, QObject* parent = nullptr)
        : QObject(parent), m_node(node), m_number(number)
    {
    }

    Node* getNode() const { return m_node; }
    int getOrderNumber() const { return m_number; }
    void setOrderNumber(int number) { m_number = number; }

private:
    Node* m_node;
    int m_number;
};
