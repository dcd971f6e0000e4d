/*
 * Implements the action that does nothing. It has no data beyond the base element, so loading
 * reads nothing and cannot fail.
 */
#include "noshowconfigaction.h"

#include "configactionutils.h"
#include "config/noshowconfigactioneditwidget.h"

NoShowConfigAction::NoShowConfigAction(QObject* parent)
    : AbstractConfigAction(parent)
{
    setName(defaultName());
}

QDomElement NoShowConfigAction::createElement(QDomDocument& doc, bool& ok)
{
    return createBaseElement(doc, ok);
}

bool NoShowConfigAction::loadElement(QDomElement&, QString&)
{
    return true;
}

QString NoShowConfigAction::render(bool) const
{
    return tr("Nothing");
}

AbstractConfigAction* NoShowConfigAction::duplicate(QObject* parent) const
{
    return new NoShowConfigAction(ConfigActionUtils::copyOwner(parent, this));
}

void NoShowConfigAction::fillEngineState(engine_state& record) const
{
    // Sets the action code alone; whatever else the caller put in the record stays.
    record.setActionCode(engine_state::NoShowCode);
}

AbstractActionEditWidget* NoShowConfigAction::createEditor(QWidget* parent)
{
    auto* editor = new NoShowConfigActionEditWidget(tr("No Show..."), parent);
    // No signal is connected, because the action has no value the editor could change.
    return editor;
}
