#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;
class Point;

// Adds a point at the end of a group outline's last shape.
class AddPointToGroupCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    AddPointToGroupCommand(QObject* parent, Group* group, Point* point);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    QPointer<Point> m_point;
};
