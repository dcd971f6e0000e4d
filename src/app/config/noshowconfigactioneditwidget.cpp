/*
 * An editor without controls: the action it creates gets a fixed name and no other setting from
 * here.
 */
#include "noshowconfigactioneditwidget.h"

#include "controllers/noshowconfigaction.h"

NoShowConfigActionEditWidget::NoShowConfigActionEditWidget(const QString&, QWidget* parent)
    : AbstractActionEditWidget(parent)
{
}

AbstractConfigAction* NoShowConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new NoShowConfigAction(parent);
    action->setName(QStringLiteral("No Show"));
    return action;
}
