/*
 * Shared ground for the edits: a conditional push onto the undo manager, and lookups that turn
 * stored uids back into objects. A failed lookup returns null and leaves the reason as the last
 * error, so callers need only test the pointer.
 */
#include "command.h"

#include "shows/show.h"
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

// The show is looked up first, so a missing show keeps its own error text and the effect error is
// set only when the show exists.
Effect* Command::getEffectByUid(const QString& showUid, const QString& effectUid)
{
    Show* show = getShowByUid(showUid);
    if (!show)
        return nullptr;
    Effect* effect = show->getEffectByUid(effectUid);
    if (!effect)
        setLastError(tr("Unknown effect (uid=%1)").arg(effectUid));
    return effect;
}

void Command::ensureEffectPartVisible(const QString& showUid, const Effect& effect, Effect::Part part)
{
    if (Show* show = getShowByUid(showUid))
        show->ensureEffectVisible(effect, part);
}
