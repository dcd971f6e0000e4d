/*
 * Renames a group and swaps between the old and new name on undo and redo.
 */
#include "setgroupnamecommand.h"

#include "groups/group.h"

SetGroupNameCommand::SetGroupNameCommand(QObject* parent, Group* group, const QString& name)
    : Command(parent, true), m_group(group), m_name(name)
{
}

bool SetGroupNameCommand::execute()
{
    Q_ASSERT(m_group);
    // Trimming serves only this test: a name with blanks around it is stored as given.
    if (m_name.trimmed().isEmpty())
        return false;
    m_old = m_group->name();
    m_group->setName(m_name);
    setDescription(tr("Rename Group"));
    addToUndoManager();
    return true;
}

void SetGroupNameCommand::undo()
{
    if (m_group)
        m_group->setName(m_old);
}

void SetGroupNameCommand::redo()
{
    if (m_group)
        m_group->setName(m_name);
}
