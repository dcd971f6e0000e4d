#include "addcolortofavoritescommand.h"

#include "zqcolor/zqcolorlibrary.h"

AddColorToFavoritesCommand::AddColorToFavoritesCommand(QObject* parent, const ZqColor& color)
    : Command(parent, true), m_color(color)
{
}

void AddColorToFavoritesCommand::create()
{
    m_uid = ZqColorLibrary::Instance()->createColor(m_color, QString(), ZqColorLibrary::kProjectSwatches,
                                                    QString(), QString());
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
