#pragma once

#include <QComboBox>
#include <QStringList>
#include <QTimer>

// The list editor of a property cell: its value is the chosen entry's index.
// It drops its list down shortly after it is shown, so one click on the cell
// shows the choices, and it closes as soon as an entry is chosen.
class ComboBoxPropertyEditor : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(int currentValue READ getValue WRITE setValue USER true)
public:
    ComboBoxPropertyEditor(const QStringList& items, QWidget* parent);

    int getValue() const { return currentIndex(); }
    // Loading a value is no choice: it does not end the edit.
    void setValue(const int& value);

    static constexpr int POPUP_DELAY_MS = 100;

public slots:
    void handleTimeout();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QTimer m_timer;
};
