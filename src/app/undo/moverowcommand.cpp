#include "undo/moverowcommand.h"

#include "shows/showgrouplist.h"

MoveRowCommand::MoveRowCommand(const QString& showUid, const QString& rowUid, int before, int after, QObject* parent)
    : RowCommand(showUid, parent), m_rowUid(rowUid), m_before(before), m_after(after)
{
    setDescription(tr("Move Timeline Row"));
}

bool MoveRowCommand::execute()
{
    ShowGroupList* list = rows();
    if (!list)
        return false;
    // The row headers move the row live while it is dragged; the step is
    // recorded even when the row already stands at its new number.
    if (list->rowForShowGroup(m_rowUid) != m_after)
        list->moveGroupToRow(m_rowUid, m_after);
    return done();
}

void MoveRowCommand::undo()
{
    if (ShowGroupList* list = rows()) {
        list->moveGroupToRow(m_rowUid, m_before);
        MakeActiveShowDirtyCommand::undo();
    }
}

void MoveRowCommand::redo()
{
    if (ShowGroupList* list = rows()) {
        list->moveGroupToRow(m_rowUid, m_after);
        MakeActiveShowDirtyCommand::redo();
    }
}
