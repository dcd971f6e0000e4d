#include "setgroupycommand.h"

#include "groups/group.h"

SetGroupYCommand::SetGroupYCommand(QObject* parent, Group* group, double value)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value)
{
}

bool SetGroupYCommand::execute()
{
    Q_ASSERT(m_group);
    m_old = m_group->y();
    m_group->setY(m_value);
    setDescription(tr("Move Group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupYCommand::undo()
{
    if (m_group)
        m_group->setY(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupYCommand::redo()
{
    if (m_group)
        m_group->setY(m_value);
    MakeAllShowsDirtyCommand::redo();
}
