#pragma once

#include "abstractactioneditwidget.h"

#include <memory>

// Edits a chasing-rainbow action: time, offset and direction.
class RainbowConfigActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    RainbowConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~RainbowConfigActionEditWidget() override;

    void setTime(unsigned long frames);
    void setOffset(short offset);
    // The direction's index; one the chooser lacks leaves no direction chosen.
    void setDir(short dir);

    // Named "Rainbow Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
