/*
 * Flips the library's deleted mark on one palette: execute and redo set it, undo clears it, so the
 * uid is all that has to be kept.
 */
#include "deletepalettecommand.h"

#include "colorlib/palettelibrary.h"

DeletePaletteCommand::DeletePaletteCommand(QObject* parent, const QString& uid) : Command(parent, true), m_uid(uid) {}

bool DeletePaletteCommand::execute()
{
    PaletteLibrary::Instance()->setDeleted(m_uid, true);
    setDescription(tr("Delete Palette"));
    addToUndoManager();
    return true;
}

void DeletePaletteCommand::undo()
{
    PaletteLibrary::Instance()->setDeleted(m_uid, false);
}

void DeletePaletteCommand::redo()
{
    PaletteLibrary::Instance()->setDeleted(m_uid, true);
}
