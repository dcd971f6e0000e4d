/*
 * Adds an effect to a show and selects it through a nested macro, so that selection is undone and
 * redone along with the effect. The show and effect are kept as uids and looked up on each call,
 * and undo or redo does nothing when the effect is not found. execute settles the row and start
 * frame, and records the effect's uid for the later steps.
 */
#include "undo/addeffectcommand.h"

#include "shows/show.h"
#include "shows/showgroup.h"
#include "undo/macrocommand.h"
#include "undo/undomanager.h"

AddEffectCommand::AddEffectCommand(const QString& showUid, int effectType, qint64 startFrame, int row,
                                   qint64 duration, QObject* parent)
    : MakeActiveShowDirtyCommand(parent),
      m_showUid(showUid),
      m_effectType(effectType),
      m_startFrame(startFrame),
      m_duration(duration),
      m_row(row),
      m_selectionMacro(new MacroCommand(this, false))
{
    setDescription(tr("Add Effect"));
}

// Row and start frame stay -1 until execute derives them from the group.
AddEffectCommand::AddEffectCommand(const QString& showUid, int effectType, const QString& groupUid,
                                   qint64 duration, QObject* parent)
    : MakeActiveShowDirtyCommand(parent),
      m_showUid(showUid),
      m_effectType(effectType),
      m_startFrame(-1),
      m_duration(duration),
      m_row(-1),
      m_groupUid(groupUid),
      m_selectionMacro(new MacroCommand(this, false))
{
}

Effect* AddEffectCommand::addedEffect()
{
    if (m_effectUid.isEmpty())
        return nullptr;
    return getEffectByUid(m_showUid, m_effectUid);
}

bool AddEffectCommand::execute()
{
    Show* show = getShowByUid(m_showUid);
    if (!show)
        return false;
    if (!show->effectsInValidLocations()) {
        // Nothing is added while the show breaks the placement rule; the
        // caller must not go on to select an effect that is not there.
        show->checkOverlappingEffects(true);
        return false;
    }
    // A group already on row 3 gives row 3; one found on no row is prepended and gives row 0. If
    // prepending fails, both values stay -1 and the check below refuses the command.
    if (!m_groupUid.isEmpty()) {
        m_row = -1;
        for (int row = 0; row < show->canvasHeightInRows(); ++row) {
            if (show->showGroupAtRow(row)->groupUid() == m_groupUid) {
                m_row = row;
                break;
            }
        }
        if (m_row < 0 && show->prependShowGroup(m_groupUid))
            m_row = 0;
        m_startFrame = m_row < 0 ? -1 : show->nextValidStartFrame(m_row, m_duration);
    }
    if (m_row == -1 || m_startFrame == -1)
        return false;
    // The palette the effect's colours need, when it has to be made, is part
    // of this step.
    UndoManager::Edit edit;
    Effect* effect = show->addEffect(m_effectType, m_startFrame, m_duration, m_row, true, true);
    if (!effect) {
        setLastError(tr("Failed to create effect (type = %1)").arg(m_effectType));
        return false;
    }
    // The new effect becomes the only selected one, undone and redone with it.
    show->selectEffect(effect->uid(), m_selectionMacro);
    m_selectionMacro->execute();
    ensureEffectPartVisible(m_showUid, *effect, Effect::EffectEnd);
    m_effectUid = effect->uid();
    setDescription(tr("Add Effect"));
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void AddEffectCommand::undo()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return;
    // Reverse order of redo: the selection is put back while the effect is still live, and only
    // then is the effect flagged deleted.
    m_selectionMacro->undo();
    effect->setDeleted(true);
    ensureEffectPartVisible(m_showUid, *effect, Effect::EffectEnd);
    MakeActiveShowDirtyCommand::undo();
}

void AddEffectCommand::redo()
{
    Effect* effect = getEffectByUid(m_showUid, m_effectUid);
    if (!effect)
        return;
    // The effect must be live again before the macro selects it.
    effect->setDeleted(false);
    m_selectionMacro->redo();
    ensureEffectPartVisible(m_showUid, *effect, Effect::EffectEnd);
    MakeActiveShowDirtyCommand::redo();
}

void AddEffectCommand::cleanup()
{
    // The show may be gone by the time the command is dropped, hence the fresh lookup.
    if (Show* show = getShowByUid(m_showUid))
        show->expungeEffect(m_effectUid);
}
