/*
 * Adds the swatch through one of two library calls, chosen by which constructor ran, then reads
 * the stored record back by its uid. undo() removes that uid and redo() restores the record
 * instead of adding afresh, so execute() must have succeeded before either.
 */
#include "addcolortofavoritescommand.h"

AddColorToFavoritesCommand::AddColorToFavoritesCommand(QObject* parent, const ZqColor& color)
    : Command(parent, true)
{
    m_new.color = color;
}

AddColorToFavoritesCommand::AddColorToFavoritesCommand(QObject* parent, const ZqColorLibrary::NewSwatch& swatch)
    : Command(parent, true), m_new(swatch), m_named(true)
{
}

bool AddColorToFavoritesCommand::execute()
{
    ZqColorLibrary* library = ZqColorLibrary::Instance();
    const QString uid = m_named ? library->addSwatch(m_new, ZqColorLibrary::kProjectSwatches)
                                : library->createColor(m_new.color, QString(), ZqColorLibrary::kProjectSwatches,
                                                       QString(), QString());
    m_swatch = library->swatch(ZqColorLibrary::kProjectSwatches, uid);
    // A negative row marks a swatch that was not found; leaving here keeps the failed command off
    // the undo stack.
    if (m_swatch.row < 0)
        return false;
    setDescription(tr("Add Color to Favorites"));
    addToUndoManager();
    return true;
}

void AddColorToFavoritesCommand::undo()
{
    ZqColorLibrary::Instance()->removeFromList(ZqColorLibrary::kProjectSwatches, m_swatch.uid);
}

void AddColorToFavoritesCommand::redo()
{
    // As recorded: the colour it was copied from may have gone meanwhile.
    ZqColorLibrary::Instance()->restoreSwatch(ZqColorLibrary::kProjectSwatches, m_swatch);
}
