#pragma once

#include "coloractioneditwidget.h"

#include <memory>

// Edits a streak action: foreground and background colours, time and width.
class StreakConfigActionEditWidget : public ColorActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    StreakConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~StreakConfigActionEditWidget() override;

    void setFgColorUid(const QString& color);
    void setBgColorUid(const QString& color);
    void setTime(unsigned long frames);
    void setWidth(short width);

    // Named "Streak Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
