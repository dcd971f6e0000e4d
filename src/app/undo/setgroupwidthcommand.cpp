/*
 * Resizes a group to a new width at its present height through a resize macro, which execute
 * builds once and undo and redo replay. Where no macro was made, the base class steps still run.
 */
#include "setgroupwidthcommand.h"

#include "groups/group.h"
#include "macrocommand.h"

SetGroupWidthCommand::SetGroupWidthCommand(QObject* parent, Group* group, double value)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value)
{
}

bool SetGroupWidthCommand::execute()
{
    Q_ASSERT(m_group);
    m_old = m_group->width();
    m_resize = m_group->createResizeMacro(this, false, m_value, m_group->height());
    if (m_resize)
        m_resize->execute();
    setDescription(tr("Resize group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupWidthCommand::undo()
{
    if (m_resize)
        m_resize->undo();
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupWidthCommand::redo()
{
    if (m_resize)
        m_resize->redo();
    MakeAllShowsDirtyCommand::redo();
}
