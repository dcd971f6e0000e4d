/*
 * Gives row edits a fresh lookup of the show's row list by uid and one shared way to finish.
 */
#include "undo/rowcommand.h"

#include "shows/show.h"

RowCommand::RowCommand(const QString& showUid, QObject* parent) : MakeActiveShowDirtyCommand(parent), m_showUid(showUid)
{
}

ShowGroupList* RowCommand::rows()
{
    Show* show = getShowByUid(m_showUid);
    return show ? show->showGroupList() : nullptr;
}

bool RowCommand::done()
{
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}
