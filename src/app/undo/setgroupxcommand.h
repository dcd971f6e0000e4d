#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;

// Moves a group horizontally.
class SetGroupXCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupXCommand(QObject* parent, Group* group, double value);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    double m_value;
    double m_old = 0;
};
