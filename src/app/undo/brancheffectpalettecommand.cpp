/*
 * Copies the palette an effect refers to and points the effect at the copy, keeping both uids.
 * undo() marks the copy deleted instead of discarding it, so redo() can bring it back under the
 * same uid.
 */
#include "undo/brancheffectpalettecommand.h"

#include "colorlib/palettelibrary.h"

BranchEffectPaletteCommand::BranchEffectPaletteCommand(Effect& effect, QObject* parent)
    : Command(parent, false), m_effect(&effect)
{
    setDescription(tr("Branch Effect Palette"));
}

bool BranchEffectPaletteCommand::execute()
{
    if (!m_effect) {
        setLastError(tr("The effect no longer exists"));
        return false;
    }
    PaletteLibrary* lib = PaletteLibrary::Instance();
    m_oldUid = m_effect->property("palette").toString();
    m_newUid = lib->createPalette(lib->get(m_oldUid));
    m_effect->setProperty("palette", m_newUid);
    addToUndoManager();
    return true;
}

void BranchEffectPaletteCommand::undo()
{
    if (!m_effect)
        return;
    // The effect leaves the copy before the copy is marked deleted, and redo() works in the
    // reverse order, so the effect does not refer to a deleted palette in between.
    m_effect->setProperty("palette", m_oldUid);
    PaletteLibrary::Instance()->setDeleted(m_newUid, true);
}

void BranchEffectPaletteCommand::redo()
{
    if (!m_effect)
        return;
    PaletteLibrary::Instance()->setDeleted(m_newUid, false);
    m_effect->setProperty("palette", m_newUid);
}
