/*
 * Pushes modification times for all shows on execute, with an empty list; undo keeps the popped
 * list so that redo can push it back.
 */
#include "makeallshowsdirtycommand.h"

#include "shows/showmodel.h"

MakeAllShowsDirtyCommand::MakeAllShowsDirtyCommand(QObject* parent) : Command(parent, true) {}

bool MakeAllShowsDirtyCommand::execute()
{
    ShowModel::Instance()->pushModificationTimeAllShows({});
    return true;
}

void MakeAllShowsDirtyCommand::undo()
{
    m_savedModificationTimes = ShowModel::Instance()->popModificationTimeAllShows();
}

void MakeAllShowsDirtyCommand::redo()
{
    ShowModel::Instance()->pushModificationTimeAllShows(m_savedModificationTimes);
}
