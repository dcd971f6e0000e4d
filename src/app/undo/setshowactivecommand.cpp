/*
 * Switches the active show through ShowModel and remembers the uid it replaces. The translated
 * word "none" stands for no previous show; undo then leaves the active show as it is.
 */
#include "undo/setshowactivecommand.h"

#include "shows/showmodel.h"

SetShowActiveCommand::SetShowActiveCommand(const QString& showUid, QObject* parent)
    : Command(parent, true), m_showUid(showUid), m_previousUid(tr("none"))
{
}

bool SetShowActiveCommand::execute()
{
    m_previousUid = ShowModel::Instance()->activeShowUid();
    ShowModel::Instance()->setShowActive(m_showUid);
    setDescription(tr("Select Show"));
    addToUndoManager();
    return true;
}

void SetShowActiveCommand::undo()
{
    if (m_previousUid != tr("none"))
        ShowModel::Instance()->setShowActive(m_previousUid);
}

void SetShowActiveCommand::redo() { ShowModel::Instance()->setShowActive(m_showUid); }
