#pragma once

#include "abstractactioneditwidget.h"

// The editor of the action that plays nothing: empty.
class NoShowConfigActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    NoShowConfigActionEditWidget(const QString& caption, QWidget* parent);

    // Named "No Show".
    AbstractConfigAction* createAction(QObject* parent) const override;
};
