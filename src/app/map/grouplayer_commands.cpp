// The group layer's menu commands: delete with a warning about the shows that
// use a group, combine and uncombine, close node order gaps, include all
// covered lights, rename and add to the timeline.
#include "grouplayer.h"

#include "mapwidget.h"
#include "menuitem.h"
#include "effects/effect.h"
#include "groups/group.h"
#include "groups/grouplistmodel.h"
#include "selection/effectselection.h"
#include "selection/groupselection.h"
#include "selection/selectionmanager.h"
#include "shell/prompts.h"
#include "shell/widgetutils.h"
#include "shows/show.h"
#include "shows/showmodel.h"
#include "undo/combinegroupscommand.h"
#include "undo/macrocommand.h"
#include "undo/seteffectdeletedcommand.h"
#include "undo/setgroupnodeorderlistcommand.h"
#include "undo/uncombinegroupscommand.h"
#include "zqcommon/domtext.h"

#include <QAction>
#include <QApplication>

namespace {

// Each handler turns the current selection into one MacroCommand, sets its description and passes
// it to executeOrDiscard, so a menu entry that touches several groups is undone in one step.
// Including all lights and adding to the timeline build no macro here and leave recording to the
// objects they call. Uids or groups are read from the selection before anything runs, because the
// commands themselves change what is selected. Prompts also come while the macro is being built,
// so the answers decide what goes into it.
Show* activeShow()
{
    ShowModel* shows = ShowModel::Instance();
    return shows->getShowByUid(shows->activeShowUid());
}

} // namespace

// Takes over the macro: after this call the caller must not touch it, so its description has to be
// set before. An empty macro is deleted without being executed.
void GroupLayer::executeOrDiscard(MacroCommand* macro)
{
    if (macro->commandCount() == 0 || !macro->execute())
        delete macro;
}

QStringList GroupLayer::selectedUids() const
{
    // A list whose first uid is empty counts as no selection, so callers only need to test for an
    // empty list.
    const QStringList uids = m_selection->listGroupUids();
    if (uids.isEmpty() || uids.first().isEmpty())
        return {};
    return uids;
}

// ---------------------------------------------------------------- delete

int GroupLayer::warnBeforeDeleting(const QString& name, bool usedByActiveShow, int showCount)
{
    PromptRequest request;
    request.parent = QApplication::activeWindow();
    // usedByActiveShow only matters when exactly one show uses the group; any other count names
    // the number of shows instead.
    if (showCount != 1)
        request.text = tr("%1 is being used by %2 shows. Are you sure you want to delete it?").arg(name).arg(showCount);
    else if (usedByActiveShow)
        request.text = tr("%1 is being used. Are you sure you want to delete it?").arg(name);
    else
        request.text = tr("%1 is being used by another show. Are you sure you want to delete it?").arg(name);
    // Keeping the group is the default; Escape cancels.
    request.buttons = QMessageBox::NoButton;
    request.customButtons = {{tr("Don't Delete"), QMessageBox::AcceptRole},
                             {tr("Delete"), QMessageBox::DestructiveRole},
                             {tr("Cancel"), QMessageBox::RejectRole}};
    const PromptAnswer answer = Prompts::instance()->messageBox(request);
    // The index follows the order of customButtons above, so reordering the buttons means changing
    // these cases too. Delete is the second button, index 1, and returns 1; an index outside 0 and
    // 1 counts as cancel.
    switch (answer.customIndex) {
    case 0: return 2;
    case 1: return 1;
    default: return 0;
    }
}

void GroupLayer::handleDeleteSelectedGroups()
{
    const QStringList uids = selectedUids();
    if (uids.isEmpty())
        return;
    auto* macro = new MacroCommand(this, true);
    ShowModel* shows = ShowModel::Instance();
    GroupListModel* model = GroupListModel::Instance();
    QStringList deleted;
    for (const QString& uid : uids) {
        Group* group = model->getGroup(uid);
        if (!group)
            continue;
        // A group that no show uses is deleted without a prompt. Don't Delete and Cancel have the
        // same effect here: both leave this group out and go on to the next.
        const int count = shows->showsUsingGroup(uid);
        if (count > 0 && warnBeforeDeleting(group->name(), shows->activeShowUsesGroup(uid), count) != 1)
            continue; // kept; the others are still asked about
        deleted.append(uid);
        macro->addCommand(model->createDeleteGroupCommand(this, *mapWidget(), uid));
    }
    QStringList kept;
    for (const QString& uid : uids) {
        if (!deleted.contains(uid))
            kept.append(uid);
    }
    // With A, B and C selected and only B kept, the macro holds delete A, delete C, select B, in
    // that order. If nothing is deleted, the selection was never disturbed and the macro stays
    // empty.
    if (macro->commandCount() > 0) {
        // The delete leaves nothing selected: select the kept groups again.
        for (const QString& uid : std::as_const(kept)) {
            if (Group* group = model->getGroup(uid))
                macro->addCommand(group->createSetGroupActiveCommand(this, true, group->active()));
        }
    }
    macro->setDescription(macro->commandCount() >= 2 ? tr("Delete Groups") : tr("Delete Group"));
    executeOrDiscard(macro);
    // Runs after the macro and outside it, in selection order, so the last call is for the kept
    // group that was selected last.
    for (const QString& uid : std::as_const(kept))
        setCurrentGroup(uid);
    SelectionManager::Instance()->updateSelectionState();
}

// ---------------------------------------------------------------- combine

Group* GroupLayer::firstSelectedCombinedGroup() const
{
    // When several combined groups are selected, the lowest in drawing order wins and the others
    // are left as they are.
    for (Group* g : groups()) {
        if (g->active() && g->isCombined())
            return g;
    }
    return nullptr;
}

void GroupLayer::deselectEffectsOnGroups(const QList<Group*>& groups, MacroCommand* macro)
{
    Show* show = activeShow();
    if (!show || !show->effectSelection())
        return;
    // The matches are collected first and removed in one call, so the effect selection is not
    // changed while it is being walked. Without matches the macro gets no command.
    QList<Effect*> effects;
    for (Effect* effect : show->effectSelection()->selection()) {
        if (groups.contains(effect->group()))
            effects.append(effect);
    }
    if (!effects.isEmpty())
        show->effectSelection()->removeEffects(effects, tr("Deselect effects"), macro);
}

MacroCommand* GroupLayer::deleteSelectedGroupsEffectsCommand(const QList<Group*>& groups)
{
    // Covers the shows in the model, not just the active one as deselectEffectsOnGroups does. The
    // result can be an empty macro; the caller owns it until it adds it to another.
    auto* macro = new MacroCommand(this, true);
    for (Show* show : ShowModel::Instance()->listShows()) {
        for (Effect* effect : show->listEffects()) {
            if (groups.contains(effect->group()))
                macro->addCommand(new SetEffectDeletedCommand(effect, true, this));
        }
    }
    return macro;
}

void GroupLayer::on_combineGroupAction_triggered()
{
    auto* macro = new MacroCommand(this, true);
    bool uncombine = false;
    // The label of the menu entry decides the direction. The text compared here must stay the same
    // as the one the menu sets, or the uncombine branch is not reached.
    for (MenuItem* item : std::as_const(m_menuItems)) {
        if (item->action()->text() == tr("Uncombine"))
            uncombine = true;
    }
    if (uncombine) {
        macro->setDescription(tr("Uncombine Group"));
        Group* combined = firstSelectedCombinedGroup();
        if (!combined) {
            delete macro;
            return;
        }
        // The group and its effects are deselected before the command that takes the group out of
        // the model.
        macro->addCommand(combined->createSetGroupActiveCommand(this, false, combined->active()));
        deselectEffectsOnGroups({combined}, macro);
        macro->addCommand(new UncombineGroupsCommand(combined, this, *this));
        executeOrDiscard(macro);
        return;
    }
    macro->setDescription(tr("Combine Groups"));
    QList<Group*> list = selectedGroups();
    if (list.isEmpty()) {
        delete macro;
        return;
    }
    for (Group* g : std::as_const(list)) {
        macro->addCommand(g->createSetGroupActiveCommand(this, false, g->active()));
        // Node order, layout, raster and mode are read here, while the macro is being built, so
        // the command carries the values the group had before combining.
        macro->addCommand(new SetGroupNodeOrderListCommand(g, *g, g->nodeOrder(), g->getLayout(), g->getRaster(),
                                                           g->getMode()));
    }
    deselectEffectsOnGroups(list, macro);
    macro->addCommand(new CombineGroupsCommand(list, this, this));
    // The effects are looked up as this line runs, before the combine command has executed, so
    // they are still found through their original groups.
    macro->addCommand(deleteSelectedGroupsEffectsCommand(list));
    executeOrDiscard(macro);
}

// ---------------------------------------------------------------- other entries

void GroupLayer::on_removeGapsGroupAction_triggered()
{
    auto* macro = new MacroCommand(this, true);
    // With nothing selected no command is added and executeOrDiscard drops the macro.
    for (Group* g : m_selection->listGroups())
        macro->addCommand(g->createRemoveNodeOrderGapsCommand());
    macro->setDescription(QStringLiteral("Remove node order gaps"));
    executeOrDiscard(macro);
}

void GroupLayer::on_includeAllLightsAction_triggered()
{
    // Each group records its own step.
    for (Group* g : m_selection->listGroups())
        g->handleIncludeAllNodes();
}

void GroupLayer::on_renameGroupAction_triggered()
{
    const QStringList uids = selectedUids();
    if (uids.isEmpty())
        return;
    auto* macro = new MacroCommand(nullptr, true);
    GroupListModel* model = GroupListModel::Instance();
    for (const QString& uid : uids) {
        Group* g = model->getGroup(uid);
        if (!g)
            continue;
        // The dialogs open one after another and no name changes until the last is answered. The
        // checks below see the text after DomText::writable, not the text as typed.
        const QString name = ZqCommonUtils::DomText::writable(
            WidgetUtils::inputDialog(tr("Rename group"), tr("Enter new group name:"), g->name()));
        // Skips an empty name, an unchanged one and one made only of spaces: three spaces give a
        // count of 3 and a size of 3.
        if (name.isEmpty() || name == g->name() || name.count(QLatin1Char(' ')) == name.size())
            continue;
        macro->addCommand(model->createRenameGroupCommand(g, uid, name));
    }
    macro->setDescription(tr("Rename Group"));
    executeOrDiscard(macro);
}

void GroupLayer::on_addToTimelineAction_triggered()
{
    const QStringList uids = selectedUids();
    Show* show = activeShow();
    // Without an active show there is no timeline to add to.
    if (uids.isEmpty() || !show)
        return;
    for (const QString& uid : uids)
        show->prependShowGroup(uid);
}
