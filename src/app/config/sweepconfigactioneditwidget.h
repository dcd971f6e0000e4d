#pragma once

#include "coloractioneditwidget.h"

#include <memory>

// Edits a sweep action: foreground and background colours and the time.
class SweepConfigActionEditWidget : public ColorActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    SweepConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~SweepConfigActionEditWidget() override;

    void setFgColorUid(const QString& color);
    void setBgColorUid(const QString& color);
    void setTime(unsigned long frames);

    // Named "Sweep Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
