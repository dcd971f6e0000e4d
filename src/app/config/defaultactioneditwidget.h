#pragma once

#include "abstractactioneditwidget.h"

// Stands in the trigger item dialog until an action is set. It builds nothing.
class DefaultActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    explicit DefaultActionEditWidget(QWidget* parent = nullptr);

    AbstractConfigAction* createAction(QObject* parent) const override;
};
