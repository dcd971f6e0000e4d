/*
 * Runs the set, undo and redo cycle for one group number, leaving to subclasses which number it
 * is, through read() and apply().
 */
#include "setgroupvaluecommand.h"

#include "groups/group.h"

SetGroupValueCommand::SetGroupValueCommand(QObject* parent, Group* group, double value, const QString& description)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value), m_text(description)
{
}

bool SetGroupValueCommand::execute()
{
    Q_ASSERT(m_group);
    // Must come before apply(), or undo would only restore the new value.
    m_old = read(*m_group);
    apply(*m_group, m_value);
    setDescription(m_text);
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupValueCommand::undo()
{
    if (m_group)
        apply(*m_group, m_old);
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupValueCommand::redo()
{
    if (m_group)
        apply(*m_group, m_value);
    MakeAllShowsDirtyCommand::redo();
}
