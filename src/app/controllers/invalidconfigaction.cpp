/*
 * Implements an action without data of its own: saving writes just the base element, and loading
 * succeeds without reading anything.
 */
#include "invalidconfigaction.h"

#include "configactionutils.h"

InvalidConfigAction::InvalidConfigAction(QObject* parent)
    : AbstractConfigAction(parent)
{
    setName(tr("New No Show"));
}

QDomElement InvalidConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    return createBaseElement(doc, ok);
}

bool InvalidConfigAction::loadElement(QDomElement&, QString&)
{
    return true;
}

QString InvalidConfigAction::render(bool) const
{
    return QString();
}

AbstractConfigAction* InvalidConfigAction::duplicate(QObject* parent) const
{
    return new InvalidConfigAction(ConfigActionUtils::copyOwner(parent, this));
}

void InvalidConfigAction::fillEngineState(engine_state& record) const
{
    // Clears the whole record, since the caller may pass one that is already partly filled.
    record.clear();
}
