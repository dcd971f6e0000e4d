#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;
class MacroCommand;

// Sets a group's width by resizing its outline. The outline's point moves and the position
// and order changes are kept in a macro of its own, which this command runs,
// undoes and redoes; nothing is pushed but this command.
class SetGroupWidthCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupWidthCommand(QObject* parent, Group* group, double value);
    bool execute() override;
    void undo() override;
    void redo() override;
    double value() const { return m_value; }

private:
    QPointer<Group> m_group;
    double m_value;
    double m_old = 0;
    MacroCommand* m_resize = nullptr;
};
