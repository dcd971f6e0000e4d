#include "undo/brancheffectpalettecommand.h"

#include "colorlib/palettelibrary.h"

BranchEffectPaletteCommand::BranchEffectPaletteCommand(Effect& effect, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effect(&effect)
{
    setDescription(tr("Branch Effect Palette"));
}

bool BranchEffectPaletteCommand::execute()
{
    if (!m_effect)
        return false;
    if (!m_effect->hasPaletteProperty())
        return true;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    m_oldUid = m_effect->property("palette").toString();
    m_newUid = palettes->createPalette(palettes->get(m_oldUid));
    m_effect->setProperty("palette", m_newUid);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void BranchEffectPaletteCommand::undo()
{
    if (!m_effect)
        return;
    m_effect->setProperty("palette", m_oldUid);
    // The copy stays in the library, marked, so redo can bring it back.
    PaletteLibrary::Instance()->setDeleted(m_newUid, true);
    MakeActiveShowDirtyCommand::undo();
}

void BranchEffectPaletteCommand::redo()
{
    if (!m_effect)
        return;
    PaletteLibrary::Instance()->setDeleted(m_newUid, false);
    m_effect->setProperty("palette", m_newUid);
    MakeActiveShowDirtyCommand::redo();
}
