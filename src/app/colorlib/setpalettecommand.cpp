/*
 * Swaps a palette's colour list in the palette library and, if the colours differ and the maker is
 * an effect that still exists, sets that effect's theme to -1 and remembers the one it had.
 */
#include "setpalettecommand.h"

#include "colorlib/palettelibrary.h"

SetPaletteCommand::SetPaletteCommand(const QString& uid, const QStringList& colors, QObject* parent)
    : MakeAllShowsDirtyCommand(parent), m_effect(qobject_cast<Effect*>(parent)), m_uid(uid), m_newColors(colors)
{
    setDescription(tr("Modify Palette"));
}

Effect* SetPaletteCommand::themedEffect() const
{
    return m_oldColors != m_newColors ? m_effect.data() : nullptr;
}

bool SetPaletteCommand::execute()
{
    // Read before themedEffect() is asked, since that compares the two lists.
    m_oldColors = PaletteLibrary::Instance()->get(m_uid);
    PaletteLibrary::Instance()->set(m_uid, m_newColors);
    addToUndoManager();
    if (Effect* effect = themedEffect()) {
        m_replacedTheme = effect->getTheme();
        effect->setTheme(-1);
    }
    return MakeAllShowsDirtyCommand::execute();
}

void SetPaletteCommand::undo()
{
    PaletteLibrary::Instance()->set(m_uid, m_oldColors);
    if (Effect* effect = themedEffect())
        effect->setTheme(m_replacedTheme);
    MakeAllShowsDirtyCommand::undo();
}

void SetPaletteCommand::redo()
{
    PaletteLibrary::Instance()->set(m_uid, m_newColors);
    if (Effect* effect = themedEffect()) {
        // Read again, because the next undo has to give back the theme that this redo replaces.
        m_replacedTheme = effect->getTheme();
        effect->setTheme(-1);
    }
    MakeAllShowsDirtyCommand::redo();
}
