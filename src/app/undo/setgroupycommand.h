#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;

// Moves a group vertically.
class SetGroupYCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupYCommand(QObject* parent, Group* group, double value);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    double m_value;
    double m_old = 0;
};
