#pragma once

#include "devicelib/device.h"

#include <QModelIndex>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

// The controller configuration page: the user finds the attached players,
// picks and connects one, and sees the tabs of its kind, with the project's
// triggers, alarms, shows and settings on the left and the connected
// player's on the right. The page follows the controller model's active
// controller for its whole life; the map window shows it as its
// configuration layer.
class ConfigurationWidget : public QWidget
{
    Q_OBJECT
public:
    // How long the buttons stay disabled after a Refresh click, and how long
    // a third-generation player's Connect stays disabled after it was
    // disconnected (it needs the time to come back on the bus; the wait is
    // that player's own). Timed through the timer seam.
    static constexpr int RefreshWaitMs = 10000;
    static constexpr int DisconnectWaitMs = 15000;

    explicit ConfigurationWidget(QWidget* parent = nullptr);
    ~ConfigurationWidget() override;

    // Connects the model's active controller: true when it was connected
    // already or connects now. Also reached from the map window, the
    // timeline and scripts. A connect under way waits on its player while
    // events are served, so a second request can come from inside it: that
    // one joins it and answers false at once; the connect is never started
    // again meanwhile.
    bool connectToActiveController();
    // Runs then once the connect under way has ended, or at once when none
    // is: how a second caller waits for the connect it joined (then looks
    // at the outcome itself). Dropped with context.
    void afterConnecting(QObject* context, const std::function<void()>& then);
    bool connectedToActiveController();
    // The current index of the player's trigger list.
    QModelIndex currentIndex() const;

    // The page takes no drops itself (its lists take their own): the map
    // window hands it what reaches the map while the page is shown.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

public slots:
    void displayController(const QString& uid);
    void updateTabs();

    void on_controllerMenu_currentIndexChanged(int index);
    void on_controllerToolbar_userSelectedController(const QString& uid);
    void on_controllerToolbar_modelSelectedController(const QString& uid);

    // Discovery.
    void on_refreshButton_clicked();
    void handleCreatedDevice(quint32 uid, ZqDeviceLib::Device::Category category, const QString& name);
    void handleAlreadyExists(quint32 uid, ZqDeviceLib::Device::Category category, QString name);
    void handleDevicePropertyValue(ZqDeviceLib::Device::Category category, quint32 uid,
                                   const QString& propertyName, const QVariant& value);

    // Connecting.
    void on_connectButton_clicked();
    // Every player's wait after its disconnect ends now.
    void enableConnection();
    // The Refresh window ends now.
    void enableConnectAndRefreshButton();
    void handle_controller_connected(const QString& controllerInfo);
    void handle_controller_status(const QString& status);
    void handle_controller_disconnected();
    // The player went silent or away: one box says so.
    void handle_controller_playerLost(const QString& why);
    void handle_controller_infoChanged(const QString& controllerInfo);
    void handleBusyDevice(bool isBusy);
    void handleUpgradeFirmwareRequest();

    // Settings tab: the player's clock, place and daylight-saving table.
    void handleUseComputerDateTimeChecked();
    void updateDateTime();
    void handleCountryChanged(const QString& country);
    void handleCityChanged(int index);
    void invalidateCityCountry();
    void handleReadFromOstrelButtonClicked();
    void handleWriteToOstrelButtonClicked();
    void eraseWriteResultLabel();
    // Unchecks "Use computer's date and time" and stops the running clock.
    void stopAutoUpdatingTime();

    // The lists' menus, joined by name.
    void on_projectTriggersContextMenu_remove();
    void on_projectTriggersContextMenu_copySelectedRight();
    void on_projectTriggersContextMenu_copyAllRight();
    void on_projectTriggersContextMenu_importTriggers();
    void on_projectTriggersContextMenu_exportTriggers();
    void on_controllerTriggersContextMenu_remove();
    void on_controllerTriggersContextMenu_copySelectedLeft();
    void on_controllerTriggersContextMenu_copyAllLeft();
    void on_projectAlarmsContextMenu_remove();
    void on_projectAlarmsContextMenu_copySelectedRight();
    void on_projectAlarmsContextMenu_copyAllRight();
    void on_controllerAlarmsContextMenu_remove();
    void on_controllerAlarmsContextMenu_copySelectedLeft();
    void on_controllerAlarmsContextMenu_copyAllLeft();
    void on_projectFilesViewContextMenu_copyRemote();
    void on_projectFilesViewContextMenu_copyAllRemote();
    void on_projectFilesViewContextMenu_renderSelectedShows();
    void on_projectFilesViewContextMenu_renderAllShows();
    void on_projectFilesViewContextMenu_saveToDisk();
    void on_controllerFilesViewContextMenu_add();
    void on_controllerFilesViewContextMenu_remove();
    void on_controllerFilesViewContextMenu_saveToDisk();
    void on_controllerFilesViewContextMenu_extractProject();
    void handle_projectConfigurationContextMenu_copyRight();
    void handle_controllerConfigurationContextMenu_copyLeft();
    void on_projectTriggersView_clicked(const QModelIndex& index);
    void on_projectAlarmsView_clicked(const QModelIndex& index);
    void on_projectBrxConfigurationView_clicked(const QModelIndex& index);
    void on_projectTriggersView_indexesMoved(const QModelIndexList& indexes);

    // Controller images: the configuration layer's File-menu entries.
    void handleSaveControllerImage();
    void handleLoadControllerImage();

    // The active controller's progress reports.
    void handle_controller_startReadingTriggers();
    void handle_controller_startWritingTriggers();
    void handle_controller_triggersRead();
    void handle_controller_triggersWritten();
    void handle_controller_startWritingConfiguration();
    void handle_controller_configurationWritten();
    void handle_controller_showsRefreshed();

    // Only emit startWritingDMX() and finishWritingDMX().
    void startDMXWrite();
    void endDMXWrite();

signals:
    // A project list was clicked.
    void clicked(const QModelIndex& index);
    // Around writing DMX files and saving shows to disk.
    void startWritingDMX();
    void finishWritingDMX();
    // A connect the page made has ended, whatever its outcome.
    void connectEnded();

public:
    class Impl;

private:
    std::unique_ptr<Impl> d;
};
