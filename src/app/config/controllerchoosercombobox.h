#pragma once

#include <QComboBox>

// One entry per controller of the controller model, showing its name and
// carrying its uid (Qt::UserRole), in the model's order. The current entry
// follows the model's active controller; a choice the user makes is reported
// apart from a change the model made.
class ControllerChooserComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ControllerChooserComboBox(QWidget* parent);

signals:
    // The model listed or activated a controller; emitted before the entry
    // becomes current, also for a uid that is not listed.
    void modelSelectionChanged(const QString& uid);
    // The user picked an entry.
    void userSelectionChanged(const QString& uid);

public slots:
    void on_controllerModel_controllerListChanged();
    void on_controllerModel_activeControllerChanged(const QString& uid);
    // Driven by activated(): a programmatic change of the entry reports nothing.
    void on_this_currentIndexChanged(int index);

private:
    void fill();
};
