#include "configitemfactory.h"

#include "configactionfactory.h"
#include "configactionutils.h"
#include "colorconfigaction.h"
#include "configtrigger.h"
#include "fadeconfigaction.h"
#include "fixedconfigaction.h"
#include "invalidconfigaction.h"
#include "noshowconfigaction.h"
#include "rainbowconfigaction.h"
#include "randomconfigaction.h"
#include "sparkleconfigaction.h"
#include "storedshowconfigaction.h"
#include "streakconfigaction.h"
#include "sweepconfigaction.h"
#include "zqcommon/enumcheck.h"

namespace {
QString color1(const engine_state& record)
{
    return ConfigActionUtils::colorNameOfHsb(record.hsb(engine_state::Color1Offset));
}

QString color2(const engine_state& record)
{
    return ConfigActionUtils::colorNameOfHsb(record.hsb(engine_state::Color2Offset));
}

// Bytes 28 to 50 up to the first zero: 23 characters at most, so a name
// that fills all 24 bytes loses its last one.
QString storedShowName(const engine_state& record)
{
    QByteArray name;
    for (int i = 0; i < engine_state::StoredShowFilenameSize - 1; ++i) {
        const quint8 c = record.u8(engine_state::StoredShowFilenameOffset + i);
        if (c == 0)
            break;
        name.append(char(c));
    }
    return QString::fromLatin1(name);
}
} // namespace

namespace {
AbstractConfigAction* actionOfRecord(QObject* parent, const engine_state* record)
{
    const engine_state r = record ? *record : engine_state();
    switch (r.actionCode()) {
    case engine_state::StoredShowCode: {
        auto* action = new StoredShowConfigAction(parent);
        action->setShowName(storedShowName(r));
        action->setEndBehavior(ZqCommonUtils::checkedEnum(r.u8(engine_state::StoredShowEndBehaviorOffset),
                                                          StoredShowConfigAction::Repeat,
                                                          StoredShowConfigAction::JumpToTrigger,
                                                          StoredShowConfigAction::Repeat,
                                                          QStringLiteral("Player trigger record: end behaviour")));
        action->setJumpShowNum(r.u8(engine_state::StoredShowJumpTriggerOffset) + 1u);
        return action;
    }
    case engine_state::FixedCode: {
        auto* action = new FixedConfigAction(parent);
        action->setColorUid(color1(r));
        return action;
    }
    case engine_state::FadeCode: {
        auto* action = new FadeConfigAction(parent);
        action->setStartColorUid(color1(r));
        action->setEndColorUid(color2(r));
        action->setFade(r.u32(engine_state::FadeFadeOffset));
        action->setHold(r.u32(engine_state::FadeHoldOffset));
        action->setOffset(r.u32(engine_state::FadeOffsetOffset));
        return action;
    }
    case engine_state::RainbowCode: {
        auto* action = new RainbowConfigAction(parent);
        action->setTime(r.u32(engine_state::RainbowTimeOffset));
        action->setOffset(r.s16(engine_state::RainbowOffsetOffset));
        action->setDir(qint16(ZqCommonUtils::checkedEnum(r.s16(engine_state::RainbowDirOffset), 0,
                                                         RainbowConfigAction::DirCount - 1, 0,
                                                         QStringLiteral("Player trigger record: rainbow direction"))));
        return action;
    }
    case engine_state::RandomCode: {
        auto* action = new RandomConfigAction(parent);
        action->setHold(r.u32(engine_state::RandomHoldOffset));
        action->setFade(r.u32(engine_state::RandomFadeOffset));
        action->setOffset(r.s16(engine_state::RandomOffsetOffset));
        action->setCount(r.s16(engine_state::RandomCountOffset));
        return action;
    }
    case engine_state::SparkleCode: {
        auto* action = new SparkleConfigAction(parent);
        action->setFgColorUid(color1(r));
        action->setBgColorUid(color2(r));
        action->setDensity(r.s16(engine_state::SparkleDensityOffset));
        action->setFade(r.u32(engine_state::SparkleFadeOffset));
        return action;
    }
    case engine_state::SweepCode: {
        auto* action = new SweepConfigAction(parent);
        action->setFgColorUid(color1(r));
        action->setBgColorUid(color2(r));
        action->setTime(r.u32(engine_state::SweepTimeOffset));
        return action;
    }
    case engine_state::StreakCode: {
        auto* action = new StreakConfigAction(parent);
        action->setFgColorUid(color1(r));
        action->setBgColorUid(color2(r));
        action->setTime(r.u32(engine_state::StreakTimeOffset));
        action->setWidth(r.s16(engine_state::StreakWidthOffset));
        return action;
    }
    case engine_state::NoShowCode:
        return new NoShowConfigAction(parent);
    default:
        return new InvalidConfigAction(parent);
    }
}
} // namespace

AbstractConfigAction* ConfigItemFactory::actionFromEngineState(QObject* parent, const engine_state* record)
{
    AbstractConfigAction* action = actionOfRecord(parent, record);
    if (auto* colored = qobject_cast<ColorConfigAction*>(action))
        colored->markColorsAsRead();
    return action;
}

ConfigTrigger* ConfigItemFactory::triggerFromEngineState(QObject* parent, const engine_state* record)
{
    auto* trigger = new ConfigTrigger(parent);
    if (record) {
        trigger->setTransitionTime(record->u16(engine_state::TransitionTimeOffset));
        trigger->setTransitionType(ZqCommonUtils::checkedEnum(record->u8(engine_state::TransitionTypeOffset),
                                                              ConfigTrigger::Snap, ConfigTrigger::CrossFade,
                                                              ConfigTrigger::Snap,
                                                              QStringLiteral("Player trigger record: transition")));
    }
    return trigger;
}

AbstractConfigAction* ConfigItemFactory::actionFromActionType(QObject* parent, AbstractConfigAction::ActionType type)
{
    if (type >= AbstractConfigAction::Fixed && type <= AbstractConfigAction::NoShow)
        return ConfigActionFactory::createAction(parent, type);
    return new InvalidConfigAction(parent);
}
