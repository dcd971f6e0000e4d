#pragma once

#include <QDialog>

class ColorPatch;
class Preferences;
class QCheckBox;
class QDialogButtonBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class UpdateChecker;

// The form of the preferences dialog, built in code.
class Ui_editpreferencesdialog
{
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* m_tabs = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    QWidget* m_general = nullptr;
    QCheckBox* m_saveProjectDataInShows = nullptr;
    QLabel* label_7 = nullptr;
    QCheckBox* m_sendDMXToVisualizer = nullptr;
    QLabel* label_2 = nullptr;

    QWidget* m_mapping = nullptr;
    QCheckBox* m_alwaysShowFixtureAddresses = nullptr;
    QCheckBox* m_alwaysShowFixtureProfile = nullptr;
    QCheckBox* m_snapToGrid = nullptr;
    QLabel* gridSizeLabel = nullptr;
    QSpinBox* m_gridSize = nullptr;
    QLabel* defaultMapSizeLabel = nullptr;
    QLabel* widthLabel = nullptr;
    QLineEdit* m_mapWidth = nullptr;
    QLabel* heightLabel = nullptr;
    QLineEdit* m_mapHeight = nullptr;
    QLabel* pixelsLabel = nullptr;

    QWidget* m_timeline = nullptr;
    QCheckBox* m_loopWhileSimulating = nullptr;
    QLabel* backgroundColorLabel = nullptr;
    ColorPatch* m_backgroundColorPatch = nullptr;

    QWidget* m_debugging = nullptr;
    QCheckBox* m_showDebugProperties = nullptr;

    QWidget* tab = nullptr;
    QCheckBox* m_autoCheckForUpdatesCheckbox = nullptr;
    QPushButton* m_checkForUpdatesNowButton = nullptr;
    QLabel* checkEveryLabel = nullptr;
    QSpinBox* m_checkForUpdateEveryNDaysSpinBox = nullptr;
    QLabel* daysLabel = nullptr;
    QLabel* m_lastUpdatedLabel = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QCheckBox* proxyCheckBox = nullptr;
    QFrame* proxyFrame = nullptr;
    QLabel* proxyLabel = nullptr;
    QLineEdit* proxyLineEdit = nullptr;
    QSpinBox* proxyPortSpinBox = nullptr;
    QLabel* usernameLabel = nullptr;
    QLineEdit* usernameLineEdit = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* passwordLineEdit = nullptr;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

// The modal dialog that edits the preferences. It reloads its widgets from
// the store each time it is shown; OK copies them back through the store's
// setters, Cancel forgets them. It also tells when the last update check ran.
class EditPreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    EditPreferencesDialog(Preferences& prefs, QWidget* parent);
    ~EditPreferencesDialog() override;

    void reloadPreferences();
    // Writes every widget through the store's setters; the store itself
    // writes the settings afterwards.
    void savePreferences();

    const Ui_editpreferencesdialog& ui() const { return m_ui; }
    // Made at the first "Check Now" and kept as the dialog's child.
    UpdateChecker* updateChecker() const { return m_updateChecker; }

public slots:
    void updateLastCheckedOnLabel();
    void resetUpdateLabel();
    void on_m_checkForUpdatesNowButton_clicked();
    void on_m_backgroundColorPatch_patchClicked();

private:
    Ui_editpreferencesdialog m_ui;
    Preferences& m_prefs;
    UpdateChecker* m_updateChecker = nullptr;
};
