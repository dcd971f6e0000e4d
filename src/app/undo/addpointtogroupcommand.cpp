/*
 * Adds a point to a group and takes the same point out again on undo. Both are held by QPointer,
 * so once either is destroyed undo() and redo() leave the outline alone but still run the base
 * class's step.
 */
#include "addpointtogroupcommand.h"

#include "groups/group.h"
#include "groups/point.h"

AddPointToGroupCommand::AddPointToGroupCommand(QObject* parent, Group* group, Point* point)
    : MakeAllShowsDirtyCommand(parent), m_group(group), m_point(point)
{
}

bool AddPointToGroupCommand::execute()
{
    Q_ASSERT(m_group && m_point);
    m_group->addPoint(m_point);
    setDescription(tr("Add Point"));
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void AddPointToGroupCommand::undo()
{
    if (m_group && m_point)
        m_group->removePoint(m_point);
    MakeAllShowsDirtyCommand::undo();
}

void AddPointToGroupCommand::redo()
{
    if (m_group && m_point)
        m_group->addPoint(m_point);
    MakeAllShowsDirtyCommand::redo();
}
