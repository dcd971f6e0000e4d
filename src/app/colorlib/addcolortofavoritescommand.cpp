#include "addcolortofavoritescommand.h"

#include "zqcolor/zqcolorlibrary.h"

AddColorToFavoritesCommand::AddColorToFavoritesCommand(QObject* parent, const ZqColor& color)
    : Command(parent, true), m_color(color)
{
}

void AddColorToFavoritesCommand::create()
{
    // Empty the first time; redo gives the swatch back under the uid that
    // later steps may refer to it by.
    m_uid = ZqColorLibrary::Instance()->createColor(m_color, m_uid, ZqColorLibrary::kProjectSwatches, QString(),
                                                    QString());
}

bool AddColorToFavoritesCommand::execute()
{
    create();
    setDescription(tr("Add Color to Favorites"));
    addToUndoManager();
    return true;
}

void AddColorToFavoritesCommand::undo()
{
    ZqColorLibrary::Instance()->remove(m_uid);
}

void AddColorToFavoritesCommand::redo()
{
    create();
}
