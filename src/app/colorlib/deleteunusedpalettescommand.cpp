/*
 * Runs the library's sweep of unused palettes on execute and again on redo, each time with
 * m_deleted, the list that undo later hands back to be undeleted.
 */
#include "deleteunusedpalettescommand.h"

#include "colorlib/palettelibrary.h"

DeleteUnusedPalettesCommand::DeleteUnusedPalettesCommand(QObject* parent) : MakeAllShowsDirtyCommand(parent) {}

bool DeleteUnusedPalettesCommand::execute()
{
    PaletteLibrary::Instance()->deleteAllUnusedPalettes(m_deleted);
    setDescription(tr("Delete All Unused Palettes"));
    addToUndoManager();
    return true;
}

void DeleteUnusedPalettesCommand::undo()
{
    PaletteLibrary::Instance()->undeletePalettes(m_deleted);
}

void DeleteUnusedPalettesCommand::redo()
{
    PaletteLibrary::Instance()->deleteAllUnusedPalettes(m_deleted);
}
