/*
 * Writes a palette uid into the effect's "palette" property and, when the change stands on its
 * own, sets the effect's theme to -1. An effect without a palette property succeeds with no undo
 * step. If the effect has been deleted, undo and redo do nothing.
 */
#include "undo/setpaletteuidcommand.h"

#include "colorlib/palettelibrary.h"
#include "shell/widgetutils.h"

SetPaletteUidCommand::SetPaletteUidCommand(Effect& effect, const QString& paletteUid, QObject* parent)
    : MakeAllShowsDirtyCommand(parent), m_effect(&effect), m_newUid(paletteUid)
{
    setDescription(tr("Set Palette"));
}

bool SetPaletteUidCommand::releasesTheme() const
{
    // Under a theme command, subclasses included, the parent sets the theme itself. The answer
    // depends on m_oldUid, so execute must fill that in first.
    return m_oldUid != m_newUid && !(parent() && parent()->inherits("SetEffectThemeCommand"));
}

bool SetPaletteUidCommand::execute()
{
    if (!m_effect)
        return false;
    if (!m_effect->hasPaletteProperty())
        return true;
    m_oldUid = m_effect->property("palette").toString();
    const int count = PaletteLibrary::Instance()->colorCount(m_newUid);
    // Checked before any write: five colors for an effect that takes at most four change nothing.
    if (count > m_effect->maxColors() || count < m_effect->minColors()) {
        setLastError(tr("%1 cannot use a palette with %2 colors.").arg(m_effect->effectTypeName()).arg(count));
        WidgetUtils::errorMsg(getLastError());
        return false;
    }
    m_effect->setProperty("palette", m_newUid);
    addToUndoManager();
    if (releasesTheme()) {
        m_keptTheme = m_effect->getTheme();
        m_effect->setTheme(-1);
    }
    return MakeAllShowsDirtyCommand::execute();
}

void SetPaletteUidCommand::undo()
{
    if (!m_effect)
        return;
    m_effect->setProperty("palette", m_oldUid);
    if (releasesTheme())
        m_effect->setTheme(m_keptTheme);
    MakeAllShowsDirtyCommand::undo();
}

void SetPaletteUidCommand::redo()
{
    if (!m_effect)
        return;
    m_effect->setProperty("palette", m_newUid);
    if (releasesTheme())
        m_effect->setTheme(-1);
    MakeAllShowsDirtyCommand::redo();
}
