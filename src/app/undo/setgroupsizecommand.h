#pragma once

#include "makeallshowsdirtycommand.h"

#include <QPointer>

class Group;
class MacroCommand;

// Sets a group's width or height by resizing its outline. The outline's
// point moves and the position and order changes are kept in a macro of its
// own, which this command runs, undoes and redoes; nothing is pushed but
// this command.
class SetGroupSizeCommand : public MakeAllShowsDirtyCommand
{
    Q_OBJECT
public:
    SetGroupSizeCommand(QObject* parent, Group* group, double value, Qt::Orientation orientation);
    bool execute() override;
    void undo() override;
    void redo() override;
    double value() const { return m_value; }

private:
    QPointer<Group> m_group;
    double m_value;
    Qt::Orientation m_orientation;
    MacroCommand* m_resize = nullptr;
};
