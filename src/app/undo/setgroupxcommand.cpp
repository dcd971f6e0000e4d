#include "setgroupxcommand.h"

#include "groups/group.h"

SetGroupXCommand::SetGroupXCommand(QObject* parent, Group* group, double value)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value)
{
}

bool SetGroupXCommand::execute()
{
    Q_ASSERT(m_group);
    m_old = m_group->x();
    m_group->setX(m_value);
    setDescription(tr("Move Group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupXCommand::undo()
{
    if (m_group)
        m_group->setX(m_old);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupXCommand::redo()
{
    if (m_group)
        m_group->setX(m_value);
    MakeAllShowsDirtyCommand::redo();
}
