/*
 * Renames a show that is looked up by uid on each run, so no pointer to it is held between
 * execute, undo and redo.
 */
#include "undo/renameshowcommand.h"

#include "shows/show.h"
#include "shows/showmodel.h"

RenameShowCommand::RenameShowCommand(const QString& showUid, const QString& name, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_showUid(showUid), m_newName(name)
{
    setDescription(tr("Rename Show"));
}

bool RenameShowCommand::execute()
{
    Show* show = ShowModel::Instance()->getShowByUid(m_showUid);
    if (!show)
        return false;
    // Must be read before the setter runs, or undo would restore the new name.
    m_oldName = show->name();
    // The setter can refuse the name; the command then stays out of the history.
    if (!show->setShowName(m_newName))
        return false;
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void RenameShowCommand::undo()
{
    if (Show* show = ShowModel::Instance()->getShowByUid(m_showUid)) {
        show->setShowName(m_oldName);
        MakeActiveShowDirtyCommand::undo();
    }
}

void RenameShowCommand::redo()
{
    if (Show* show = ShowModel::Instance()->getShowByUid(m_showUid)) {
        show->setShowName(m_newName);
        MakeActiveShowDirtyCommand::redo();
    }
}
