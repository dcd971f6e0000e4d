#pragma once

#include "coloractioneditwidget.h"

// Edits a fixed-colour action: one colour.
class FixedConfigActionEditWidget : public ColorActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    FixedConfigActionEditWidget(const QString& caption, QWidget* parent);

    void setColorUid(const QString& color);

    // Named "Fixed Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;
};
