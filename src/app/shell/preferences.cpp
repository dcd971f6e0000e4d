/*
 * Holds the program's preferences in memory, loads them from the settings at construction and
 * writes them back when savePreferences() is called. Most setters change memory alone; those for
 * displayed values also emit prefsChanged() when the value differs. The proxy password takes its
 * own path through the keychain, read on first need and written when marked as changed. The edit
 * dialog is made on demand, and accepting it copies its widgets into the store before the store is
 * saved.
 */
#include "preferences.h"

#include "editpreferencesdialog.h"
#include "secretstore.h"

#include <QAction>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const QColor WIDGET_SELECTOR_LIST_BACKGROUND_COLOR(214, 221, 229, 255);

const char* const kProxyPasswordKey = "proxy_password";
// A reserved name that leads nowhere until the maker's server is filled in.
const char* const kDefaultUpdateServerHost = "downloads.tavrin.example";
}

// These initial values last until load() fills in the settings. reload() replaces the whole
// struct, so anything that must outlive a reload belongs in Ui.
struct Preferences::Impl
{
    bool alwaysShowFixtureAddresses = false;
    bool snapToGrid = false;
    int gridSize = 0;
    // The stored default, and the open project's map.
    int mapWidth = 0;
    int mapHeight = 0;
    // Kept in memory only: savePreferences() writes the default size above and not this one.
    QSize projectMapSize;
    bool loopWhileSimulating = false;
    QColor timelineBgColor;
    bool showDebugProperties = false;
    bool sendDMXToVisualizer = false;
    bool saveProjectDataInShows = false;
    QByteArray windowState;
    bool useProxy = false;
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    // The password is fetched from the keychain only when somebody needs it,
    // and written back only when it changed.
    mutable QString proxyPass;
    // True once proxyPass is the value to use, even when the keychain read failed and left it
    // empty.
    mutable bool proxyPassLoaded = false;
    // Set by setProxyPass() and cleared after the keychain has taken the change.
    bool proxyPassDirty = false;
    QDateTime lastUpdateCheck;
    // An invalid date stands for no failed check on record.
    QDateTime lastFailedUpdateCheck;
    bool neverCheckForUpdates = false;
    int checkForUpdatesInterval = 0;
    QString updateServerHost;
    bool alwaysShowFixtureProfile = false;
};

// The edit action and the dialog live as long as the store; they survive reload().
struct Preferences::Ui
{
    QAction* editAction = nullptr;
    // Made on first use: a widget needs the GUI application, which the store
    // does not (benchmarks and services read preferences without one).
    EditPreferencesDialog* dialog = nullptr;
};

Preferences* Preferences::Instance()
{
    // Never deleted, so the destructor does not run for this shared instance.
    static Preferences* instance = new Preferences;
    return instance;
}

Preferences::Preferences(QObject* parent) : QObject(parent), d(new Impl), m_ui(new Ui)
{
    load();
}

Preferences::~Preferences()
{
    // The dialog is made without a parent and must be deleted here. The action is a child of the
    // store and goes with it.
    delete m_ui->dialog;
}

void Preferences::reload()
{
    // Drops values not yet saved, a changed password among them, and emits no prefsChanged():
    // callers that show preferences have to refresh themselves.
    d.reset(new Impl);
    load();
}

void Preferences::load()
{
    QSettings s;
    d->alwaysShowFixtureAddresses = s.value("alwaysShowFixtureAddresses", true).toBool();
    d->alwaysShowFixtureProfile = s.value("alwaysShowFixtureProfile", true).toBool();
    d->snapToGrid = s.value("snapToGrid", true).toBool();
    d->gridSize = s.value("gridSize", 30).toInt();
    d->loopWhileSimulating = s.value("loopWhileSimulating", true).toBool();
    d->timelineBgColor = s.value("timelineBackgroundColor", QColor(Qt::white)).value<QColor>();
    d->showDebugProperties = s.value("showDebugProperties", false).toBool();
    d->windowState = s.value("windowState", QByteArray()).toByteArray();
    d->mapWidth = s.value("mapWidth", 5000).toInt();
    d->mapHeight = s.value("mapHeight", 3125).toInt();
    // The project's map starts at the default size, and a reload puts it back there until
    // setProjectMapSize() is called again.
    d->projectMapSize = QSize(d->mapWidth, d->mapHeight);
    d->sendDMXToVisualizer = s.value("sendDMXToVisualizer", true).toBool();
    d->saveProjectDataInShows = s.value("saveProjectDataInShows", true).toBool();
    d->useProxy = s.value("use_proxy", false).toBool();
    d->proxyHost = s.value("proxy_host", QString()).toString();
    d->proxyPort = s.value("proxy_port", 0).toInt();
    d->proxyUser = s.value("proxy_user", QString()).toString();
    // With no check on record this is a valid date, the start of 1970, unlike the failed check
    // below, which stays invalid.
    d->lastUpdateCheck = s.value("update_last_check", QDateTime::fromSecsSinceEpoch(0)).toDateTime();
    d->lastFailedUpdateCheck = s.value("update_last_failed_check").toDateTime();
    d->neverCheckForUpdates = s.value("update_never_check", false).toBool();
    d->checkForUpdatesInterval = s.value("update_check_interval_days", 14).toInt();
    // savePreferences() does not write this one, so a host comes from an entry already in the
    // settings or from the built-in default.
    d->updateServerHost = s.value("update_server_host", QString::fromLatin1(kDefaultUpdateServerHost)).toString();

    // Older settings kept the password in the clear: move it into the keychain
    // and drop it from the file once the keychain holds it.
    if (s.contains(kProxyPasswordKey)) {
        d->proxyPass = s.value(kProxyPasswordKey).toString();
        // Marked as loaded at once, so proxyPass() returns this value without asking the keychain,
        // whether or not the move succeeds.
        d->proxyPassLoaded = true;
        QString error;
        // The entry is removed after a successful write and not before, so a refusal does not lose
        // the password; the next load() finds it again and retries.
        if (SecretStore::instance()->write(QString::fromLatin1(kProxyPasswordKey), d->proxyPass, &error))
            s.remove(kProxyPasswordKey);
        else
            qWarning().noquote() << "Preferences: could not move the proxy password into the keychain:" << error;
    }
}

void Preferences::savePreferences()
{
    QSettings s;
    s.setValue("alwaysShowFixtureAddresses", d->alwaysShowFixtureAddresses);
    s.setValue("alwaysShowFixtureProfile", d->alwaysShowFixtureProfile);
    s.setValue("snapToGrid", d->snapToGrid);
    s.setValue("gridSize", d->gridSize);
    s.setValue("loopWhileSimulating", d->loopWhileSimulating);
    s.setValue("timelineBackgroundColor", d->timelineBgColor);
    s.setValue("showDebugProperties", d->showDebugProperties);
    s.setValue("windowState", d->windowState);
    s.setValue("mapWidth", d->mapWidth);
    s.setValue("mapHeight", d->mapHeight);
    s.setValue("sendDMXToVisualizer", d->sendDMXToVisualizer);
    s.setValue("saveProjectDataInShows", d->saveProjectDataInShows);
    s.setValue("use_proxy", d->useProxy);
    s.setValue("proxy_host", d->proxyHost);
    s.setValue("proxy_port", d->proxyPort);
    s.setValue("proxy_user", d->proxyUser);
    s.setValue("update_last_check", d->lastUpdateCheck);
    // An invalid date is stored as a missing key, which load() turns back into an invalid date.
    if (d->lastFailedUpdateCheck.isValid())
        s.setValue("update_last_failed_check", d->lastFailedUpdateCheck);
    else
        s.remove("update_last_failed_check");
    s.setValue("update_never_check", d->neverCheckForUpdates);
    s.setValue("update_check_interval_days", d->checkForUpdatesInterval);

    // The keychain is left alone unless the password was set since the last successful write, so
    // ordinary saves do not touch it.
    if (d->proxyPassDirty) {
        QString error;
        const QString key = QString::fromLatin1(kProxyPasswordKey);
        // An empty password removes the keychain entry instead of storing empty text.
        const bool ok = d->proxyPass.isEmpty() ? SecretStore::instance()->remove(key, &error)
                                               : SecretStore::instance()->write(key, d->proxyPass, &error);
        // After a failure the flag stays set, and the next save tries again.
        if (ok)
            d->proxyPassDirty = false;
        else
            qWarning().noquote() << "Preferences: could not store the proxy password in the keychain:" << error;
    }
}

// Defines a getter and a setter for a value the display depends on. Setting an equal value returns
// early, so an accepted dialog with nothing changed causes no needless redraw. The setter does not
// write the settings; savePreferences() has to follow.
#define LP_DISPLAY_PREF(Type, getter, setter, field)                                                      \
    Type Preferences::getter() const { return d->field; }                                                 \
    void Preferences::setter(Type value)                                                                  \
    {                                                                                                     \
        if (d->field == value)                                                                            \
            return;                                                                                       \
        d->field = value;                                                                                 \
        emit prefsChanged();                                                                              \
    }

// For values nobody needs to be told about: the setter stores without comparing or signalling.
// ArgType is separate so that strings and dates come in by reference while the getter returns a
// copy.
#define LP_QUIET_PREF(Type, ArgType, getter, setter, field)                                               \
    Type Preferences::getter() const { return d->field; }                                                 \
    void Preferences::setter(ArgType value) { d->field = value; }

LP_DISPLAY_PREF(bool, alwaysShowFixtureAddresses, setAlwaysShowFixtureAddresses, alwaysShowFixtureAddresses)
LP_DISPLAY_PREF(bool, alwaysShowFixtureProfile, setAlwaysShowFixtureProfile, alwaysShowFixtureProfile)
LP_DISPLAY_PREF(bool, snapToGrid, setSnapToGrid, snapToGrid)
LP_DISPLAY_PREF(int, gridSize, setGridSize, gridSize)
LP_DISPLAY_PREF(bool, loopWhileSimulating, setLoopWhileSimulating, loopWhileSimulating)
LP_DISPLAY_PREF(bool, showDebugProperties, setShowDebugProperties, showDebugProperties)
LP_DISPLAY_PREF(bool, sendDMXToVisualizer, setSendDMXToVisualizer, sendDMXToVisualizer)
LP_DISPLAY_PREF(bool, saveProjectDataInShows, setSaveProjectDataInShows, saveProjectDataInShows)

LP_QUIET_PREF(bool, bool, useProxy, setUseProxy, useProxy)
LP_QUIET_PREF(QString, const QString&, proxyHost, setProxyHost, proxyHost)
LP_QUIET_PREF(int, int, proxyPort, setProxyPort, proxyPort)
LP_QUIET_PREF(QString, const QString&, proxyUser, setProxyUser, proxyUser)
LP_QUIET_PREF(QDateTime, const QDateTime&, lastUpdateCheck, setLastUpdateCheck, lastUpdateCheck)
LP_QUIET_PREF(QDateTime, const QDateTime&, lastFailedUpdateCheck, setLastFailedUpdateCheck, lastFailedUpdateCheck)
LP_QUIET_PREF(bool, bool, neverCheckForUpdates, setNeverCheckForUpdates, neverCheckForUpdates)
LP_QUIET_PREF(int, int, checkForUpdatesInterval, setCheckForUpdatesInterval, checkForUpdatesInterval)

#undef LP_DISPLAY_PREF
#undef LP_QUIET_PREF

int Preferences::mapWidth() const
{
    // The open project's width, which can differ from the stored default that defaultMapSize()
    // returns.
    return d->projectMapSize.width();
}

int Preferences::mapHeight() const
{
    return d->projectMapSize.height();
}

QSize Preferences::defaultMapSize() const
{
    return QSize(d->mapWidth, d->mapHeight);
}

void Preferences::setMapWidth(int width)
{
    // The dialog sets every size it shows: the stored one again leaves a map
    // its project grew as it is.
    if (d->mapWidth == width)
        return;
    d->mapWidth = width;
    // With a default of 5000 and a project grown to 8000, setting 5000 changes nothing, while
    // setting 6000 makes both the default and the project's width 6000. The project's height is
    // kept.
    setProjectMapSize(QSize(width, d->projectMapSize.height()));
}

void Preferences::setMapHeight(int height)
{
    if (d->mapHeight == height)
        return;
    d->mapHeight = height;
    // The width comes from the project's map, so a width set just before is kept. Changing both
    // sizes can emit prefsChanged() twice.
    setProjectMapSize(QSize(d->projectMapSize.width(), height));
}

void Preferences::setProjectMapSize(const QSize& size)
{
    if (d->projectMapSize == size)
        return;
    // The default size is untouched, so a project can resize its map without changing what the
    // next load() starts from.
    d->projectMapSize = size;
    emit prefsChanged();
}

QString Preferences::updateServerHost() const
{
    return d->updateServerHost;
}

QColor Preferences::timelineBgColor() const
{
    return d->timelineBgColor;
}

void Preferences::setTimelineBgColor(const QColor& color)
{
    if (d->timelineBgColor == color)
        return;
    d->timelineBgColor = color;
    emit prefsChanged();
}

QByteArray Preferences::windowState() const
{
    return d->windowState;
}

void Preferences::setWindowState(const QByteArray& state)
{
    d->windowState = state;
    // Saves at once, and with it the other values changed in memory since the last save.
    savePreferences();
}

QString Preferences::proxyPass() const
{
    if (!d->proxyPassLoaded) {
        QString secret, error;
        if (SecretStore::instance()->read(QString::fromLatin1(kProxyPasswordKey), &secret, &error))
            d->proxyPass = secret;
        // Set after a failed read too, so the keychain is asked once and not at each call. The
        // password then reads as empty until it is set or the store is reloaded.
        d->proxyPassLoaded = true;
    }
    return d->proxyPass;
}

void Preferences::setProxyPass(const QString& password)
{
    d->proxyPass = password;
    // Counts as loaded, or the next proxyPass() would replace the new password with the one in the
    // keychain. Nothing is stored there until savePreferences().
    d->proxyPassLoaded = true;
    d->proxyPassDirty = true;
}

QString Preferences::lastAccessedDirectoryPath() const
{
    // Read from the settings directly and not held in Impl, so it needs neither load() nor
    // savePreferences().
    QSettings s;
    const QString path = s.value("lastDirPath").toString();
    return path.isEmpty() ? QDir::homePath() : path;
}

void Preferences::setLastAccessedDirectoryPath(const QString& path)
{
    QSettings s;
    // Takes the path of a file and keeps its folder: "/shows/tour/a.dat" is stored as
    // "/shows/tour".
    s.setValue("lastDirPath", QFileInfo(path).absolutePath());
}

// The five layer colours are one fixed constant; none of them is read from the settings.
QColor Preferences::fixtureLayerColor() const { return WIDGET_SELECTOR_LIST_BACKGROUND_COLOR; }
QColor Preferences::groupLayerColor() const { return WIDGET_SELECTOR_LIST_BACKGROUND_COLOR; }
QColor Preferences::effectLayerColor() const { return WIDGET_SELECTOR_LIST_BACKGROUND_COLOR; }
QColor Preferences::addressLayerColor() const { return WIDGET_SELECTOR_LIST_BACKGROUND_COLOR; }
QColor Preferences::backgroundLayerColor() const { return WIDGET_SELECTOR_LIST_BACKGROUND_COLOR; }

QAction* Preferences::createEditPreferencesAction(QWidget*) const
{
    if (!m_ui->editAction) {
        // The method is const but creates on first use, and the new action needs the store itself
        // as parent and receiver.
        auto* self = const_cast<Preferences*>(this);
        auto* action = new QAction(tr("Preferences"), self);
        connect(action, &QAction::triggered, self, &Preferences::editPreferences);
        action->setToolTip(tr("Edit Preferences"));
        action->setStatusTip(tr("Edit Preferences"));
        action->setEnabled(true);
        m_ui->editAction = action;
    }
    // Callers share this one action whichever widget they pass, so a change to its text or state
    // shows wherever it was added.
    return m_ui->editAction;
}

EditPreferencesDialog* Preferences::editPreferencesDialog() const
{
    if (!m_ui->dialog) {
        auto* self = const_cast<Preferences*>(this);
        // No parent is given, so the store keeps ownership and the same dialog is used each time
        // it opens.
        auto* dialog = new EditPreferencesDialog(*self, nullptr);
        dialog->setModal(true);
        // Accepting is what saves; a rejected dialog leaves the store as it was.
        connect(dialog, &QDialog::accepted, self, &Preferences::on_editPrefsDialog_accepted);
        m_ui->dialog = dialog;
    }
    return m_ui->dialog;
}

void Preferences::editPreferences()
{
    EditPreferencesDialog* dialog = editPreferencesDialog();
    dialog->reloadPreferences();
    // show() returns at once, so the result arrives later through the accepted signal and not
    // here.
    dialog->show();
}

void Preferences::on_editPrefsDialog_accepted()
{
    // The order matters: the dialog fills the store first, and the store then writes what it
    // holds. Reversed, the settings would get the values from before the edit.
    editPreferencesDialog()->savePreferences();
    savePreferences();
}

void Preferences::resetUpdateLabel()
{
    // Creates the dialog if there is none yet, so this needs the GUI application, as does
    // updateLastCheckedOnLabel().
    editPreferencesDialog()->resetUpdateLabel();
}

void Preferences::updateLastCheckedOnLabel()
{
    editPreferencesDialog()->updateLastCheckedOnLabel();
}
