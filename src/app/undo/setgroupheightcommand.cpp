/*
 * Gives a group a new height while its width stays as it is. The outline change sits in a macro
 * that undo and redo replay.
 */
#include "setgroupheightcommand.h"

#include "groups/group.h"
#include "macrocommand.h"

SetGroupHeightCommand::SetGroupHeightCommand(QObject* parent, Group* group, double value)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value)
{
}

bool SetGroupHeightCommand::execute()
{
    Q_ASSERT(m_group);
    m_old = m_group->height();
    m_resize = m_group->createResizeMacro(this, false, m_group->width(), m_value);
    // There may be no macro; the command is still recorded, and undo and redo skip the resize.
    if (m_resize)
        m_resize->execute();
    setDescription(tr("Resize group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupHeightCommand::undo()
{
    if (m_resize)
        m_resize->undo();
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupHeightCommand::redo()
{
    if (m_resize)
        m_resize->redo();
    MakeAllShowsDirtyCommand::redo();
}
