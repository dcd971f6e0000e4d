#pragma once

#include "abstractconfigaction.h"
#include "enginestate.h"

class ConfigTrigger;
class QObject;

// Turns player trigger records back into a trigger and an action, and makes
// actions by kind. Every result is new, owned by the given parent, never null.
class ConfigItemFactory
{
public:
    // By the record's action code; an unknown code gives the Invalid
    // placeholder. Colours come back as "#rrggbb" values, not library uids.
    static AbstractConfigAction* actionFromEngineState(QObject* parent, const engine_state* record);
    // Transition type and time; the number stays 0 for the caller to set.
    static ConfigTrigger* triggerFromEngineState(QObject* parent, const engine_state* record);
    // Kinds 0 to 8; any other gives the Invalid placeholder without a message.
    static AbstractConfigAction* actionFromActionType(QObject* parent, AbstractConfigAction::ActionType type);
    // The first field of the record that holds a value the players' records
    // never have, in words for a message ("action code 153"); empty when
    // there is none. A record of zeros is the one written for an action this
    // program does not know, and no fault.
    static QString unknownValue(const engine_state& record);
};
