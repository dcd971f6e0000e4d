/*
 * Builds in its constructor a start command and a duration command for each effect, scaling the
 * timeline by the new length over the old. Every effect is checked before the first child is made,
 * so a refusal leaves the macro empty instead of half built. An unknown show, an unchanged length
 * or a show without effects leaves it empty too, without a message.
 */
#include "undo/changeshowdurationcommand.h"

#include "effects/effect.h"
#include "shell/widgetutils.h"
#include "shows/show.h"
#include "shows/showgroup.h"
#include "shows/showgrouplist.h"
#include "shows/showmodel.h"
#include "undo/seteffectdurationcommand.h"
#include "undo/seteffectstartframecommand.h"

ChangeShowDurationCommand::ChangeShowDurationCommand(const QString& showUid, qint64 duration, QObject* parent)
    : MacroCommand(parent, true), m_showUid(showUid), m_duration(duration)
{
    setDescription(tr("Change Show Duration"));
    Show* show = ShowModel::Instance()->getShowByUid(showUid);
    if (!show)
        return;
    m_length = show->showLengthInFrames(true);
    if (m_duration == m_length)
        return;
    QList<Effect*> effects;
    for (ShowGroup* row : show->showGroupList()->showGroups())
        effects += row->listEffects();
    if (effects.isEmpty())
        return;
    auto refuse = []() {
        WidgetUtils::msg(tr("Invalid show duration.             "),
                         tr("Setting the show time to this duration causes one or more of the effects to have "
                            "invalid durations."));
    };
    // A show whose effects all sit on rows without a group has no length to
    // scale from: every effect would collapse, so the change is refused.
    if (m_length <= 0) {
        refuse();
        return;
    }
    const double ratio = double(m_duration) / double(m_length);
    // Fractions are cut off: going from 100 to 150 frames, frame 33 becomes 49.
    auto scaled = [ratio](qint64 frame) { return qint64(qint32(double(frame) * ratio)); };
    for (Effect* effect : effects) {
        // An effect over frames 12 to 18, scaled by 0.1, would start and end at 1 and have no
        // frames left, so the whole change is refused.
        if (scaled(effect->startFrame() + effect->duration()) <= scaled(effect->startFrame())) {
            refuse();
            return;
        }
    }
    for (Effect* effect : effects) {
        const qint64 start = scaled(effect->startFrame());
        auto* startCommand = new SetEffectStartFrameCommand(effect, start, this);
        // The children run one after another, so an effect may for a moment overlap a neighbour
        // that has not been moved yet.
        startCommand->setPreventOverlap(false);
        // Calls the base directly, since this class's own addCommand() only shows a message.
        MacroCommand::addCommand(startCommand);
        // Ends are scaled, not durations, so effects that touch still touch: at ratio 1.5, frames
        // 33 to 66 become 49 to 99, 50 frames, where scaling the 33 frames alone would give 49 and
        // a gap. The effect that reaches the show's last frame takes the new duration itself, as
        // rounding in the product could cut a frame off.
        const qint64 end = effect->endFrame() == m_length - 1 ? qint64(qint32(m_duration))
                                                               : scaled(effect->startFrame() + effect->duration());
        auto* durationCommand = new SetEffectDurationCommand(effect, end - start, this);
        durationCommand->setPreventOverlap(false);
        MacroCommand::addCommand(durationCommand);
    }
}

void ChangeShowDurationCommand::addCommand(Command* command)
{
    Q_UNUSED(command);
    WidgetUtils::msg(tr("Invalid use of this command. "), tr("Cannot add command."));
}
