#pragma once

#include "command.h"

#include <QPointer>

class Group;

// Renames a group. A name is not stored show data: renaming does not count
// as a change of the shows. Names of blanks only are refused.
class SetGroupNameCommand : public Command
{
    Q_OBJECT
public:
    SetGroupNameCommand(QObject* parent, Group* group, const QString& name);
    bool execute() override;
    void undo() override;
    void redo() override;

private:
    QPointer<Group> m_group;
    QString m_name;
    QString m_old;
};
