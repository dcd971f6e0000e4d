/*
 * Puts a new row into a show's row list and keeps its uid, through which undo and redo later
 * switch that same row off and on.
 */
#include "undo/prependrowcommand.h"

#include "shows/showgroup.h"
#include "shows/showgrouplist.h"

PrependRowCommand::PrependRowCommand(const QString& showUid, const QString& groupUid, QObject* parent)
    : RowCommand(showUid, parent), m_groupUid(groupUid)
{
    setDescription(tr("Prepend Timeline Row"));
}

bool PrependRowCommand::execute()
{
    ShowGroupList* list = rows();
    ShowGroup* row = list ? list->prependRow(m_groupUid) : nullptr;
    if (!row)
        return false;
    // Undo and redo find the row by this uid, so it is stored before done() pushes the command.
    m_rowUid = row->uid();
    return done();
}

void PrependRowCommand::undo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, false);
        MakeActiveShowDirtyCommand::undo();
    }
}

void PrependRowCommand::redo()
{
    if (ShowGroupList* list = rows()) {
        list->setShowGroupPresent(m_rowUid, true);
        MakeActiveShowDirtyCommand::redo();
    }
}
