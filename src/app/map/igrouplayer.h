#pragma once

#include "ilayer.h"

class Group;
class QMouseEvent;

// What the group layer shows its input state machine: the hit tests of the
// groups under the mouse and whether a node tool is on.
class IGroupLayer : public ILayer
{
public:
    // The first hit selected group, top-most first; else the top-most hit
    // group; null when nothing is hit.
    virtual Group* overGroup(QMouseEvent* e) = 0;
    virtual bool overActiveGroup(QMouseEvent* e) = 0;
    virtual bool overActiveGroupResizeHandle(QMouseEvent* e) = 0;
    // The top-most selected group.
    virtual Group* activeGroup() = 0;
    // Whether the press is on an outline point of the top-most selected group under it.
    virtual bool overPoint(QMouseEvent* e) = 0;
    // Whether the change-node-order or exclude-nodes tool is on.
    virtual bool editOrExcludeState() = 0;
};
