#pragma once

#include "coloractioneditwidget.h"

#include <memory>

// Edits a sparkle action: foreground and background colours, density and fade time.
class SparkleConfigActionEditWidget : public ColorActionEditWidget
{
    Q_OBJECT
public:
    // The caption is not shown.
    SparkleConfigActionEditWidget(const QString& caption, QWidget* parent);
    ~SparkleConfigActionEditWidget() override;

    void setFgColorUid(const QString& color);
    void setBgColorUid(const QString& color);
    void setDensity(short density);
    void setFade(unsigned long frames);

    // Named "Sparkle Action" whatever the edited action was called.
    AbstractConfigAction* createAction(QObject* parent) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
