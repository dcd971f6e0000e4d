#pragma once

#include "abstracttriggereditwidget.h"

#include <QString>

#include <memory>

class QComboBox;
class QSpinBox;
class QTimeEdit;

// Trigger number, transition kind and transition time. The transition rows
// show only for the controllers that take triggers ("Cross Fade" only for
// the third-generation player); for any other controller they are built but
// stay hidden at "Snap", so the trigger made keeps working.
class DefaultTriggerEditWidget : public AbstractTriggerEditWidget
{
    Q_OBJECT
public:
    DefaultTriggerEditWidget(QWidget* parent, const QString& controllerName);
    ~DefaultTriggerEditWidget() override;

    // The chooser's texts, made once for the whole program.
    static const QString& snapText();
    static const QString& fadeOutAndInText();
    static const QString& crossFadeText();

    // Zero-based; shown from 1.
    void setNum(int num);
    // A type the chooser does not offer leaves "Snap".
    void setTransitionType(unsigned char type);
    unsigned char transitionType() const;
    // Frames at 40 per second, shown in whole minutes and seconds: the part of
    // a second 40 frames do not fill is dropped.
    void setTransitionTime(unsigned short frames);
    unsigned short transitionTime() const;

    // Named "Default Trigger"; the time is written also for "Snap".
    ConfigTrigger* createTrigger(QObject* parent) override;
    int minimumLabelWidth() override;

    // For tests and the dialog.
    QSpinBox* numberBox() const;
    QComboBox* transitionChooser() const;
    QTimeEdit* timeEdit() const;
    bool transitionRowsShown() const;

public slots:
    void handleTransitionChanged(const QString& transition) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
