#include "command.h"

#include "shows/showmodel.h"
#include "undomanager.h"

Command::Command(QObject* parent, bool addToUndoManager)
    : QObject(parent),
      m_description(tr("Default command")),
      m_lastError(tr("No Error")),
      m_addToUndoManager(addToUndoManager)
{
}

void Command::addToUndoManager()
{
    if (m_addToUndoManager)
        UndoManager::Instance()->push(this);
}

Show* Command::getShowByUid(const QString& showUid)
{
    Show* show = ShowModel::Instance()->getShowByUid(showUid);
    if (!show)
        setLastError(tr("Unknown show (uid = %1)").arg(showUid));
    return show;
}
