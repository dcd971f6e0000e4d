// Which effects are selected, which one is editable, and the clipboard.
#include "effectselection.h"

#include "clipboarddocument.h"
#include "effects/effect.h"
#include "selectionmanager.h"
#include "propertytable.h"
#include "shows/show.h"
#include "undo/deleteeffectcommand.h"
#include "undo/macrocommand.h"
#include "undo/pasteeffectscommand.h"
#include "undo/seteffectactivecommand.h"
#include "undo/seteffecteditablecommand.h"

#include <QMimeData>

namespace {
// Keeps the list of selected effects in step with the bound show and turns selecting, deselecting,
// deleting and pasting into undoable commands. The selecting methods do not edit the list
// themselves: they build commands, and the list follows when the show emits activationChanged or
// showResized. Given a macro, they only queue their commands, so the list and the editable effect
// still read as before until the outermost macro runs. saveContext and restoreContext swap in a
// temporary list for a drag, during which followShow leaves the list alone.
const QString kMimeType = QStringLiteral("data/x-copied-effects-type");
const QString kRoot = QStringLiteral("CopiedEffects");
} // namespace

// ---------------------------------------------------------------- binding

void EffectSelection::unbindShow()
{
    // Both connections are held as handles and dropped before the null check, so they go even when
    // the show is already destroyed; the two disconnects further down need a live sender.
    disconnect(m_showDestroyed);
    disconnect(m_showResized);
    if (!m_show)
        return;
    disconnect(m_show, &Show::activationChanged, this, &EffectSelection::handleActivationChanged);
    disconnect(m_show, &Show::requestDeselectAllEffects, this, &EffectSelection::handleRequestDeselectAllEffects);
    m_show->setEffectSelection(nullptr);
}

void EffectSelection::setShow(Show* show)
{
    // The previous show may be gone already (a load drops unused shows): the
    // guard reads null then and there is nothing to unbind.
    unbindShow();
    // The old effects are unwatched while the list still names them; after the clear below,
    // rebuildSelection could no longer reach them.
    for (Effect* effect : std::as_const(m_selected))
        watch(effect, false);
    m_show = show;
    m_selected.clear();
    m_saved.clear();
    m_contextSaved = false;
    if (m_show) {
        m_show->setEffectSelection(this);
        connect(m_show, &Show::activationChanged, this, &EffectSelection::handleActivationChanged);
        connect(m_show, &Show::requestDeselectAllEffects, this,
                &EffectSelection::handleRequestDeselectAllEffects);
        // A show destroyed while bound leaves nothing selected behind.
        m_showDestroyed = connect(m_show, &QObject::destroyed, this, [this]() {
            m_selected.clear();
            m_saved.clear();
            rebuildPropertyList();
        });
        // Rows go and come back with their groups.
        m_showResized = connect(m_show, &Show::showResized, this, &EffectSelection::followShow);
    }
    // With a show, this fills the list from its active effects and rebuilds the property list.
    // Without one it returns at once, hence the separate rebuild below.
    rebuildSelection();
    if (!m_show)
        rebuildPropertyList();
}

void EffectSelection::watch(Effect* effect, bool on)
{
    if (!effect)
        return;
    if (on) {
        // A unique connection lets an effect be watched again, for instance by addEffect after
        // handleActivationChanged, without the handler running twice for one change.
        connect(effect, qOverload<>(&Effect::propertiesChanged), this, &EffectSelection::handleEffectPropertiesChanged,
                Qt::UniqueConnection);
        // Kept while the effect lives: it may stay in the parked list.
        if (!m_effectDestroyed.contains(effect))
            m_effectDestroyed.insert(
                effect, connect(effect, &QObject::destroyed, this, [this, effect] { forgetEffect(effect); }));
    } else {
        disconnect(effect, qOverload<>(&Effect::propertiesChanged), this, &EffectSelection::handleEffectPropertiesChanged);
    }
}

void EffectSelection::forgetEffect(Effect* effect)
{
    // Only compared, never followed: the effect is gone.
    m_effectDestroyed.remove(effect);
    // removeAll has to stand first: it must run for its effect on the list, and the short-circuit
    // would skip it if the row test came first and matched.
    const bool shown = m_selected.removeAll(effect) > 0 || m_rowEffects.contains(effect);
    // The parked list is purged too, or restoreContext would bring back a pointer to a destroyed
    // effect.
    m_saved.removeAll(effect);
    if (shown)
        refreshRows();
}

// Merges instead of replacing, so effects that stay selected keep their order and new ones go to
// the end. With A, B, C selected and C, D, A active in the show, the list becomes A, C, D; B is
// unwatched and D watched.
void EffectSelection::followShow()
{
    // While a new effect is dragged in, the list is the drag's own.
    if (!m_show || m_contextSaved)
        return;
    const QList<Effect*> listed = m_show->listActiveEffects();
    QList<Effect*> kept;
    for (Effect* effect : std::as_const(m_selected)) {
        if (listed.contains(effect))
            kept.append(effect);
        else
            watch(effect, false);
    }
    for (Effect* effect : listed) {
        if (!kept.contains(effect)) {
            kept.append(effect);
            watch(effect, true);
        }
    }
    // Two empty lists are compared apart: the toolkit would hand memcmp the
    // null data of an empty list.
    if (kept.isEmpty() ? m_selected.isEmpty() : kept == m_selected)
        return;
    m_selected = kept;
    refreshRows();
}

void EffectSelection::refreshRows()
{
    // The table stays on whatever page's model it shows.
    rebuildRows();
    PropertyTable* table = PropertyTable::Instance();
    if (table->model() == this && m_selected.isEmpty())
        table->showDefaultModel();
    m_manager->updateSelectionState();
}

// Takes over the show's active effects in the show's order and makes this the manager's current
// selection. Without a show the list is left as it is.
void EffectSelection::rebuildSelection()
{
    if (!m_show)
        return;
    for (Effect* effect : std::as_const(m_selected))
        watch(effect, false);
    m_selected = m_show->listActiveEffects();
    for (Effect* effect : std::as_const(m_selected))
        watch(effect, true);
    m_manager->setSelection(this);
    rebuildPropertyList();
}

// This is where a run or undone activation reaches the list. New effects are appended, so the list
// is in order of activation, not of time; code that needs time order uses sortedSelection.
void EffectSelection::handleActivationChanged(const QString& uid, bool active)
{
    if (!m_show)
        return;
    Effect* effect = m_show->getEffectByUid(uid);
    if (!effect)
        return;
    if (active) {
        m_selected.append(effect);
        watch(effect, true);
    } else {
        m_selected.removeOne(effect);
        watch(effect, false);
    }
    rebuildPropertyList();
}

void EffectSelection::handleRequestDeselectAllEffects()
{
    if (m_show)
        removeAllEffects(tr("Deselect Effects"));
}

// ---------------------------------------------------------------- selecting

bool EffectSelection::runMacro(MacroCommand* macro, const QString& undoText)
{
    macro->setDescription(undoText);
    const bool ok = macro->execute();
    // A failed or empty macro is deleted here, so an empty one leaves no undo step. Callers give
    // the macro up with this call and must not touch it afterwards, whatever the result.
    if (!ok || macro->commandCount() == 0)
        delete macro;
    return ok;
}

// Takes one of three ways: queue in the caller's macro, where true means queued and not yet run;
// add to the method's own macro and run that; or run the command alone. undoText is used only in
// the last two, and a lone command that fails is deleted.
bool EffectSelection::appendOrRun(Command* command, MacroCommand* macro, MacroCommand* own, const QString& undoText)
{
    if (macro) {
        macro->addCommand(command);
        return true;
    }
    if (own) {
        own->addCommand(command);
        return runMacro(own, undoText);
    }
    command->setDescription(undoText);
    if (command->execute())
        return true;
    delete command;
    return false;
}

bool EffectSelection::addEffect(Effect* effect, const QString& undoText, MacroCommand* macro)
{
    Q_ASSERT(effect);
    if (!effect)
        return false;
    MacroCommand* own = nullptr;
    if (!macro && m_selected.isEmpty()) {
        // The first selected effect becomes the editable one in the same step.
        own = new MacroCommand(this, true);
        setEffectEditable(effect, own);
    }
    if (!appendOrRun(new SetEffectActiveCommand(effect, true, this), macro, own, undoText))
        return false;
    // With a caller's macro the effect is watched before its activation has run.
    watch(effect, true);
    rebuildPropertyList();
    return true;
}

bool EffectSelection::removeEffect(Effect* effect, const QString& undoText, MacroCommand* macro)
{
    Q_ASSERT(effect);
    if (!effect)
        return false;
    MacroCommand* own = nullptr;
    // Only a direct call picks a successor for the editable effect. Callers that pass a macro,
    // such as removeEffects, settle the editable effect once for the whole batch.
    if (!macro && effect->editable()) {
        own = new MacroCommand(this, true);
        if (m_selected.size() <= 1)
            setEffectEditable(nullptr, own);
        else
            setNextEffectEditable(own);
    }
    if (!appendOrRun(new SetEffectActiveCommand(effect, false, this), macro, own, undoText))
        return false;
    watch(effect, false);
    rebuildPropertyList();
    return true;
}

bool EffectSelection::removeEffects(const QList<Effect*>& effects, const QString& undoText, MacroCommand* macro)
{
    auto* own = new MacroCommand(this, true);
    for (Effect* effect : effects) {
        // Passing the local macro makes removeEffect queue only, so one failure can drop the whole
        // batch before anything has run.
        if (effect && !removeEffect(effect, tr("Deselect effect"), own)) {
            delete own;
            return false;
        }
    }
    if (own->commandCount() > 0) {
        Effect* firstStaying = nullptr;
        // The removals are still queued and m_selected holds them all, so the leaving effects must
        // be filtered out. Removing A and C from A, B, C makes B editable; if none stays, the null
        // pointer clears the editable state.
        for (Effect* effect : std::as_const(m_selected)) {
            if (!effects.contains(effect)) {
                firstStaying = effect;
                break;
            }
        }
        setEffectEditable(firstStaying, own);
        if (macro) {
            own->setDescription(undoText);
            macro->addCommand(own);
        } else if (!runMacro(own, undoText)) {
            return false;
        }
    } else {
        delete own;
    }
    rebuildPropertyList();
    return true;
}

bool EffectSelection::removeAllEffects(const QString& undoText, MacroCommand* macro)
{
    auto* own = new MacroCommand(this, true);
    // The loop runs over a copy, so it does not depend on m_selected staying unchanged.
    const QList<Effect*> selected = m_selected;
    for (Effect* effect : selected) {
        if (effect && !removeEffect(effect, tr("Deselect effect"), own)) {
            delete own;
            return false;
        }
    }
    if (own->commandCount() == 0) {
        delete own;
        rebuildPropertyList();
        return true;
    }
    // The deselections have not run yet, so editableEffect can still find the effect whose flag
    // must be cleared.
    setEffectEditable(nullptr, own);
    if (macro) {
        own->setDescription(undoText);
        macro->addCommand(own);
        rebuildPropertyList();
        return true;
    }
    if (!runMacro(own, undoText))
        return false;
    rebuildPropertyList();
    return true;
}

// Builds one step that first deselects everything, then selects the given effects, then makes the
// first of them editable. With A (editable) and B selected and B, C given, it queues: A and B off,
// A not editable, B and C on, A not editable again, B editable. The second clearing comes from
// editableEffect still seeing A while nothing has run.
bool EffectSelection::removeAllAndAddEffects(const QList<Effect*>& effects, const QString& undoText,
                                             MacroCommand* macro)
{
    auto* own = new MacroCommand(this, true);
    if (!removeAllEffects(tr("Deselect Effects"), own)) {
        delete own;
        return false;
    }
    for (Effect* effect : effects) {
        if (!addEffect(effect, tr("Select Effect"), own)) {
            delete own;
            return false;
        }
    }
    // value(0) gives null for an empty list, which turns the call into a plain deselection.
    setEffectEditable(effects.value(0), own);
    if (macro) {
        own->setDescription(undoText);
        macro->addCommand(own);
    } else if (!runMacro(own, undoText)) {
        return false;
    }
    rebuildPropertyList();
    return true;
}

bool EffectSelection::removeAllAndAddEffect(Effect* effect, const QString& undoText, MacroCommand* macro)
{
    QList<Effect*> list;
    // A null effect must stay out of the list, since addEffect refuses null and the whole change
    // would fail; left out, it means deselecting everything.
    if (effect)
        list.append(effect);
    return removeAllAndAddEffects(list, undoText, macro);
}

Effect* EffectSelection::editableEffect() const
{
    for (Effect* effect : m_selected) {
        if (effect && effect->editable())
            return effect;
    }
    return nullptr;
}

void EffectSelection::setEffectEditable(Effect* effect, MacroCommand* macro)
{
    Effect* current = editableEffect();
    if (!effect && !current)
        return;
    QList<Command*> commands;
    // Clearing comes before setting, so passing the effect that is already editable still ends
    // with it editable.
    if (current)
        commands.append(new SetEffectEditableCommand(current, false, this));
    if (effect)
        commands.append(new SetEffectEditableCommand(effect, true, this));
    if (macro) {
        for (Command* command : commands)
            macro->addCommand(command);
        return;
    }
    auto* own = new MacroCommand(this, true);
    for (Command* command : commands)
        own->addCommand(command);
    runMacro(own, tr("Set Editable Effect"));
}

void EffectSelection::setNextEffectEditable(MacroCommand* macro)
{
    if (m_selected.size() < 2)
        return;
    // Starting at the size covers the case that no effect is editable. With three selected, an
    // editable one at index 2 gives next 3, which wraps to 0; none editable gives index 3 and next
    // 4, which also wraps to 0.
    int index = m_selected.size();
    for (int i = 0; i < m_selected.size(); ++i) {
        if (m_selected.at(i) && m_selected.at(i)->editable()) {
            index = i;
            break;
        }
    }
    int next = index + 1;
    if (next >= m_selected.size())
        next = 0;
    setEffectEditable(m_selected.at(next), macro);
}

Effect* EffectSelection::leftmostEffect() const
{
    Effect* found = nullptr;
    for (Effect* effect : m_selected) {
        // On equal start frames the effect selected earlier wins.
        if (effect && (!found || effect->startFrame() < found->startFrame()))
            found = effect;
    }
    return found;
}

Effect* EffectSelection::rightmostEffect() const
{
    Effect* found = nullptr;
    // The strict comparison against 0 means an effect has to end after frame 0 to be found;
    // otherwise the result is null.
    qint64 end = 0;
    for (Effect* effect : m_selected) {
        if (effect && effect->endFrame() > end) {
            found = effect;
            end = effect->endFrame();
        }
    }
    return found;
}

// Parks the selection and starts an empty temporary list. Calls must not be nested: a second save
// before the restore would overwrite the parked list with the temporary one.
void EffectSelection::saveContext()
{
    m_saved = m_selected;
    m_selected.clear();
    m_contextSaved = true;
}

void EffectSelection::restoreContext()
{
    m_selected = m_saved;
    m_saved.clear();
    m_contextSaved = false;
}

// Goes past commands, watches and the property list; restoreContext drops the effect again by
// replacing the whole list.
void EffectSelection::addTemporaryEffect(Effect* effect)
{
    if (effect)
        m_selected.append(effect);
}

// ---------------------------------------------------------------- deleting

bool EffectSelection::deleteSelection()
{
    if (m_selected.isEmpty())
        return true;
    const QString text = m_selected.size() == 1 ? tr("Delete Effect") : tr("Delete Effects");
    const QList<Effect*> selected = m_selected;
    auto* macro = new MacroCommand(this, true);
    if (!removeAllEffects(text, macro)) {
        delete macro;
        return false;
    }
    for (Effect* effect : selected) {
        // The deletions are queued behind the deselections, so each effect is inactive by the time
        // it is deleted. The commands name show and effect by uid instead of holding pointers.
        macro->addCommand(new DeleteEffectCommand(effect->showUid(), effect->uid(), this));
        connect(effect, &Effect::doubleCheckSelection, this, &EffectSelection::handleEffectSelectionDeletion,
                Qt::UniqueConnection);
    }
    if (!runMacro(macro, text))
        return false;
    // Deleting the last effect of a simulating show leaves nothing to play, so the simulation is
    // stopped and the playhead goes back to frame 0.
    if (m_show && m_show->simulating() && m_show->listEffects().isEmpty()) {
        emit stopSimulating();
        m_show->setPlayheadLocation(0, -1);
    }
    return true;
}

// ---------------------------------------------------------------- marquee

void EffectSelection::setMarqueeing(bool marqueeing, bool adds)
{
    if (!m_show)
        return;
    for (Effect* effect : m_show->listEffects())
        effect->setMarqueeing(marqueeing);
    if (marqueeing) {
        // Stored only at the start, so setSelectionMarquee still knows the mode after the marquee
        // has been switched off.
        m_marqueeAdds = adds;
        if (adds) {
            for (Effect* effect : std::as_const(m_selected))
                effect->setMarqueeSelected(true);
        }
    }
}

bool EffectSelection::setMarqueeSelection(const QList<Effect*>& effects)
{
    if (!m_show)
        return false;
    // All marks are cleared first, so effects the marquee has left again lose theirs. Only the
    // preview marks change here, not the selection.
    for (Effect* effect : m_show->listEffects())
        effect->setMarqueeSelected(false);
    for (Effect* effect : effects)
        effect->setMarqueeSelected(true);
    if (m_marqueeAdds) {
        for (Effect* effect : std::as_const(m_selected))
            effect->setMarqueeSelected(true);
    }
    return true;
}

bool EffectSelection::setSelectionMarquee(QList<Effect*> effects)
{
    if (!m_show)
        return false;
    // Effects under the marquee stay in front, and the first of them becomes editable. With A, B
    // selected and B, C under the marquee, the list is B, C, A and B is editable.
    if (m_marqueeAdds) {
        for (Effect* effect : std::as_const(m_selected)) {
            if (!effects.contains(effect))
                effects.append(effect);
        }
    }
    QString text = tr("Select Effects");
    if (effects.size() == 1)
        text = tr("Select Effect");
    else if (effects.isEmpty())
        text = tr("Deselect Effects");
    return removeAllAndAddEffects(effects, text);
}

// ---------------------------------------------------------------- clipboard

void EffectSelection::handleCut()
{
    // The copy must come first, since the deletion empties the selection it reads.
    handleCopy();
    deleteSelection();
}

void EffectSelection::handleCopy()
{
    if (!m_manager || m_selected.isEmpty())
        return;
    QDomDocument doc = ClipboardDocument::create(kRoot);
    QDomElement root = doc.documentElement();
    for (Effect* effect : std::as_const(m_selected)) {
        if (!effect)
            continue;
        bool ok = false;
        const QDomElement element = effect->createElement(doc, ok, QString(), true);
        // An effect that could not be written is left out, and the others are still copied.
        if (ok)
            root.appendChild(element);
    }
    m_manager->setClipboardData(ClipboardDocument::toMimeData(doc, kMimeType));
}

void EffectSelection::handlePaste()
{
    if (!m_manager)
        return;
    QDomDocument doc;
    if (!ClipboardDocument::read(m_manager->getClipboardData(), kMimeType, kRoot, QStringLiteral("effects"), doc))
        return;
    if (!m_show)
        return;
    auto* macro = new MacroCommand(this, true);
    auto* paste = new PasteEffectsCommand(m_show, doc.documentElement(), this);
    // The pasted effects are asked for before the command has run, because the selecting commands
    // queued behind it need the pointers.
    const QList<Effect*> pasted = paste->effects();
    const QString text = paste->description();
    macro->addCommand(paste);
    macro->setDescription(text);
    // A failed paste leaves no hidden pasted effects behind in the show.
    if (!removeAllAndAddEffects(pasted, tr("Select effects"), macro) || !macro->execute()) {
        macro->cleanup();
        delete macro;
    }
}

void EffectSelection::handleDelete() { deleteSelection(); }

void EffectSelection::handleSelectAll() { emit selectAllEffects(); }

bool EffectSelection::hasItems() { return m_show && !m_show->listEffects().isEmpty(); }

bool EffectSelection::hasItemsSelected() { return !m_selected.isEmpty(); }

// Asks the show, while hasItemsSelected asks the local list; the two can differ while a temporary
// list is in place.
bool EffectSelection::hasActiveItems() { return m_show && !m_show->listActiveEffects().isEmpty(); }

// Looks only at the format; handlePaste still has to read the content and may reject it.
bool EffectSelection::pasteSupports(const QMimeData* data) { return data && data->hasFormat(kMimeType); }

void EffectSelection::handleEffectSelectionDeletion(bool deleted)
{
    if (!deleted)
        m_manager->setSelection(this);
}
