/*
 * Common helpers for edits of one effect. The constructor copies the two uids and keeps no
 * pointer, so the effect must not be null there.
 */
#include "undo/effectcommand.h"

#include "effects/effect.h"
#include "shell/widgetutils.h"
#include "shows/show.h"
#include "shows/showmodel.h"

EffectCommand::EffectCommand(Effect* effect, QObject* parent)
    : MakeActiveShowDirtyCommand(parent), m_effectUid(effect->uid()), m_showUid(effect->showUid())
{
}

void EffectCommand::scrollTo(const Effect& effect, int part)
{
    ensureEffectPartVisible(m_showUid, effect, Effect::Part(part));
}

void EffectCommand::refuse(const QString& text, const QString& informativeText)
{
    WidgetUtils::msg(text, informativeText);
}

// Checks the whole show, not just this effect; a show that can't be found counts as valid.
bool EffectCommand::placementValid()
{
    Show* show = ShowModel::Instance()->getShowByUid(m_showUid);
    return !show || show->effectsInValidLocations();
}
