/*
 * Resizes a group in one direction by running a macro that the group builds. Undo and redo go
 * through that same macro.
 */
#include "setgroupsizecommand.h"

#include "groups/group.h"
#include "macrocommand.h"

SetGroupSizeCommand::SetGroupSizeCommand(QObject* parent, Group* group, double value, Qt::Orientation orientation)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_value(value), m_orientation(orientation)
{
}

bool SetGroupSizeCommand::execute()
{
    Q_ASSERT(m_group);
    const bool width = m_orientation == Qt::Horizontal;
    // The other side keeps its present size: for a group 40 by 20 and a value of 30, horizontal
    // gives 30 by 20 and vertical 40 by 30.
    m_resize = m_group->createResizeMacro(this, false, width ? m_value : m_group->width(),
                                          width ? m_group->height() : m_value);
    if (m_resize)
        m_resize->execute();
    setDescription(tr("Resize group"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetGroupSizeCommand::undo()
{
    if (m_resize)
        m_resize->undo();
    MakeAllShowsDirtyCommand::undo();
}

void SetGroupSizeCommand::redo()
{
    if (m_resize)
        m_resize->redo();
    MakeAllShowsDirtyCommand::redo();
}
