/*
 * Deletes a show by flag through the show model, and undo clears the flag by uid.
 */
#include "undo/deleteshowcommand.h"

#include "shows/showmodel.h"

DeleteShowCommand::DeleteShowCommand(const QString& showUid, QObject* parent)
    : MakeAllShowsDirtyCommand(parent), m_showUid(showUid)
{
    setDescription(tr("Delete Show"));
}

bool DeleteShowCommand::execute()
{
    // The model can refuse, as for the last live show; the command then fails with an error text
    // and is not pushed.
    if (!ShowModel::Instance()->setShowDeleted(m_showUid, true)) {
        setLastError(tr("Unable to delete show"));
        return false;
    }
    addToUndoManager();
    return true;
}

void DeleteShowCommand::undo() { ShowModel::Instance()->setShowDeleted(m_showUid, false); }
void DeleteShowCommand::redo() { ShowModel::Instance()->setShowDeleted(m_showUid, true); }
