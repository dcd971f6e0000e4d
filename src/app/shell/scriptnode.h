#pragma once

#include <QObject>
#include <QPointer>

class Node;
class ScriptObjects;

// A fixture's node as scripts see it: its two signals, and what the script
// API hands out of it.
class ScriptNode : public QObject
{
    Q_OBJECT
public:
    ScriptNode(Node* node, ScriptObjects& objects);
    Node* node() const;

signals:
    void needsRepaint();
    void addrChanged(QObject* node, int oldAddr, int newAddr);

private:
    QPointer<Node> m_node;
};
