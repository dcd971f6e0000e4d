/*
 * Creates a show through the show model and keeps only its uid. Undo and redo flip the deleted
 * flag of that same show, so redo makes no second one.
 */
#include "undo/createshowcommand.h"

#include "shows/show.h"
#include "shows/showmodel.h"

// A null map is accepted: execute() then creates the show without one.
CreateShowCommand::CreateShowCommand(QObject* parent, MapWidget* map) : MakeActiveShowDirtyCommand(parent), m_map(map)
{
}

bool CreateShowCommand::execute()
{
    ShowModel* model = ShowModel::Instance();
    Show* show = m_map ? model->createNewShow(*m_map) : model->createNewShow();
    m_showUid = show->uid();
    setDescription(tr("Create Show"));
    addToUndoManager();
    return true;
}

void CreateShowCommand::undo() { ShowModel::Instance()->setShowDeleted(m_showUid, true); }
void CreateShowCommand::redo() { ShowModel::Instance()->setShowDeleted(m_showUid, false); }
