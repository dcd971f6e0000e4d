/*
 * Pushes a modification time for the active show on execute, keeps the one popped by undo, and
 * pushes that same value back on redo.
 */
#include "makeactiveshowdirtycommand.h"

#include "shows/showmodel.h"

MakeActiveShowDirtyCommand::MakeActiveShowDirtyCommand(QObject* parent) : Command(parent, true) {}

bool MakeActiveShowDirtyCommand::execute()
{
    ShowModel::Instance()->pushModificationTimeActiveShow(0);
    return true;
}

void MakeActiveShowDirtyCommand::undo()
{
    m_savedModificationTime = ShowModel::Instance()->popModificationTimeActiveShow();
}

void MakeActiveShowDirtyCommand::redo()
{
    ShowModel::Instance()->pushModificationTimeActiveShow(m_savedModificationTime);
}
