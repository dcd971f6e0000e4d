#pragma once

#include <QComboBox>

// A combo box that announces losing the keyboard focus, so a value typed into
// an editable box is checked as soon as the user leaves it.
class ZqComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZqComboBox(QWidget* parent = nullptr) : QComboBox(parent) {}

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        emit focusLost();
        QComboBox::focusOutEvent(event);
    }
};
