#pragma once

#include "abstractconfigaction.h"

// Makes trigger actions by kind.
class ConfigActionFactory
{
public:
    // A new action of the kind, owned by parent; never null. A kind outside
    // 0..8 logs "ConfigActionFactory: invalid action!" and gives the Invalid
    // placeholder.
    static AbstractConfigAction* createAction(QObject* parent, AbstractConfigAction::ActionType type);
};
