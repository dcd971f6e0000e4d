#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QSpinBox;
class QVBoxLayout;

// The form of the move-fixtures dialog, built in code.
class Ui_MoveAllFixturesDlg
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QLabel* label = nullptr;
    QSpinBox* spinBox = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// Asks for one DMX start address, 1 to 512, for moving all fixtures on the map.
class MoveAllFixturesDlg : public QDialog
{
    Q_OBJECT
public:
    explicit MoveAllFixturesDlg(QWidget* parent = nullptr);

    int dmxValue() const;

private:
    Ui_MoveAllFixturesDlg m_ui;
};
