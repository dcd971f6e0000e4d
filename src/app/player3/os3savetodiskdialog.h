#pragma once

#include <QDialog>

#include <memory>

class QCheckBox;
class QLineEdit;
class QPushButton;
class Ui_Os3SaveToDiskDialog;

// Asks where rendered shows are saved and whether DMX text goes with them.
// Both answers come from the settings and go back to them whenever the
// dialog closes without being cancelled: OK, Return and the window's close
// button all keep the folder. Cancel and Escape empty it, so callers read an
// empty outputPath() as "abandoned".
class Os3SaveToDiskDialog : public QDialog
{
    Q_OBJECT
public:
    Os3SaveToDiskDialog();
    explicit Os3SaveToDiskDialog(QWidget* parent);
    ~Os3SaveToDiskDialog() override;

    QString outputPath() const;
    bool writeDmxData() const;

    QLineEdit* folderField() const;
    QCheckBox* dmxBox() const;
    QPushButton* browseButton() const;
    QPushButton* okButton() const;
    QPushButton* cancelButton() const;

public slots:
    void on_m_browseButton_clicked();
    void on_m_okButton_clicked();
    void on_m_cancelButton_clicked();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::unique_ptr<Ui_Os3SaveToDiskDialog> m_ui;
    bool m_cancelled = false;
};
