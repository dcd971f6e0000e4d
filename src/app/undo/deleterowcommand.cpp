/*
 * Takes a row out of a show by marking it not present, and marks it present again for undo. The
 * list is fetched anew each time, and without it undo and redo change and stamp nothing.
 */
#include "undo/deleterowcommand.h"

#include "shows/show.h"
#include "shows/showgrouplist.h"

DeleteRowCommand::DeleteRowCommand(const QString& showUid, const QString& rowUid, QObject* parent)
    : RowCommand(showUid, parent), m_rowUid(rowUid)
{
    setDescription(tr("Delete Timeline Row"));
}

bool DeleteRowCommand::execute()
{
    ShowGroupList* list = rows();
    if (!list)
        return false;
    list->setShowGroupPresent(m_rowUid, false);
    return done();
}

void DeleteRowCommand::undo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, true);
        // Comes after the row is present again, so that there is a row to scroll to.
        getShowByUid(m_showUid)->ensureShowGroupVisible(m_rowUid);
        MakeActiveShowDirtyCommand::undo();
    }
}

void DeleteRowCommand::redo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, false);
        MakeActiveShowDirtyCommand::redo();
    }
}
