#pragma once

#include "configurationwidget.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QMultiMap>
#include <QPointer>
#include <QString>
#include <QStringList>

class Controller;
class QAbstractItemView;
class Show;
class ControllerAlarmsView;
class ControllerBrxConfigurationView;
class ControllerFilesView;
class ControllerToolBar;
class ControllerTriggersView;
class ProjectAlarmsView;
class ProjectBrxConfigurationView;
class ProjectFilesView;
class ProjectTriggersView;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolBar;

namespace ZqCommonUtils {
class Timer;
}

// The page's widget set and state: every child widget, the registry of tab
// pages by player kind, the controllers behind the controller menu and the
// settings tab's data. Built once, by the page's constructor.
class ConfigurationWidget::Impl
{
public:
    // Keys of the page registry: a player kind, or a controller uid.
    static const QString Ostrel3Key;
    static const QString BriselKey;

    explicit Impl(ConfigurationWidget& owner);
    ~Impl();

    void initializeWidgets();
    QLayout* createTriggersLayout();
    QLayout* createFilesLayout();
    QLayout* createAlarmsLayout();
    QLayout* createBriselLayout();
    QHBoxLayout* createOstrelLayout();
    QLayout* createControllerLayout();

    // Settings tab.
    void buildTimeZoneCombo();
    void buildCountryCityMap();
    void buildCountryCombo();
    void buildCityCombo(const QString& country);
    // Joins the tab's widgets to their handlers, once the stored values are in.
    void connectSettingsTab();
    void readDateTimeFromOstrel();
    void readLocationFromOstrel();
    void tryToSelectCountryCityForLatLon(const QString& latitude, const QString& longitude, qint16 offset);
    static void getComputerDateTime(QDateTime& dateTime, bool& observingDst);
    static int findStrInCombo(QComboBox* combo, const QString& text);
    // The daylight-saving table of the chosen country and city, or empty.
    QString daylightSavingFile() const;

    // Show files: choosing, rendering and copying them, with one summary.
    QStringList getSelectedProjectShows() const;
    static QStringList allProjectShows();
    bool isShowEmpty(Show* show) const;
    bool renderShows(const QStringList& uids, QString& message);
    void copyShowsToController(const QStringList& uids);
    static QString summary(const QString& failureLeadIn, const QStringList& failed, const QStringList& empty);
    // The player files selected, in the selection's order (all, or only
    // those that carry their project).
    QStringList getSelectedControllerFiles(bool withProjectDataOnly) const;
    void saveSelectedShowsToDisk();
    void refreshControllerFilesHint();
    // The selected rows of a list view, in the selection model's order.
    static QList<QModelIndex> selection(QAbstractItemView* view);
    void deleteSelectedProjectEntries(QAbstractItemView* view, bool triggers);

    // Connection look.
    void indicateConnected(bool connected, const QString& info);
    // In red when it contains "Not " or reports a failure, else dark green.
    void setConnectStatus(const QString& status, bool failure = false);
    // Calls slot once ms have passed (through the timer seam); a timer of
    // the same slot still running starts over.
    void startWait(ZqCommonUtils::Timer*& timer, int ms, void (ConfigurationWidget::*slot)());
    // A third-generation player's wait after the page disconnected it: its
    // Connect reads "Disconnecting..." and is refused until the wait ends;
    // the other players are not held up by it.
    void startDisconnectWait(Controller* player);
    void endDisconnectWait(const QObject* player);
    bool disconnectWaiting(const QObject* player) const { return player && disconnectWaits.contains(player); }
    // Why a connect to a player in its wait is refused, with the whole
    // seconds the wait still has.
    QString disconnectWaitText(const QObject* player) const;
    // Refresh looks at the bus: not in the Refresh window, nor while a
    // player disconnected is not back on it.
    bool refreshAllowed() const { return !refreshing && disconnectWaits.isEmpty(); }
    // Connect and Refresh as the active player's state has them, when it is
    // not connected and no connect is under way.
    void showConnectionOfActive();

    // A request to the player made from the page. Its waits serve events, so
    // another could start from inside it: while one is under way the page's
    // other requests are refused with busyText() (their tabs are disabled
    // meanwhile); the Connect button stays, and as Disconnect it ends the
    // request under way.
    class Request
    {
    public:
        explicit Request(Impl& page);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;
        // False when another request was under way; the user was told.
        bool granted() const { return m_granted; }

    private:
        Impl& m_page;
        bool m_granted = false;
    };
    static QString busyText();
    // The request under way is a connect.
    bool connecting = false;
    int requests = 0;
    // The page itself asked the active controller to disconnect: the wait
    // for a third-generation player to come back follows only then, not
    // after a loss.
    bool disconnectAsked = false;
    // A failure the active controller reported (in red) since cleared: it
    // showed its own box then, and the page adds none.
    bool failureReported = false;

    // The ten controller signals the page hears, from the active controller
    // only (joined again whenever it changes); connecting again first drops
    // every connection made before.
    void connectControllerSignals(Controller* controller);
    // A message box over the page.
    void message(const QString& text);
    // The frame of a registry map for a controller: its kind's, else its uid's.
    static QFrame* frameFor(const QMap<QString, QFrame*>& pages, const QString& kindKey, Controller* controller);
    // Shows frame under title (none: removes the tab) at the end of the tabs.
    void placeTab(const QString& title, QFrame* frame);
    // Fills menuControllers with the model's placeholders when it is empty.
    void fillMenuControllersIfEmpty();
    void appendPlaceholders();
    void logMenuControllers() const;
    // Index of the first menu item showing text, or -1.
    int menuItemWithText(const QString& text) const;

    ConfigurationWidget& owner;

    QToolBar* filesToolBar = nullptr;
    QToolBar* configurationToolBar = nullptr;
    QToolBar* triggersToolBar = nullptr;
    QToolBar* alarmsToolBar = nullptr;
    QTabWidget* tabWidget = nullptr;

    ProjectTriggersView* projectTriggersView = nullptr;
    ControllerTriggersView* controllerTriggersView = nullptr;
    ProjectFilesView* projectFilesView = nullptr;
    ControllerFilesView* controllerFilesView = nullptr;
    ProjectAlarmsView* projectAlarmsView = nullptr;
    ControllerAlarmsView* controllerAlarmsView = nullptr;
    QLabel* controllerPicture = nullptr;
    ControllerToolBar* controllerToolBar = nullptr;
    QLabel* infoLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* connectButton = nullptr;
    QComboBox* controllerMenu = nullptr;
    QPushButton* refreshButton = nullptr;
    QLabel* projectDataIcon = nullptr;
    QLabel* projectDataLegend = nullptr;

    // Settings tab: the player's clock as last read.
    QDateTime computerTimeAtClockRead;
    bool playerClockRead = false;
    QDateTime playerClock;
    bool playerObservingDst = false;
    QTimer* clockTimer = nullptr;
    QCheckBox* useComputerTimeBox = nullptr;
    QDateTimeEdit* dateTimeEdit = nullptr;
    QLineEdit* latitudeEdit = nullptr;
    QLineEdit* longitudeEdit = nullptr;
    QComboBox* timeZoneCombo = nullptr;
    QComboBox* countryCombo = nullptr;
    QComboBox* cityCombo = nullptr;
    QCheckBox* dstBox = nullptr;
    QPushButton* writeButton = nullptr;
    QPushButton* readButton = nullptr;
    QLabel* writeResultLabel = nullptr;
    QLabel* dstNoteLabel = nullptr;
    QPushButton* upgradeFirmwareButton = nullptr;
    // Country to the rest of each of its lines; countries in file order.
    QMultiMap<QString, QString> citiesByCountry;
    QStringList countries;

    // The controllers behind the controller menu's items, index for index.
    QList<Controller*> menuControllers;
    QMap<QString, QFrame*> triggerFrames;
    QMap<QString, QFrame*> settingsFrames;
    QMap<QString, QFrame*> alarmFrames;
    QFrame* filesFrame = nullptr;

    ProjectBrxConfigurationView* projectBrxConfigurationView = nullptr;
    ControllerBrxConfigurationView* controllerBrxConfigurationView = nullptr;

    // From a Refresh click until its window ends: no connecting meanwhile.
    bool refreshing = false;
    ZqCommonUtils::Timer* refreshWait = nullptr;
    // The players waiting after their disconnect, each with its timer.
    QHash<const QObject*, ZqCommonUtils::Timer*> disconnectWaits;
    // While Refresh refills the menu: its index changes mean nothing.
    bool rebuildingMenu = false;
    QHash<quint32, QString> deviceNames;
    QMap<QString, quint32> vexnetAddresses;
    QList<QMetaObject::Connection> controllerConnections;
};
