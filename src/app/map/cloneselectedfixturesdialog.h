#pragma once

#include <QDialog>

class QSpinBox;

// Asks how many rows and columns of copies to clone the selection into.
// Negative counts clone upwards and leftwards. The counts of the last
// accepted use come back the next time; cancelling stores nothing.
class CloneSelectedFixturesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CloneSelectedFixturesDialog(QWidget* parent = nullptr);

    int rows() const;
    int cols() const;

public slots:
    void accept() override;

private:
    QSpinBox* m_rows = nullptr;
    QSpinBox* m_cols = nullptr;
};
