#pragma once

#include "abstractactioneditwidget.h"

#include <memory>

// Edits a random-colour action: hold and fade times, offset and count.
class RandomConfigActionEditWidget : public AbstractActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    RandomConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~RandomConfigActionEditWidget() override;

    void setHold(unsigned long frames);
    void setFade(unsigned long frames);
    void setOffset(short offset);
    // 0 to 127; a count outside shows the nearest.
    void setCount(short count);

    // Named "Random Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
