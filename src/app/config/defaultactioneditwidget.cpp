/*
 * A placeholder editor with one label and no controls.
 */
#include "defaultactioneditwidget.h"

#include <QLabel>

DefaultActionEditWidget::DefaultActionEditWidget(QWidget* parent)
    : AbstractActionEditWidget(parent)
{
    auto* label = new QLabel(tr("Default Action Edit Widget."), this);
    label->adjustSize();
}

AbstractConfigAction* DefaultActionEditWidget::createAction(QObject*) const
{
    // A caller has to expect null here.
    return nullptr;
}
