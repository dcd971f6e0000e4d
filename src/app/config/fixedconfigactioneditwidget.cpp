/*
 * Edits one colour through the colour editor's single frame, which is index 0 both when
 * setColorUid() fills it and when createAction() reads it into a new action.
 */
#include "fixedconfigactioneditwidget.h"

#include "controllers/fixedconfigaction.h"

FixedConfigActionEditWidget::FixedConfigActionEditWidget(const QString&, QWidget* parent)
    : ColorActionEditWidget(parent, tr("Color:"), {{QStringLiteral("frame"), QStringLiteral("#0000ff")}})
{
}

void FixedConfigActionEditWidget::setColorUid(const QString& color)
{
    setColorText(0, color);
}

AbstractConfigAction* FixedConfigActionEditWidget::createAction(QObject* parent) const
{
    auto* action = new FixedConfigAction(parent);
    action->setName(QStringLiteral("Fixed Action"));
    action->setColorUid(adjustedColorText(0));
    return action;
}
