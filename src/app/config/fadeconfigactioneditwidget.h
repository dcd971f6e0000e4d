#pragma once

#include "coloractioneditwidget.h"

#include <memory>

// Edits a fade action: start and end colours, fade and hold times and the offset.
class FadeConfigActionEditWidget : public ColorActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    FadeConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~FadeConfigActionEditWidget() override;

    void setStartColorUid(const QString& color);
    void setEndColorUid(const QString& color);
    void setFade(unsigned long frames);
    void setHold(unsigned long frames);
    void setOffset(unsigned long offset);

    // Named "Fade Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
