#pragma once

#include <QWidget>

class AbstractConfigAction;

// The lower part of the trigger item dialog: shows an action and builds a
// new one of its kind from what it shows; the edited action never changes.
class AbstractActionEditWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractActionEditWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // A new action owned by parent.
    virtual AbstractConfigAction* createAction(QObject* parent) const = 0;

public slots:
    // The dialog was confirmed: a picker still open keeps its colour.
    virtual void accept() { hideColorPicker(true); }
    // The dialog was cancelled: a picker still open is dropped.
    virtual void reject() { hideColorPicker(false); }
    // Closes an open colour picker, saving its settings only with save.
    virtual void hideColorPicker(bool save) { Q_UNUSED(save); }

signals:
    // The editor needs another size (its colour picker opened or closed).
    void sizeChanged();
};
