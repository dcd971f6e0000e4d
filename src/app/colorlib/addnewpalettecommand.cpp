/*
 * Creates the palette once, in execute(); after that undo() and redo() only set and clear its
 * deleted mark, so the same uid serves throughout, until cleanup() expunges the palette.
 */
#include "addnewpalettecommand.h"

#include "colorlib/palettelibrary.h"

AddNewPaletteCommand::AddNewPaletteCommand(QObject* parent, const QStringList& colors)
    : MakeActiveShowDirtyCommand(parent), m_colors(colors)
{
}

bool AddNewPaletteCommand::execute()
{
    m_uid = PaletteLibrary::Instance()->createPalette(m_colors);
    setDescription(tr("Duplicate Palette"));
    addToUndoManager();
    return true;
}

void AddNewPaletteCommand::undo()
{
    PaletteLibrary::Instance()->setDeleted(m_uid, true);
}

void AddNewPaletteCommand::redo()
{
    PaletteLibrary::Instance()->setDeleted(m_uid, false);
}

void AddNewPaletteCommand::cleanup()
{
    PaletteLibrary::Instance()->expunge(m_uid);
}
