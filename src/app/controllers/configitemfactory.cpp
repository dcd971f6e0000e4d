/*
 * Turns a player's raw trigger record into a ConfigTrigger and an action object, and checks the
 * same record for values that cannot be represented. The action code picks the kind, then that
 * kind's fields are read at their own offsets and widths, with colours passing through a
 * conversion chosen per kind. Out-of-range codes and directions are replaced by a fallback during
 * conversion, so the result no longer shows them; unknownValue has to be asked with the raw record
 * to learn of them. Its ranges and those of the conversion therefore have to be kept in step.
 */
#include "configitemfactory.h"

#include "configactionfactory.h"
#include "configactionutils.h"
#include "colorconfigaction.h"
#include "configtrigger.h"
#include "fadeconfigaction.h"
#include "fixedconfigaction.h"
#include "invalidconfigaction.h"
#include "noshowconfigaction.h"
#include "playerfilenames.h"
#include "rainbowconfigaction.h"
#include "randomconfigaction.h"
#include "sparkleconfigaction.h"
#include "storedshowconfigaction.h"
#include "streakconfigaction.h"
#include "sweepconfigaction.h"
#include "zqcommon/enumcheck.h"

#include <QCoreApplication>

namespace {
using ConfigActionUtils::ColorConversion;

// The record's colours as the colour texts the kind's conversion writes back
// as the same record colours.
QString color1(const engine_state& record, ColorConversion conversion)
{
    return ConfigActionUtils::colorNameOfHsb(record.hsb(engine_state::Color1Offset), conversion);
}

QString color2(const engine_state& record, ColorConversion conversion)
{
    return ConfigActionUtils::colorNameOfHsb(record.hsb(engine_state::Color2Offset), conversion);
}

// Bytes 28 to 50 up to the first zero: 23 characters at most, so a name
// that fills all 24 bytes loses its last one.
QString storedShowName(const engine_state& record)
{
    QByteArray name;
    for (int i = 0; i < engine_state::StoredShowFilenameSize - 1; ++i) {
        const quint8 c = record.u8(engine_state::StoredShowFilenameOffset + i);
        // A zero in the first byte ends the loop at once and gives an empty name.
        if (c == 0)
            break;
        name.append(char(c));
    }
    return QString::fromLatin1(name);
}
} // namespace

namespace {
// Builds the action for the record's code and fills it through the kind's setters. Each case has
// to read a field with the width and sign it has in the record, since the accessors take only a
// byte offset. The colour marking is left to actionFromEngineState, which runs after all setters
// here are done.
AbstractConfigAction* actionOfRecord(QObject* parent, const engine_state* record)
{
    // A null record is replaced by a default one, so the code below needs no further null checks.
    const engine_state r = record ? *record : engine_state();
    switch (r.actionCode()) {
    case engine_state::StoredShowCode: {
        auto* action = new StoredShowConfigAction(parent);
        action->setShowName(storedShowName(r));
        // The accepted range runs from Repeat to JumpToTrigger, with Repeat again as the fallback.
        // unknownValue tests against the same upper end.
        action->setEndBehavior(ZqCommonUtils::checkedEnum(r.u8(engine_state::StoredShowEndBehaviorOffset),
                                                          StoredShowConfigAction::Repeat,
                                                          StoredShowConfigAction::JumpToTrigger,
                                                          StoredShowConfigAction::Repeat,
                                                          QStringLiteral("Player trigger record: end behaviour")));
        // The record counts triggers from 0 and the action from 1: byte 0 gives 1 and byte 255
        // gives 256. The sum is an unsigned int, so it does not wrap at the byte's limit.
        action->setJumpShowNum(r.u8(engine_state::StoredShowJumpTriggerOffset) + 1u);
        return action;
    }
    case engine_state::FixedCode: {
        auto* action = new FixedConfigAction(parent);
        action->setColorUid(color1(r, ColorConversion::ThroughQColor));
        return action;
    }
    case engine_state::FadeCode: {
        auto* action = new FadeConfigAction(parent);
        action->setStartColorUid(color1(r, ColorConversion::ThroughQColor));
        action->setEndColorUid(color2(r, ColorConversion::ThroughQColor));
        action->setFade(r.u32(engine_state::FadeFadeOffset));
        action->setHold(r.u32(engine_state::FadeHoldOffset));
        // Fade's offset is read as 32 unsigned bits, while Rainbow and Random have a signed 16-bit
        // offset. The three reads are not interchangeable.
        action->setOffset(r.u32(engine_state::FadeOffsetOffset));
        return action;
    }
    case engine_state::RainbowCode: {
        auto* action = new RainbowConfigAction(parent);
        action->setTime(r.u32(engine_state::RainbowTimeOffset));
        action->setOffset(r.s16(engine_state::RainbowOffsetOffset));
        // Directions are 0 to DirCount - 1, and 0 stands in for anything else. The value is
        // checked as a signed number, so a negative one is caught too.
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
        action->setFgColorUid(color1(r, ColorConversion::ThroughQColor));
        action->setBgColorUid(color2(r, ColorConversion::ThroughQColor));
        action->setDensity(r.s16(engine_state::SparkleDensityOffset));
        action->setFade(r.u32(engine_state::SparkleFadeOffset));
        return action;
    }
    case engine_state::SweepCode: {
        auto* action = new SweepConfigAction(parent);
        // Sweep and Streak take the ZqColor conversion, unlike Fixed, Fade and Sparkle. The choice
        // has to match how the kind writes its colours, or a slot that is read and written back
        // could end up with different record colours.
        action->setFgColorUid(color1(r, ColorConversion::ThroughZqColor));
        action->setBgColorUid(color2(r, ColorConversion::ThroughZqColor));
        action->setTime(r.u32(engine_state::SweepTimeOffset));
        return action;
    }
    case engine_state::StreakCode: {
        auto* action = new StreakConfigAction(parent);
        action->setFgColorUid(color1(r, ColorConversion::ThroughZqColor));
        action->setBgColorUid(color2(r, ColorConversion::ThroughZqColor));
        action->setTime(r.u32(engine_state::StreakTimeOffset));
        action->setWidth(r.s16(engine_state::StreakWidthOffset));
        return action;
    }
    case engine_state::NoShowCode:
        return new NoShowConfigAction(parent);
    default:
        // Codes without a case end here, which keeps the result from being null.
        return new InvalidConfigAction(parent);
    }
}
} // namespace

// Builds the action first, then hands the record to it if it carries colours. The cast gives null
// for kinds not derived from ColorConfigAction, and those are returned as built.
AbstractConfigAction* ConfigItemFactory::actionFromEngineState(QObject* parent, const engine_state* record)
{
    AbstractConfigAction* action = actionOfRecord(parent, record);
    if (auto* colored = qobject_cast<ColorConfigAction*>(action))
        colored->markColorsAsRead(record ? *record : engine_state());
    return action;
}

// With a null record the trigger keeps its constructor values: Snap, time 0, number 0. Only the
// type is range checked, since the time may be any 16-bit value.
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

namespace {
// A colour slot holds a hue of 0 up to 360 degrees (sector 0 to 5 and a
// fraction that keeps within the circle) or the achromatic mark, and
// saturation and brightness in percent.
QString unknownColorValue(const engine_hsb& hsb)
{
    // Position on the hue circle in steps of 1/255 sector, 1530 to the full turn. The fraction may
    // be negative as long as the sum stays in the circle: sector 1 with fraction -10 gives 245 and
    // passes, sector 0 with -1 does not.
    const int steps = 255 * int(hsb.sector) + int(hsb.fraction);
    // The mark for a colour without hue gives -1530 steps, which the range test would refuse, so
    // it is recognised beforehand. Its saturation and brightness are still checked.
    const bool achromatic = hsb.sector == 0 && hsb.fraction == -1530;
    // The sector needs its own test beside the sum: sector 6 with fraction -1 gives 1529 steps,
    // inside the circle, yet 6 is no sector. At the upper end, sector 5 with fraction 254 (1529)
    // passes and 255 (1530) is refused.
    if (!achromatic && (hsb.sector < 0 || hsb.sector > 5 || steps < 0 || steps >= 6 * 255))
        return QCoreApplication::translate("ConfigItemFactory", "a colour of hue sector %1 and fraction %2")
            .arg(hsb.sector)
            .arg(hsb.fraction);
    if (hsb.saturation < 0 || hsb.saturation > 100)
        return QCoreApplication::translate("ConfigItemFactory", "a colour saturation of %1 percent")
            .arg(hsb.saturation);
    if (hsb.brightness < 0 || hsb.brightness > 100)
        return QCoreApplication::translate("ConfigItemFactory", "a colour brightness of %1 percent")
            .arg(hsb.brightness);
    return QString();
}

// Reports the first colour's fault, and looks at the second only when the first has none and both
// is set. Fixed uses one colour, so its second slot is not judged.
QString unknownColorValues(const engine_state& record, bool both)
{
    const QString first = unknownColorValue(record.hsb(engine_state::Color1Offset));
    if (!first.isEmpty() || !both)
        return first;
    return unknownColorValue(record.hsb(engine_state::Color2Offset));
}

// The file name is text up to its first zero byte. A name is written and read
// as Latin-1, so its printable characters past ASCII come back too; control
// bytes are no name's.
QString unknownNameValue(const engine_state& record)
{
    for (int i = 0; i < engine_state::StoredShowFilenameSize; ++i) {
        const quint8 c = record.u8(engine_state::StoredShowFilenameOffset + i);
        if (c == 0)
            break;
        // Latin-1 bytes have the same values as their Unicode code points, so widening the byte is
        // the whole conversion.
        if (PlayerFileNames::isControlCharacter(QChar(char16_t(c))))
            return QCoreApplication::translate("ConfigItemFactory", "a show name with the byte %1").arg(c);
    }
    return QString();
}
} // namespace

// Checks from the general to the particular: action code, transition, then the fields of that
// kind. It stops at the first value out of range, so a record with several gets one message.
QString ConfigItemFactory::unknownValue(const engine_state& record)
{
    // Comes before the code test, so that a default record is accepted whatever its code.
    if (record == engine_state())
        return QString();
    const quint8 code = record.actionCode();
    // Relies on StoredShowCode and NoShowCode being the lowest and highest codes. A new code
    // outside them has to widen this test as well as get a case in actionOfRecord.
    if (code < engine_state::StoredShowCode || code > engine_state::NoShowCode)
        return QCoreApplication::translate("ConfigItemFactory", "action code %1").arg(code);
    const quint8 transition = record.u8(engine_state::TransitionTypeOffset);
    // The same upper limit as in triggerFromEngineState, which would put Snap in place of such a
    // value.
    if (transition > ConfigTrigger::CrossFade)
        return QCoreApplication::translate("ConfigItemFactory", "transition type %1").arg(transition);
    switch (code) {
    case engine_state::StoredShowCode: {
        const quint8 ending = record.u8(engine_state::StoredShowEndBehaviorOffset);
        if (ending > StoredShowConfigAction::JumpToTrigger)
            return QCoreApplication::translate("ConfigItemFactory", "end behaviour %1").arg(ending);
        return unknownNameValue(record);
    }
    case engine_state::FixedCode:
        return unknownColorValues(record, false);
    case engine_state::FadeCode:
    case engine_state::SparkleCode:
    case engine_state::SweepCode:
    case engine_state::StreakCode:
        return unknownColorValues(record, true);
    case engine_state::RainbowCode: {
        const qint16 dir = record.s16(engine_state::RainbowDirOffset);
        if (dir < 0 || dir >= RainbowConfigAction::DirCount)
            return QCoreApplication::translate("ConfigItemFactory", "rainbow direction %1").arg(dir);
        return QString();
    }
    default:
        // Random and NoShow arrive here: no field of theirs has a limited set of values to test.
        return QString();
    }
}

AbstractConfigAction* ConfigItemFactory::actionFromActionType(QObject* parent, AbstractConfigAction::ActionType type)
{
    // Relies on the kinds from Fixed to NoShow being consecutive. Anything outside gets its
    // placeholder here and is not passed to createAction.
    if (type >= AbstractConfigAction::Fixed && type <= AbstractConfigAction::NoShow)
        return ConfigActionFactory::createAction(parent, type);
    return new InvalidConfigAction(parent);
}
