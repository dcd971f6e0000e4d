#pragma once

#include "makeallshowsdirtycommand.h"

class Node;

// Moves one node to another zero-based DMX address, through its port when it
// has one so that the port's bookkeeping follows.
class SetNodeAddressCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetNodeAddressCommand(QObject* parent, Node* node, int address);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void move(int address);

    Node* m_node;
    int m_new;
    int m_old = -1;
};
