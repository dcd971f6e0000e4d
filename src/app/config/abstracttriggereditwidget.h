#pragma once

#include <QWidget>

class ConfigTrigger;

// The upper part of the trigger item dialog: shows a trigger and builds a new
// one from what it shows. It also sets the width the dialog and the action
// editors give their row labels.
class AbstractTriggerEditWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractTriggerEditWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // A new trigger owned by parent.
    virtual ConfigTrigger* createTrigger(QObject* parent) = 0;
    virtual int minimumLabelWidth() = 0;

public slots:
    virtual void handleTransitionChanged(const QString& transition) = 0;
};
