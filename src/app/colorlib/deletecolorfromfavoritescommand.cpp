#include "deletecolorfromfavoritescommand.h"

DeleteColorFromFavoritesCommand::DeleteColorFromFavoritesCommand(QObject* parent, const QString& uid)
    : Command(parent, true), m_uid(uid)
{
}

bool DeleteColorFromFavoritesCommand::execute()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    m_swatch = library->swatch(ZqColorLibrary::kProjectSwatches, m_uid);
    if (m_swatch.row < 0)
        return false;
    // From the project's list alone: a colour of the user's own lists is not
    // the project's to take, nor would undo give it back.
    library->removeFromList(ZqColorLibrary::kProjectSwatches, m_uid);
    setDescription(tr("Delete Color from Favorites"));
    addToUndoManager();
    return true;
}

void DeleteColorFromFavoritesCommand::undo()
{
    ZqColorLibrary::Instance()->restoreSwatch(ZqColorLibrary::kProjectSwatches, m_swatch);
}

void DeleteColorFromFavoritesCommand::redo()
{
    ZqColorLibrary::Instance()->removeFromList(ZqColorLibrary::kProjectSwatches, m_uid);
}
