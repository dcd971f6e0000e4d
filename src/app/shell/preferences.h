#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QSize>
#include <QString>
#include <memory>

class EditPreferencesDialog;
class QAction;
class QWidget;

// The user's preferences, read from the settings store on first use and kept
// in memory. Display preferences emit prefsChanged() when they change; the whole
// set is written back by savePreferences() (after the preferences dialog is
// accepted and with every new window state). The proxy password never goes into
// the settings file: it lives in the system keychain.
class Preferences : public QObject
{
    Q_OBJECT
public:
    static Preferences* Instance();
    ~Preferences() override;

    bool alwaysShowFixtureAddresses() const;
    void setAlwaysShowFixtureAddresses(bool on);
    bool alwaysShowFixtureProfile() const;
    void setAlwaysShowFixtureProfile(bool on);
    bool snapToGrid() const;
    void setSnapToGrid(bool on);
    int gridSize() const;
    void setGridSize(int size);
    bool loopWhileSimulating() const;
    void setLoopWhileSimulating(bool on);
    QColor timelineBgColor() const;
    void setTimelineBgColor(const QColor& color);
    bool showDebugProperties() const;
    void setShowDebugProperties(bool on);
    QByteArray windowState() const;
    // Stores the state and writes the whole set at once.
    void setWindowState(const QByteArray& state);
    // The largest map width or height the preferences dialog shows (five digits).
    static constexpr int kLargestMapSize = 99999;
    // The open project's map: the default size, unless opening the project
    // grew it to hold a layout past the far edge.
    int mapWidth() const;
    int mapHeight() const;
    // The default map size, the one stored. Setting a size other than the
    // stored one gives the open project's map that size too.
    QSize defaultMapSize() const;
    void setMapWidth(int width);
    void setMapHeight(int height);
    // The open project's map alone; never stored, and back to the default
    // with the next project.
    void setProjectMapSize(const QSize& size);
    bool sendDMXToVisualizer() const;
    void setSendDMXToVisualizer(bool on);
    bool saveProjectDataInShows() const;
    void setSaveProjectDataInShows(bool on);

    bool useProxy() const;
    void setUseProxy(bool on);
    QString proxyHost() const;
    void setProxyHost(const QString& host);
    int proxyPort() const;
    void setProxyPort(int port);
    QString proxyUser() const;
    void setProxyUser(const QString& user);
    // Read from the keychain on first use.
    QString proxyPass() const;
    void setProxyPass(const QString& password);
    QDateTime lastUpdateCheck() const;
    void setLastUpdateCheck(const QDateTime& time);
    // The last check that failed; invalid when none did since the last success.
    QDateTime lastFailedUpdateCheck() const;
    void setLastFailedUpdateCheck(const QDateTime& time);
    bool neverCheckForUpdates() const;
    void setNeverCheckForUpdates(bool on);
    int checkForUpdatesInterval() const;
    void setCheckForUpdatesInterval(int days);
    // The host (and optional ":port") of the server holding the update
    // information. Read from the settings file only, so that a changed
    // default reaches every installation that never set one.
    QString updateServerHost() const;

    // Writes every preference to the settings store (the password to the keychain).
    void savePreferences();

    // The folder of the last file dialog, read and written straight through the
    // settings store; the home folder when none was stored.
    QString lastAccessedDirectoryPath() const;
    // Stores the absolute path of the folder that holds path.
    void setLastAccessedDirectoryPath(const QString& path);

    QColor fixtureLayerColor() const;
    QColor groupLayerColor() const;
    QColor effectLayerColor() const;
    QColor addressLayerColor() const;
    QColor backgroundLayerColor() const;

    // The one "Preferences" action, which opens the dialog; the widget is not used.
    QAction* createEditPreferencesAction(QWidget* parent) const;
    // The preferences dialog, made on first use and kept.
    EditPreferencesDialog* editPreferencesDialog() const;
    // The dialog's label of the last update check, from the stored time.
    void updateLastCheckedOnLabel();

    // Tests: forget the singleton's state and read the settings store again.
    void reload();

public slots:
    // Shows the dialog with every widget loaded from the preferences in memory.
    void editPreferences();
    // OK in the dialog: its values through the setters, then all of them to the store.
    void on_editPrefsDialog_accepted();
    void resetUpdateLabel();

signals:
    void prefsChanged();

private:
    explicit Preferences(QObject* parent = nullptr);
    void load();

    struct Impl;
    std::unique_ptr<Impl> d;
    struct Ui;
    std::unique_ptr<Ui> m_ui;
};
