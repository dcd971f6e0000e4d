/*
 * Takes the active controller from unconnected to connected and back, and keeps the buttons, menu,
 * tabs and status line in step with it. connectToActiveController wires the controller's signals
 * to the page first and then calls openConnection, so whatever the controller reports during the
 * attempt already reaches the handle_controller slots. What is allowed at a given moment follows
 * from shared state: connecting, refreshing, the count of requests and one disconnect wait per
 * player. disconnectAsked is raised only around closeConnection, which is how the slots tell a
 * requested disconnect from a lost player.
 */
#include "configurationwidget_p.h"

#include "controllerfilesview.h"
#include "controllertriggersview.h"
#include "controlleralarmsview.h"
#include "projectalarmsview.h"
#include "projectfilesview.h"
#include "projecttriggersview.h"

#include "controllers/controller.h"
#include "controllers/controllermodel.h"
#include "usbplayer/controllerbrxconfigurationview.h"
#include "usbplayer/projectbrxconfigurationview.h"
#include "zqcommon/apppaths.h"
#include "zqcommon/timer.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QToolBar>

namespace {

// Beside the program, one level above its folder; a plain program of its own.
const QString kFirmwareUpdater = QStringLiteral("ZqFirmwareUpdate");

// A view without a model has no selection model; it counts as having nothing selected.
bool hasSelection(QAbstractItemView* view)
{
    return view->selectionModel() && view->selectionModel()->hasSelection();
}

void enableAll(const QList<QAction*>& actions, bool enabled)
{
    for (QAction* action : actions)
        action->setEnabled(enabled);
}

} // namespace

// Listens to one controller at a time. The old connections go first, so calling this again for the
// same controller does not deliver its signals twice, and a controller wired earlier no longer
// reaches these slots. Null only unwires.
void ConfigurationWidget::Impl::connectControllerSignals(Controller* controller)
{
    // Disconnected by handle, not by object, so connections made elsewhere, such as
    // Controller::busy to handleBusyDevice, stay in place.
    for (const QMetaObject::Connection& connection : std::as_const(controllerConnections))
        QObject::disconnect(connection);
    controllerConnections.clear();
    if (!controller)
        return;
    ConfigurationWidget* page = &owner;
    controllerConnections << QObject::connect(controller, &Controller::connected, page,
                                              &ConfigurationWidget::handle_controller_connected)
                          << QObject::connect(controller, &Controller::disconnected, page,
                                              &ConfigurationWidget::handle_controller_disconnected)
                          << QObject::connect(controller, &Controller::status, page,
                                              &ConfigurationWidget::handle_controller_status)
                          << QObject::connect(controller, &Controller::playerLost, page,
                                              &ConfigurationWidget::handle_controller_playerLost)
                          << QObject::connect(controller, &Controller::infoChanged, page,
                                              &ConfigurationWidget::handle_controller_infoChanged)
                          << QObject::connect(controller, &Controller::startReadingTriggers, page,
                                              &ConfigurationWidget::handle_controller_startReadingTriggers)
                          << QObject::connect(controller, &Controller::startWritingTriggers, page,
                                              &ConfigurationWidget::handle_controller_startWritingTriggers)
                          << QObject::connect(controller, &Controller::triggersRead, page,
                                              &ConfigurationWidget::handle_controller_triggersRead)
                          << QObject::connect(controller, &Controller::triggersWritten, page,
                                              &ConfigurationWidget::handle_controller_triggersWritten)
                          << QObject::connect(controller, &Controller::startWritingConfiguration, page,
                                              &ConfigurationWidget::handle_controller_startWritingConfiguration)
                          << QObject::connect(controller, &Controller::configurationWritten, page,
                                              &ConfigurationWidget::handle_controller_configurationWritten)
                          << QObject::connect(controller, &Controller::showsRefreshed, page,
                                              &ConfigurationWidget::handle_controller_showsRefreshed);
}

bool ConfigurationWidget::connectedToActiveController()
{
    Controller* active = ControllerModel::Instance()->activeController();
    return active && active->isConnected();
}

// Scope guard for one request to the player. The first makes the count 1 and locks the tabs; a
// second one made meanwhile only shows the busy text and stays ungranted. A caller that has not
// already seen requests at 0 must check granted() before it goes on.
ConfigurationWidget::Impl::Request::Request(Impl& page) : m_page(page)
{
    if (m_page.requests > 0) {
        m_page.message(busyText());
        return;
    }
    m_granted = true;
    ++m_page.requests;
    m_page.tabWidget->setEnabled(false);
}

// A refused request never raised the count, so it must not lower it: m_granted is tested before
// the decrement. When the granted one goes, the count falls from 1 to 0 and the tabs open again.
ConfigurationWidget::Impl::Request::~Request()
{
    if (m_granted && --m_page.requests == 0)
        m_page.tabWidget->setEnabled(true);
}

QString ConfigurationWidget::Impl::busyText()
{
    return tr("The player is busy with another request. Wait for it to finish, then try again.");
}

// Runs the function at once when no connect is under way, otherwise once when the running connect
// ends. It is called after a failed connect too, so it has to look at the outcome itself. If
// context is destroyed first, the call is dropped.
void ConfigurationWidget::afterConnecting(QObject* context, const std::function<void()>& then)
{
    if (!d->connecting) {
        then();
        return;
    }
    connect(this, &ConfigurationWidget::connectEnded, context, then, Qt::SingleShotConnection);
}

// True means connected on return. False covers a refusal, a failed attempt and a call that joined
// a connect already running; the joined caller can learn the end of it through afterConnecting.
bool ConfigurationWidget::connectToActiveController()
{
    Controller* active = ControllerModel::Instance()->activeController();
    if (active && active->isConnected())
        return true;
    // Joined: the connect under way goes on and ends as it ends.
    if (d->connecting)
        return false;
    // Every refusal says why, in the one box.
    const auto failed = [](const QString& why) {
        // An empty reason gets its own sentence, so the text never ends in a bare colon.
        return why.isEmpty() ? tr("Connection request to controller failed.")
                             : tr("Connection request to controller failed: %1").arg(why);
    };
    // Null is ruled out first, as the last branch uses the controller. The count of requests is
    // ruled out last, so the Request made in that branch is granted without being asked.
    if (!active) {
        d->message(failed(tr("No controller is chosen.")));
    } else if (d->refreshing) {
        d->message(failed(tr("The bus is busy: the players are still being looked for. Try again in a moment.")));
    } else if (d->disconnectWaiting(active)) {
        d->message(failed(d->disconnectWaitText(active)));
    } else if (d->requests > 0) {
        d->message(failed(Impl::busyText()));
    } else {
        int result = 0;
        {
            // The inner braces end the request before connectEnded is emitted. A listener then
            // finds the tabs open, the count back at 0 and connecting false, and can start a
            // request of its own.
            const Impl::Request request(*d);
            d->connecting = true;
            // Nothing else is asked of the page while the player is being connected.
            d->controllerMenu->setEnabled(false);
            d->refreshButton->setEnabled(false);
            d->connectButton->setEnabled(false);
            // Must come before openConnection, or signals sent during the attempt would miss the
            // page.
            d->connectControllerSignals(active);
            result = active->openConnection();
            d->connecting = false;
            d->connectButton->setEnabled(true);
        }
        // Sent for success and failure alike, and ahead of any failure box below.
        emit connectEnded();
        // The menu and the Refresh button stay disabled here, as they are while a player is
        // connected; a disconnect gives them back.
        if (result == 0)
            return true;
        // Whatever the controller reported while it tried, the page is not
        // connected: its status says so, or why, in red.
        const QString why = active->connectionFailure();
        d->setConnectStatus(why.isEmpty() ? tr("Not Connected") : why, true);
        // Codes 2 and 3 have a text of their own. 4 and 5 open no box and leave only the status
        // line set above. Any other code shows the controller's own reason, if it has one.
        switch (result) {
        case 2:
            d->message(tr("Connection request to controller failed: Internal storage is write-protected."));
            break;
        case 3:
            d->message(tr("Connection request to controller failed: No internal storage."));
            break;
        case 4:
        case 5:
            break;
        default:
            d->message(failed(active->connectionFailure()));
            break;
        }
    }
    // Reached by every refusal and every failed attempt, but not by a success or a joined call. It
    // also undoes the disabling that on_connectButton_clicked does before it calls.
    d->controllerMenu->setEnabled(true);
    d->refreshButton->setEnabled(d->refreshAllowed());
    return false;
}

// One button for both directions: isConnected decides which, not the text on the button.
void ConfigurationWidget::on_connectButton_clicked()
{
    Controller* active = ControllerModel::Instance()->activeController();
    if (!active)
        return;
    if (active->isConnected()) {
        d->connectButton->setEnabled(false);
        // Also while a request waits on the player: the controller ends it.
        d->disconnectAsked = true;
        // A disconnected signal sent during this call finds disconnectAsked set.
        // handle_controller_disconnected then leaves the Connect and Refresh buttons to this
        // method, and indicateConnected starts the wait for an Ostrel 3.
        active->closeConnection();
        d->disconnectAsked = false;
        // A third-generation player comes back on the bus only after a while:
        // its wait gives the buttons back.
        if (d->controllerMenu->currentText().contains(tr("Ostrel 3")))
            return;
        d->connectButton->setEnabled(true);
        d->refreshButton->setEnabled(d->refreshAllowed());
        return;
    }
    // If the call below joins a running connect, the menu and Refresh stay disabled until that
    // connect ends.
    d->controllerMenu->setEnabled(false);
    d->refreshButton->setEnabled(false);
    d->connectButton->setEnabled(false);
    connectToActiveController();
    // Not while a connect that this click joined goes on.
    d->connectButton->setEnabled(!d->connecting);
}

// Cuts every disconnect wait short, whichever player it belongs to.
void ConfigurationWidget::enableConnection()
{
    // A copy of the keys, because endDisconnectWait takes entries out of the map during the loop.
    const QList<const QObject*> waiting = d->disconnectWaits.keys();
    for (const QObject* player : waiting)
        d->endDisconnectWait(player);
    d->showConnectionOfActive();
}

void ConfigurationWidget::enableConnectAndRefreshButton()
{
    d->refreshButton->setText(QStringLiteral("Refresh"));
    // Has to be false before the next call, which keeps Connect disabled as long as refreshing is
    // set.
    d->refreshing = false;
    d->showConnectionOfActive();
}

// Each player has its own wait, so choosing another controller neither ends nor inherits it. A
// null player starts none.
void ConfigurationWidget::Impl::startDisconnectWait(Controller* player)
{
    if (!player)
        return;
    // Inserting over a running wait would leave the old timer alive, and its time-out would then
    // end the new wait too early.
    endDisconnectWait(player);
    // Made afresh each time, so whatever timers are in force (a test's) time it.
    ZqCommonUtils::Timer* timer = ZqCommonUtils::Timer::create(&owner);
    timer->setSingleShot(true);
    disconnectWaits.insert(player, timer);
    // Kept as a plain QObject pointer and used only as a key. When destroyed is emitted the
    // Controller part is already gone, so it must not be used as a Controller there.
    const QObject* waiting = player;
    QObject::connect(timer, &ZqCommonUtils::Timer::timeout, &owner, [this, waiting] {
        endDisconnectWait(waiting);
        showConnectionOfActive();
    });
    // A player that goes (a new project) takes its wait along; the page is
    // not asked about a player being destroyed.
    QObject::connect(player, &QObject::destroyed, timer, [this, waiting] { endDisconnectWait(waiting); });
    timer->start(ConfigurationWidget::DisconnectWaitMs);
}

void ConfigurationWidget::Impl::endDisconnectWait(const QObject* player)
{
    // take removes the entry and gives null for a player without a wait, so ending a wait twice
    // does nothing.
    ZqCommonUtils::Timer* timer = disconnectWaits.take(player);
    if (!timer)
        return;
    timer->stop();
    // Perhaps from inside its own time-out.
    timer->deleteLater();
}

// With 2001 ms left this says (2001 + 999) / 1000 = 3 seconds, with 2000 ms it says 2. At 0 ms the
// division gives 0, which qMax lifts to 1; a player without a wait also gets 1.
QString ConfigurationWidget::Impl::disconnectWaitText(const QObject* player) const
{
    const ZqCommonUtils::Timer* timer = disconnectWaits.value(player);
    // Rounded up: never "0 seconds" while the wait still runs.
    const int seconds = qMax(1, timer ? (timer->remainingTime() + 999) / 1000 : 1);
    return seconds == 1 ? tr("The player is still disconnecting. Try again in 1 second.")
                        : tr("The player is still disconnecting. Try again in %1 seconds.").arg(seconds);
}

// Sets the buttons for a page that is not connected, and leaves them alone during a connect or a
// connection, so timers may call it at any moment. Only the active player's wait counts: with
// player A still disconnecting and B chosen, the button reads Connect.
void ConfigurationWidget::Impl::showConnectionOfActive()
{
    Controller* active = ControllerModel::Instance()->activeController();
    if (connecting || (active && active->isConnected()))
        return;
    const bool waiting = disconnectWaiting(active);
    connectButton->setText(waiting ? tr("Disconnecting...") : tr("Connect"));
    connectButton->setEnabled(!waiting && !refreshing);
    refreshButton->setEnabled(refreshAllowed());
}

void ConfigurationWidget::handle_controller_connected(const QString& controllerInfo)
{
    d->setConnectStatus(tr("Connected"));
    d->infoLabel->setText(controllerInfo);
    d->indicateConnected(true, controllerInfo);
    // While this player is connected no other can be chosen or looked for.
    d->controllerMenu->setEnabled(false);
    d->refreshButton->setEnabled(false);
}

void ConfigurationWidget::handle_controller_status(const QString& status)
{
    // sender() is set only when a signal made the call; a direct call shows the text as an
    // ordinary status.
    const auto* controller = qobject_cast<Controller*>(sender());
    const bool failure = controller && controller->reportingFailure();
    // Only ever raised here: a later ordinary status does not clear it.
    if (failure)
        d->failureReported = true;
    d->setConnectStatus(status, failure);
}

void ConfigurationWidget::handle_controller_disconnected()
{
    d->setConnectStatus(tr("Not Connected"));
    // Reads disconnectAsked to choose between a wait and a plain Connect, so it has to run while
    // the caller still holds that flag.
    d->indicateConnected(false, QString());
    d->controllerMenu->setEnabled(true);
    // Lost, not let go: nothing to wait for, the player can be looked for or
    // connected again at once.
    if (!d->disconnectAsked) {
        // If the player drops out during a connect, the button stays disabled;
        // connectToActiveController enables it once openConnection returns.
        d->connectButton->setEnabled(!d->connecting);
        d->refreshButton->setEnabled(d->refreshAllowed());
    }
}

void ConfigurationWidget::handle_controller_playerLost(const QString& why)
{
    d->message(tr("The connection to the player was lost. %1").arg(why));
}

void ConfigurationWidget::handle_controller_infoChanged(const QString& controllerInfo)
{
    d->infoLabel->setText(controllerInfo);
}

// The timer is taken by reference, so the caller's member points at the new one and a restart
// cancels the earlier wait. The old timer is deleted at once, so a slot must not restart the very
// timer that is calling it.
void ConfigurationWidget::Impl::startWait(ZqCommonUtils::Timer*& timer, int ms, void (ConfigurationWidget::*slot)())
{
    // Made afresh each time, so whatever timers are in force (a test's) time it.
    delete timer;
    timer = ZqCommonUtils::Timer::create(&owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &ZqCommonUtils::Timer::timeout, &owner, slot);
    timer->start(ms);
}

// Passes the connection state to the button, the views and the read and write buttons. Only a
// requested disconnect of an Ostrel 3 leads to "Disconnecting..." and a wait; a lost one goes
// straight back to Connect.
void ConfigurationWidget::Impl::indicateConnected(bool connected, const QString& info)
{
    if (connected) {
        connectButton->setText(tr("Disconnect"));
    } else if (disconnectAsked && controllerMenu->currentText().contains(tr("Ostrel 3"))) {
        connectButton->setText(tr("Disconnecting..."));
        startDisconnectWait(ControllerModel::Instance()->activeController());
    } else {
        connectButton->setText(tr("Connect"));
    }
    projectTriggersView->setConnected(connected);
    controllerTriggersView->setConnected(connected);
    projectFilesView->setConnected(connected);
    controllerFilesView->setConnected(connected);
    projectAlarmsView->setConnected(connected);
    controllerAlarmsView->setConnected(connected);
    projectBrxConfigurationView->setConnected(connected);
    controllerBrxConfigurationView->setConnected(connected);
    infoLabel->setText(info);
    writeButton->setEnabled(connected);
    readButton->setEnabled(connected);
    // The flag holds for one connection only, so the next one starts without it.
    if (!connected)
        playerClockRead = false;
    owner.adjustSize();
}

// Two conditions are mixed here: the connection decides the toolbars and the configuration
// actions, isBusy decides selection and context menus. File and trigger actions need a selection
// as well as an idle device.
void ConfigurationWidget::handleBusyDevice(bool isBusy)
{
    const bool connected = connectedToActiveController();
    d->filesToolBar->setEnabled(true);
    d->configurationToolBar->setEnabled(connected);
    d->triggersToolBar->setEnabled(!connected);
    d->alarmsToolBar->setEnabled(!connected);

    // Applied to the project's file and trigger lists only; the controller's lists keep their mode
    // and just lose their actions while busy.
    const auto selection = isBusy ? QAbstractItemView::NoSelection : QAbstractItemView::ExtendedSelection;
    enableAll(d->projectFilesView->sharedActions(), hasSelection(d->projectFilesView) && !isBusy);
    d->projectFilesView->setSelectionMode(selection);
    enableAll(d->projectTriggersView->sharedActions(), hasSelection(d->projectTriggersView) && !isBusy);
    d->projectTriggersView->setSelectionMode(selection);
    enableAll(d->projectBrxConfigurationView->sharedActions(), connected);
    enableAll(d->controllerFilesView->sharedActions(), hasSelection(d->controllerFilesView) && !isBusy);
    enableAll(d->controllerTriggersView->sharedActions(), hasSelection(d->controllerTriggersView) && !isBusy);
    enableAll(d->controllerBrxConfigurationView->sharedActions(), connected);
    for (QWidget* view : {static_cast<QWidget*>(d->controllerBrxConfigurationView),
                          static_cast<QWidget*>(d->projectTriggersView),
                          static_cast<QWidget*>(d->projectBrxConfigurationView),
                          static_cast<QWidget*>(d->controllerTriggersView)})
        view->setContextMenuPolicy(isBusy ? Qt::PreventContextMenu : Qt::ActionsContextMenu);
}

void ConfigurationWidget::handleUpgradeFirmwareRequest()
{
    // Looked for before anything changes: without an updater to hand the
    // player to, the player stays connected.
    const QString updater = ZqCommonUtils::AppPaths::resourceFile(kFirmwareUpdater);
    const QFileInfo program(updater);
    if (!program.isFile() || !program.isExecutable()) {
        d->message(tr("The firmware updater was not found: there is no program \"%1\" in %2.\n"
                      "Install the firmware updater there, then press Upgrade Firmware again.")
                       .arg(program.fileName(), QDir::toNativeSeparators(program.absolutePath())));
        return;
    }
    // Nothing to close without an active controller; the updater still starts.
    Controller* active = ControllerModel::Instance()->activeController();
    if (active && active->isConnected()) {
        // Refused while another request is out: the busy text is shown, the player stays connected
        // and the updater is not started. When granted, it ends with this block, so the tabs are
        // open again before the updater starts.
        const Impl::Request request(*d);
        if (!request.granted())
            return;
        d->disconnectAsked = true;
        active->closeConnection();
        d->disconnectAsked = false;
    }
    qDebug() << "Starting the firmware updater" << updater;
    // Detached: the updater outlives the page and its output is not ours to
    // keep. A missing or unstartable program is refused at once.
    if (!QProcess::startDetached(updater, QStringList()))
        d->message(tr("Firmware Updater failed to start."));
}
