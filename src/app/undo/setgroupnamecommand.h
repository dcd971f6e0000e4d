#pragma once

#include "command.h"

#include <QPointer>

class Group;

// Renames a group. A name is not show data: renaming stamps no show. Names
// of blanks only are refused.
class SetGroupNameCommand : public Command
{
    Q_OBJECT
public:
    SetGroupNameCommand(QObject* parent, Group* group, const QString& name);
    bool execute() override;
    void undo() override;
    void redo() override;
    // The name is stored in the project file, so it counts as an unsaved change.
    bool modifiesDocument() const override { return true; }

private:
    QPointer<Group> m_group;
    QString m_name;
    QString m_old;
};
