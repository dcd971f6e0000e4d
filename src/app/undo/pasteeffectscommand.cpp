/*
 * Pastes effects into a show while the command is being built and marks them deleted; execute and
 * redo clear that mark, and undo sets it again. The show and its effects are held by uid and
 * looked up on each use. Palettes that appeared during the paste are deleted and undeleted along
 * with the effects, and cleanup expunges both.
 */
#include "undo/pasteeffectscommand.h"

#include "colorlib/palettelibrary.h"
#include "shows/show.h"
#include "project/xmltree.h"

#include <QSet>

PasteEffectsCommand::PasteEffectsCommand(Show* show, const QDomElement& element, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_showUid(show->uid())
{
    Show* found = getShowByUid(m_showUid);
    Q_ASSERT(found);
    int first = -1;
    PaletteLibrary* palettes = PaletteLibrary::Instance();
    // Taken before the paste: with A and B listed now and A, B, C afterwards, only C belongs to
    // this command.
    const QStringList before = palettes->list();
    const QSet<QString> listed(before.begin(), before.end());
    // Every pasted effect lies on a row: elements naming a row the show lacks
    // give no effect.
    // The clipboard's document is read as one tree, not once per effect.
    const QList<Effect*> pasted = found->pasteEffects(XmlElement(element).elementsByTagName(QStringLiteral("Effect")), first);
    // The palettes made for the pasted effects come and go with them.
    for (const QString& uid : palettes->list()) {
        if (!listed.contains(uid))
            m_palettes.append(uid);
    }
    // Leaves the uid list empty, which makes execute refuse the step.
    if (pasted.isEmpty())
        return;
    // An index outside the list, such as the starting -1, falls back to the first pasted effect.
    Effect* firstEffect = pasted.value(first, pasted.first());
    m_firstUid = firstEffect->uid();
    for (Effect* effect : pasted) {
        effect->setDeleted(true);
        m_effectUids.append(effect->uid());
    }
    setDescription(pasted.size() == 1 ? tr("Paste Effect") : tr("Paste Effects"));
}

QList<Effect*> PasteEffectsCommand::effects()
{
    QList<Effect*> list;
    Show* show = getShowByUid(m_showUid);
    if (!show)
        return list;
    // An effect the show no longer finds is left out, so the list may be shorter than the uids.
    for (const QString& uid : m_effectUids) {
        if (Effect* effect = show->getEffectByUid(uid))
            list.append(effect);
    }
    return list;
}

void PasteEffectsCommand::setAllDeleted(bool deleted)
{
    for (Effect* effect : effects())
        effect->setDeleted(deleted);
}

void PasteEffectsCommand::scrollToFirst(Effect::Part part)
{
    Show* show = getShowByUid(m_showUid);
    Effect* first = show && !m_firstUid.isEmpty() ? show->getEffectByUid(m_firstUid) : nullptr;
    if (first)
        show->ensureEffectVisible(*first, part);
}

bool PasteEffectsCommand::execute()
{
    // Nothing pasted is no edit: no undo step.
    if (m_effectUids.isEmpty()) {
        setLastError(tr("Nothing to paste"));
        return false;
    }
    setAllDeleted(false);
    scrollToFirst(Effect::EffectStart);
    addToUndoManager();
    return MakeActiveShowDirtyCommand::execute();
}

void PasteEffectsCommand::undo()
{
    setAllDeleted(true);
    // Palettes go after the effects are hidden; redo brings them back before the effects show.
    PaletteLibrary::Instance()->deletePalettes(m_palettes);
    scrollToFirst(Effect::EffectEnd);
    MakeActiveShowDirtyCommand::undo();
}

void PasteEffectsCommand::redo()
{
    PaletteLibrary::Instance()->undeletePalettes(m_palettes);
    setAllDeleted(false);
    scrollToFirst(Effect::EffectEnd);
    MakeActiveShowDirtyCommand::redo();
}

void PasteEffectsCommand::cleanup()
{
    // Comes before the show lookup, so the palettes are expunged even when the show is gone.
    for (const QString& uid : std::as_const(m_palettes))
        PaletteLibrary::Instance()->expunge(uid);
    Show* show = getShowByUid(m_showUid);
    if (!show)
        return;
    for (const QString& uid : m_effectUids)
        show->expungeEffect(uid);
}
