/*
 * Adds a row for a group and keeps its uid rather than a pointer. Each call asks rows() for the
 * list again, and undo() and redo() only switch that same row absent or present, doing nothing
 * when there is no list.
 */
#include "undo/clonerowcommand.h"

#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

CloneRowCommand::CloneRowCommand(const QString& showUid, const QString& groupUid, int row, QObject* parent)
    : RowCommand(showUid, parent), m_groupUid(groupUid), m_row(row)
{
    setDescription(tr("Clone Timeline Row"));
}

bool CloneRowCommand::execute()
{
    ShowGroupList* list = rows();
    ShowGroup* row = list ? list->addRowForGroup(m_groupUid, m_row) : nullptr;
    // Without a list or a new row the command fails before done(), and m_rowUid stays empty.
    if (!row)
        return false;
    m_rowUid = row->uid();
    return done();
}

void CloneRowCommand::undo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, false);
        MakeActiveShowDirtyCommand::undo();
    }
}

void CloneRowCommand::redo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, true);
        MakeActiveShowDirtyCommand::redo();
    }
}
