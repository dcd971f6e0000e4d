/*
 * Maps an action kind to a new object of the matching class and passes the parent on to its
 * constructor. A kind without a class of its own ends in the logged Invalid placeholder, so
 * callers can use the result without a null check.
 */
#include "configactionfactory.h"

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

#include <QDebug>

AbstractConfigAction* ConfigActionFactory::createAction(QObject* parent, AbstractConfigAction::ActionType type)
{
    switch (type) {
    case AbstractConfigAction::Fixed:
        return new FixedConfigAction(parent);
    case AbstractConfigAction::Fade:
        return new FadeConfigAction(parent);
    case AbstractConfigAction::Rainbow:
        return new RainbowConfigAction(parent);
    case AbstractConfigAction::Random:
        return new RandomConfigAction(parent);
    case AbstractConfigAction::Sparkle:
        return new SparkleConfigAction(parent);
    case AbstractConfigAction::Sweep:
        return new SweepConfigAction(parent);
    case AbstractConfigAction::Streak:
        return new StreakConfigAction(parent);
    case AbstractConfigAction::StoredShow:
        return new StoredShowConfigAction(parent);
    case AbstractConfigAction::NoShow:
        return new NoShowConfigAction(parent);
    // Leaves the switch just as a value matching no case does, so both reach the fallback below.
    // Without a default label, compilers that check enum switches can report a kind that was added
    // without a case.
    case AbstractConfigAction::Invalid:
        break;
    }
    qDebug() << "ConfigActionFactory: invalid action!";
    return new InvalidConfigAction(parent);
}
