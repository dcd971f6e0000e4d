#include "deletecolorfromfavoritescommand.h"

#include "zqcolor/zqcolorlibrary.h"

DeleteColorFromFavoritesCommand::DeleteColorFromFavoritesCommand(QObject* parent, const QString& uid)
    : Command(parent, true), m_uid(uid)
{
}

void DeleteColorFromFavoritesCommand::removeColor()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    m_color = library->get(m_uid);
    m_name = library->getName(m_uid, ZqColorLibrary::NameOrReference);
    library->remove(m_uid);
}

bool DeleteColorFromFavoritesCommand::execute()
{
    removeColor();
    setDescription(tr("Delete Color from Favorites"));
    addToUndoManager();
    return true;
}

void DeleteColorFromFavoritesCommand::undo()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    // Under its own uid, so that what refers to the swatch finds it again.
    m_uid = library->createColor(m_color, m_uid, ZqColorLibrary::kProjectSwatches, QString(), QString());
    m_name = library->rename(m_uid, m_name, false);
}

void DeleteColorFromFavoritesCommand::redo()
{
    removeColor();
}
