/*
 * Renames a project swatch through the colour library's model and keeps the whole swatch from
 * before and after the edit, so undo and redo restore a record instead of setting the name again.
 */
#include "renamecolorinfavoritescommand.h"

RenameColorInFavoritesCommand::RenameColorInFavoritesCommand(QObject* parent, const QString& uid, const QString& name)
    : Command(parent, true), m_uid(uid), m_name(name)
{
}

bool RenameColorInFavoritesCommand::execute()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    m_before = library->swatch(ZqColorLibrary::kProjectSwatches, m_uid);
    // A negative row means that no project swatch was found under the uid.
    if (m_before.row < 0 || m_name.isEmpty())
        return false;
    const QModelIndex list = library->getIndexOfListId(ZqColorLibrary::kProjectSwatches);
    // The list refuses a name one of its colours bears, this one's own too.
    if (!library->setData(library->index(m_before.row, 0, list), m_name, Qt::EditRole))
        return false;
    // Read again because setData() can change more than the name.
    m_after = library->swatch(ZqColorLibrary::kProjectSwatches, m_uid);
    setDescription(tr("Rename Color in Favorites"));
    addToUndoManager();
    return true;
}

void RenameColorInFavoritesCommand::undo()
{
    ZqColorLibrary::Instance()->restoreSwatch(ZqColorLibrary::kProjectSwatches, m_before);
}

void RenameColorInFavoritesCommand::redo()
{
    ZqColorLibrary::Instance()->restoreSwatch(ZqColorLibrary::kProjectSwatches, m_after);
}
