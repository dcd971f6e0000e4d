#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Asks where rendered shows are saved and whether DMX data goes with them.
// Both answers are remembered in the settings: Ok stores them, Cancel leaves
// them and empties the folder, so callers read an empty outputPath() as
// "abandoned".
class Os3SaveToDiskDialog : public QDialog
{
    Q_OBJECT
public:
    explicit Os3SaveToDiskDialog(QWidget* parent = nullptr);

    QString outputPath() const;
    bool writeDmxData() const;

    QLineEdit* folderField() const { return m_folder; }
    QCheckBox* dmxBox() const { return m_dmx; }
    QPushButton* browseButton() const { return m_browse; }

public slots:
    // Cancel, Escape and closing the window all abandon the folder.
    void reject() override;

private:
    void browse();
    void acceptAndStore();

    QLineEdit* m_folder;
    QPushButton* m_browse;
    QCheckBox* m_dmx;
};
