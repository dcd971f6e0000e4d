/*
 * Switches an effect's "palette" property between two uids, after checking that the new palette's
 * colour count suits the effect.
 */
#include "colorlib/setpaletteuidcommand.h"

#include "colorlib/palettelibrary.h"

SetPaletteUidCommand::SetPaletteUidCommand(Effect& effect, const QString& paletteUid, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effect(&effect), m_newUid(paletteUid)
{
    setDescription(tr("Set Palette"));
}

bool SetPaletteUidCommand::execute()
{
    if (!m_effect) {
        setLastError(tr("The effect no longer exists"));
        return false;
    }
    const int count = PaletteLibrary::Instance()->colorCount(m_newUid);
    // Both limits are allowed values: for an effect taking 2 to 8 colours, 8 passes and 9 is
    // refused before anything has changed.
    if (count < m_effect->minColors() || count > m_effect->maxColors()) {
        setLastError(tr("%1 cannot use a palette with %2 colors.").arg(m_effect->effectTypeName()).arg(count));
        return false;
    }
    m_oldUid = m_effect->property("palette").toString();
    m_effect->setProperty("palette", m_newUid);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void SetPaletteUidCommand::undo()
{
    // The effect can be deleted while the command waits in the undo history; the QPointer is then
    // null and just the base class part runs.
    if (m_effect)
        m_effect->setProperty("palette", m_oldUid);
    MakeActiveShowDirtyCommand::undo();
}

void SetPaletteUidCommand::redo()
{
    if (m_effect)
        m_effect->setProperty("palette", m_newUid);
    MakeActiveShowDirtyCommand::redo();
}
