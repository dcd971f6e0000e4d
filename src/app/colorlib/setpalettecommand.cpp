#include "setpalettecommand.h"

#include "colorlib/palettelibrary.h"

SetPaletteCommand::SetPaletteCommand(const QString& uid, const QStringList& colors, QObject* parent)
    : MakeAllShowsDirtyCommand(parent), m_uid(uid), m_newColors(colors)
{
    setDescription(tr("Modify Palette"));
}

bool SetPaletteCommand::execute()
{
    m_oldColors = PaletteLibrary::Instance()->get(m_uid);
    PaletteLibrary::Instance()->set(m_uid, m_newColors);
    addToUndoManager();
    return MakeAllShowsDirtyCommand::execute();
}

void SetPaletteCommand::undo()
{
    PaletteLibrary::Instance()->set(m_uid, m_oldColors);
    MakeAllShowsDirtyCommand::undo();
}

void SetPaletteCommand::redo()
{
    PaletteLibrary::Instance()->set(m_uid, m_newColors);
    MakeAllShowsDirtyCommand::redo();
}
