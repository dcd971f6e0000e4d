/*
 * Drives one light-string controller from construction to disconnect: it builds the port tree,
 * connects, reads the trigger table, sends live frames, and saves and loads the project element.
 * Device commands run asynchronously. Starting one gives an id, waitForCommandToFinish spins a
 * local event loop on that id, and handleFileTransferCommandFinished stores the outcome in
 * commandStatus, which ends the loop. Since these loops dispatch events, other slots can run while
 * a method here is still waiting. setdevLibUID must come before openConnection, because it
 * supplies the transfer object and the signal connections that let a wait end.
 */
#include "fenrowcontroller_p.h"

#include "configitem.h"
#include "controllermodel.h"
#include "controllerport.h"
#include "playertables.h"
#include "fenrowpowersupply.h"
#include "statusdialog.h"
#include "triggerlistviewmodels.h"
#include "undo/deleteconfigitemcommand.h"
#include "player3/visualizerclient.h"
#include "shell/widgetutils.h"
#include "devicelib/devicelib2.h"
#include "devicelib/filetransferobject.h"
#include "zqcommon/clock.h"
#include "zqcommon/prompts.h"

#include <QApplication>
#include <QDebug>
#include <QDomDocument>
#include <QListView>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

using ZqDeviceLib::DeviceLib2;
using ZqDeviceLib::FileTransferObject;

namespace {
constexpr int ConnectTimeoutMs = 5000;
// Used when closing, also from the destructor, so a device that doesn't answer holds up the
// program for about a second plus the settle time.
constexpr int DisconnectTimeoutMs = 1000;
// Added after each wait that got a valid id, even one that succeeded at once: removing a show and
// its marker settles twice, 600 ms in all.
constexpr int SettleMs = 300;
constexpr int ListDelayMs = 1000;
// How often a waiting loop wakes to look at the clock.
constexpr int HeartbeatMs = 5;
constexpr int UniverseSize = 512;

// The transfer object's command types this controller reads.
constexpr quint32 ConnectCommand = 3;
constexpr quint32 ConnectedCommand = 4;
constexpr quint32 DisconnectCommand = 5;

const QString FENROW_PIXMAP = QStringLiteral(":/buttons/KestovaZRT.png");
const QString CONNECT_PIXMAP = QStringLiteral(":/images/src/connectToController.png");
} // namespace

const QString& FenrowController::Impl::SHOW_FILE_EXTENSION = PlayerFileNames::SHOW_FILE_EXTENSION;

// The project files model is a QObject child of the owner and is deleted with it. The trigger
// model comes from Instance() and is shared, so nothing here deletes it.
FenrowController::Impl::Impl(FenrowController* owner)
    : owner(owner),
      triggerModel(FenrowConfigurationListModel::Instance()),
      controllerFilesListModel(new ControllerFileListModel(owner)),
      projectFilesModel(new QStandardItemModel(owner))
{
}

// Builds the fixed tree of one port, one supply and that supply's port. loadElement accepts only
// this 1-1-1 shape, so a change here needs the same change there.
FenrowController::FenrowController(QObject* parent, ControllerType type)
    : Controller(parent, type),
      d(new Impl(this))
{
    setConnectable(true);
    setControllerName(tr("Fenrow Controller"));
    setPixmap(QPixmap(FENROW_PIXMAP));

    auto* port = new ControllerPort(this, this);
    appendPort(port);
    port->setPortName(tr("Fenrow Output Port 1"));
    auto* supply = new FenrowPowerSupply(port, port);
    supply->setSupplyName(tr("Fenrow Supply on Output 1"));
    port->addSupply(supply);
    // value(0) yields null for an empty list where first() would not be allowed. A null supplyPort
    // makes the argument-less writeLivePlayFrame return false.
    d->supplyPort = supply->portList().value(0);
    if (d->supplyPort)
        d->supplyPort->setPortName(tr("Fenrow 1"));
}

FenrowController::~FenrowController()
{
    // The close is waited for in an event loop even here. This works because ~QObject has not run
    // yet, so the command-finished signal still reaches the handler. Emptying the model comes
    // first, so views repainted during the wait no longer find this controller's items.
    if (d->connected) {
        // The trigger model outlives us: it must not keep our items.
        d->dropControllerItems();
        d->triggerModel->setControllerConnected(false);
        if (FileTransferObject* transfer = d->transfer())
            d->waitForCommandToFinish(transfer->closeFTConnection(), DisconnectTimeoutMs, false);
    }
}

FileTransferObject* FenrowController::Impl::transfer()
{
    // Looked up on first use and then kept. A null result is not final: the next call asks the
    // library again.
    if (!fileTransfer && hasDevice)
        fileTransfer = DeviceLib2::instance()->getFileTransferObject(devLibUID);
    return fileTransfer;
}

bool FenrowController::Impl::connectedForFileTransfer()
{
    // Asks the transfer object itself, not the connected flag. A true result also proves that
    // transfer() is not null, which the file operations rely on when they use it unchecked.
    FileTransferObject* object = transfer();
    return object && object->connectedForFileTransfer();
}

void FenrowController::setdevLibUID(unsigned int uid)
{
    // Cuts the old object's signals first. Without this, a second call for the same device would
    // connect every slot twice, and after a change of device the old one could still report here.
    if (d->fileTransfer)
        disconnect(d->fileTransfer, nullptr, this, nullptr);
    d->devLibUID = uid;
    d->hasDevice = true;
    // The cached pointer must be cleared, and the new uid stored, before transfer() is called;
    // otherwise it would hand back the previous device's object.
    d->fileTransfer = nullptr;
    FileTransferObject* transfer = d->transfer();
    if (!transfer)
        return;
    connect(transfer, &FileTransferObject::fileTransferCommandFinished, this,
            &FenrowController::handleFileTransferCommandFinished);
    connect(transfer, qOverload<quint32, QStringList>(&FileTransferObject::fileListInfo), this,
            &FenrowController::handleFileListInfo);
    connect(transfer, &FileTransferObject::dataTransferProgress, this, &FenrowController::handleFileProgress);
}

unsigned int FenrowController::devLibUID() const
{
    return d->devLibUID;
}

void FenrowController::setRevision(const QString& revision)
{
    m_revision = revision;
}

void FenrowController::setBusy(bool busy)
{
    // The parameter hides the signal of the same name, so this-> is needed to reach the signal.
    emit this->busy(busy);
}

// --- Waiting for commands -------------------------------------------------

PromptAnswer FenrowController::Impl::messageBox(QMessageBox::Icon icon, const QString& title, const QString& text,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton)
{
    PromptRequest box;
    box.icon = icon;
    box.title = title;
    box.text = text;
    box.buttons = buttons;
    box.defaultButton = defaultButton;
    box.parent = QApplication::activeWindow();
    return Prompts::instance()->messageBox(box);
}

void FenrowController::Impl::keepAwake()
{
    owner->keepSystemAwake();
}

// Keeps the program responsive for at least ms milliseconds. The end can come late by a heartbeat,
// or by as long as an event handler runs, because the clock is read only between passes.
void FenrowController::Impl::processEventsFor(int ms)
{
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    const qint64 start = clock->elapsedMs();
    QTimer heartbeat;
    heartbeat.start(HeartbeatMs);
    while (clock->elapsedMs() - start < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Remembers which file a command is about, so an error text can name it, and returns the id so the
// call can be wrapped around the start of a command. A negative id is not stored: no finish report
// would come to remove the entry.
int FenrowController::Impl::describe(int id, const QString& deviceName)
{
    if (id >= 0)
        commandDescriptions.insert(id, deviceName);
    return id;
}

// Blocks the caller, but not the event loop, until the command ends, and returns its
// CommandStatus. A negative id means the command never started and gives Running at once, so a
// caller comparing with Finished sees a failure. A timeoutMs of 0 sets no time limit.
int FenrowController::Impl::waitForCommandToFinish(int id, int timeoutMs, bool showProgress)
{
    if (id < 0)
        return Running;

    // Override cursors form a stack, so this call needs the one restore below on every path that
    // gets past here.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Set before the loop so that an old result stored under the same id cannot end the wait
    // early.
    commandStatus.insert(id, Running);
    commandTimedOut = false;

    // The time-out is read from the program's clock; the heartbeat only
    // wakes the loop to look at it.
    ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
    const qint64 start = clock->elapsedMs();
    QTimer heartbeat;
    heartbeat.start(HeartbeatMs);

    // The dialog could be destroyed while events are dispatched. QPointer then turns null, which
    // is why each pass and the clean-up test it again.
    QPointer<QProgressDialog> dialog;
    if (showProgress) {
        dialog = PlayerTables::progressDialog(tr("Fenrow File Operation..."), 100).release();
    }

    bool abortAllowed = true;
    bool aborted = false;
    while (commandStatus.value(id) == Running && !commandTimedOut) {
        // Repeated on each pass, so the system doesn't go to sleep during a long transfer.
        keepAwake();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (timeoutMs > 0 && clock->elapsedMs() - start >= timeoutMs)
            owner->processCommandTimeOut();
        if (!dialog)
            continue;
        if (!dialog->wasCanceled()) {
            // The bar only moves forward and stops at 100. A progress of 0.25 shows 25; 1.2,
            // possible when the expected size was too small, is computed as 120 and shown as 100.
            const int percent = int(transferProgress * 100.0f);
            if (percent > dialog->value())
                dialog->setValue(std::min(percent, 100));
        } else if (abortAllowed) {
            // One abort; the command still reports its end (or times out).
            abortAllowed = false;
            aborted = true;
            if (FileTransferObject* object = transfer())
                object->abort();
        }
    }
    heartbeat.stop();

    // The status stays Running after a time-out, unless the device's report still arrives during
    // the settle time below and replaces it.
    if (commandTimedOut) {
        qDebug() << "job timed-out.  aborting threads\n";
        if (FileTransferObject* object = transfer())
            object->abort();
    }
    if (dialog) {
        dialog->close();
        dialog->deleteLater();
        // Reset so the next dialog does not start at this command's last percentage.
        transferProgress = 0.0f;
    }

    // Events are still dispatched here, so late reports are taken in before the status is read.
    processEventsFor(SettleMs);
    QGuiApplication::restoreOverrideCursor();

    // Only Failed is reported here. DeviceBusy, WriteProtected and NoStorageCard stay silent
    // because openConnection handles them, and a cancelled command needs no error box.
    if (commandStatus.value(id) == Failed && !aborted)
        messageBox(QMessageBox::Critical, tr("Error"),
                   tr("Fenrow returned the following error: %1").arg(lastErrorText));
    // Cancelling wins over whatever the command reported, so a copy that completed just after the
    // click still doesn't count as Finished.
    if (aborted)
        commandStatus.insert(id, Aborted);
    return commandStatus.value(id);
}

void FenrowController::processCommandTimeOut()
{
    qDebug() << "command timed\n";
    // Ends the loop in waitForCommandToFinish through a flag and leaves commandStatus alone, so
    // the caller can tell a time-out from Failed.
    d->commandTimedOut = true;
}

void FenrowController::processListDelay()
{
    d->listDelayElapsed = true;
}

// Called from inside the waiting loops. Storing any value other than Running under the id is what
// releases the matching wait, so each path through here must store one.
void FenrowController::handleFileTransferCommandFinished(quint32, quint32 commandID, quint32 commandType, bool error,
                                                         const QVariant& info)
{
    const int id = int(commandID);
    // An error starts a new text, and a described command then adds its name: info "E" on type 9,
    // described as A.TXT, gives "E for command type 9-A.TXT".
    if (error)
        d->lastErrorText = info.toString() + QStringLiteral(" for command type ") + QString::number(commandType);
    const auto description = d->commandDescriptions.constFind(id);
    if (description != d->commandDescriptions.constEnd()) {
        d->lastErrorText += QStringLiteral("-") + *description;
        d->commandDescriptions.erase(description);
    }

    // These three endings get a status of their own and return before the last line, which would
    // store Failed and bring up the general error box. Any other connect error, such as one ending
    // in "error code 19", does become Failed.
    if (commandType == ConnectCommand && error) {
        const QString text = info.toString();
        if (text.endsWith(QLatin1String("error code 16"))) {
            d->commandStatus.insert(id, DeviceBusy);
            return;
        }
        if (text.endsWith(QLatin1String("error code 17"))) {
            d->commandStatus.insert(id, WriteProtected);
            return;
        }
        if (text.endsWith(QLatin1String("error code 18"))) {
            d->commandStatus.insert(id, NoStorageCard);
            return;
        }
    } else if (commandType == DisconnectCommand) {
        // Cleared even when the disconnect itself reports an error.
        d->connected = false;
    } else if (commandType == ConnectedCommand) {
        d->connected = true;
    }
    d->commandStatus.insert(id, error ? Failed : Finished);
}

void FenrowController::handleFileProgress(qint64 done, qint64 total)
{
    // The listed size stands in when the device gives no total, and two zeros yield 0 instead of a
    // division by zero. With 256 bytes done, total 0 and 1024 expected, progress is 0.25.
    const qint64 whole = total > 0 ? total : qint64(d->expectedTransferSize);
    d->transferProgress = whole > 0 ? float(done) / float(whole) : 0.0f;
}

// --- Connecting -----------------------------------------------------------

int FenrowController::openConnection()
{
    StatusDialog statusDialog(QApplication::activeWindow(), QPixmap(CONNECT_PIXMAP));
    statusDialog.show();
    qDebug() << "FenrowController::openConnection\n";
    emit busy(true);

    // Each return below must go through this lambda, or listeners stay busy and the status dialog
    // is not closed.
    auto finish = [this, &statusDialog](int result) {
        emit busy(false);
        statusDialog.close();
        return result;
    };

    if (d->connected) {
        qDebug() << "FenrowController thinks it's already connected\n";
        return finish(NotConnected);
    }
    if (uid().isEmpty()) {
        qDebug() << "no UID\n";
        return finish(NotConnected);
    }
    if (!connectable())
        return finish(NotConnected);
    bool numeric = false;
    const int revision = m_revision.toInt(&numeric);
    // Revision 16 is the first one accepted. Text that is not a number, including an empty
    // revision, counts as 0 and is refused, so setRevision has to come first.
    if ((numeric ? revision : 0) <= 15) {
        WidgetUtils::errorMsg(QStringLiteral(
            "The firmware for this Kestova ZRT is out of date.  Please update the firmware and reconnect."));
        return finish(NotConnected);
    }
    FileTransferObject* transfer = d->transfer();
    const int connectId = transfer ? transfer->openFTConnection(false) : -1;
    // Covers both a missing transfer object and a command that would not start. Past this point
    // transfer is not null.
    if (connectId < 0) {
        qDebug() << "devicelib2 failed to open connection, returned -1\n";
        return finish(NotConnected);
    }

    switch (d->waitForCommandToFinish(connectId, ConnectTimeoutMs, false)) {
    case DeviceBusy: {
        const PromptAnswer answer =
            Impl::messageBox(QMessageBox::Warning, tr("Connection Warning"),
                             tr("The Fenrow reports that it already has an active connection.  Do you want to "
                                "force a new connection?"),
                             QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer.button != QMessageBox::Yes)
            return finish(NotConnected);
        // Whatever the forced connect reports, the listing below decides.
        d->waitForCommandToFinish(transfer->openFTConnection(true), ConnectTimeoutMs, false);
        break;
    }
    case Finished:
        break;
    case WriteProtected:
        qDebug() << "card write protected\n";
        return finish(CardWriteProtected);
    case NoStorageCard:
        qDebug() << "no card\n";
        return finish(NoCard);
    // Reached by Failed, and by Running when the device did not answer within the time limit.
    default:
        qDebug() << "connection request failed ";
        return finish(NotConnected);
    }

    emit busy(true);
    // Must be cleared before the loop: the flag is still true from an earlier connection and would
    // skip the pause.
    d->listDelayElapsed = false;
    {
        ZqCommonUtils::Clock* clock = ZqCommonUtils::Clock::instance();
        const qint64 start = clock->elapsedMs();
        QTimer heartbeat;
        heartbeat.start(HeartbeatMs);
        while (!d->listDelayElapsed) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (clock->elapsedMs() - start >= ListDelayMs)
                processListDelay();
        }
    }

    if (!d->reloadFileListModel()) {
        qDebug() << "could not get directory after connecting\n";
        // Not waited for. The handler clears the connected flag when the disconnect report comes
        // in.
        transfer->closeFTConnection();
        return finish(DirectoryUnreadable);
    }

    emit busy(true);
    d->triggerModel->setControllerConnected(true);
    emit startReadingTriggers();
    QByteArray table;
    // A negative result means the triggers could not be read and ends the connection. Zero leaves
    // the table unused, and a positive result means it holds the records.
    const int read = d->getAllTriggers(table);
    if (read < 0) {
        Impl::messageBox(QMessageBox::Critical, tr("Connection Error"),
                         tr("The triggers could not be read from the controller.  If any other Kestova ZRT devices "
                            "are connected to this unit and are set to Master mode, set them to Slave mode and "
                            "reconnect. If this device is playing a show, stop the show and reconnect."));
        transfer->closeFTConnection();
        d->m_fileListInfo.clear();
        d->deviceFileNames.clear();
        d->clearFileListModel();
        d->dropControllerItems();
        d->triggerModel->setControllerConnected(false);
        // Pairs with startReadingTriggers, so listeners learn on the failure path too that reading
        // is over.
        emit triggersRead();
        return finish(TriggersUnreadable);
    }

    // Without this, connecting again would add a second set of slots beside the old ones.
    d->dropControllerItems();
    if (read > 0) {
        qDebug() << "creating ConfigItem objects\n";
        for (int number = 0; number < TriggerTable::RecordCount; ++number) {
            const engine_state record = TriggerTable::record(table, number);
            auto* item = new ConfigItem(this, &record);
            item->setTrigNum(number);
            d->triggerModel->addControllerItem(item);
        }
    } else {
        // Not treated as a failed connection: the model still gets one item for each of the
        // RecordCount slots, all of them empty.
        qDebug() << "could not read triggers\n";
        emit status(QStringLiteral("Error reading triggers"));
        // Empty slots play nothing; a default item would play a fixed colour.
        for (int number = 0; number < TriggerTable::RecordCount; ++number)
            d->triggerModel->addControllerItem(new ConfigItem(this, number, AbstractConfigAction::NoShow));
    }
    emit triggersRead();
    emit status(tr("All Triggers Read"));
    emit busy(false);
    emit connected(QStringLiteral("<TABLE>")
                   + tr("<TR><TD><B>Controller </B></TD><TD>Kestova ZRT</TD></TR>")
                   + tr("<TR><TD><B>Firmware Version </B></TD><TD>%1</TD></TR>").arg(m_revision)
                   + QStringLiteral("</TABLE>"));
    d->connected = true;
    return finish(Connected);
}

// Clears the local lists and the trigger model before telling the device, so the views are empty
// even if it never answers. The result of the wait is ignored and the method returns true.
bool FenrowController::closeConnection()
{
    qDebug() << "FenrowController::closeConnection\n";
    emit busy(true);
    d->m_fileListInfo.clear();
    d->deviceFileNames.clear();
    d->clearFileListModel();
    d->dropControllerItems();
    d->triggerModel->setControllerConnected(false);
    if (FileTransferObject* transfer = d->transfer())
        d->waitForCommandToFinish(transfer->closeFTConnection(), DisconnectTimeoutMs, false);
    d->connected = false;
    emit disconnected();
    emit busy(false);
    return true;
}

bool FenrowController::isConnected()
{
    // Our own flag, not the transfer object's state. File operations test connectedForFileTransfer
    // instead.
    return d->connected;
}

// --- Live play -------------------------------------------------------------

bool FenrowController::writeLivePlayFrame(const char* data, int length)
{
    // Comes before the connection test, so the visualizer gets frames with no device attached. The
    // return value speaks only for the device.
    if (!rendering())
        VisualizerClient::Instance()->sendData(0, reinterpret_cast<const unsigned char*>(data), data ? length : 0);
    if (!d->connectedForFileTransfer() || !livePlayEnabled())
        return false;
    QVector<unsigned char> frame(UniverseSize, 0);
    // The device gets 512 bytes whatever the length: 3 bytes are followed by 509 zeros, 600 are
    // cut to 512, and a negative length or null data gives all zeros.
    const int count = data ? std::clamp(length, 0, UniverseSize) : 0;
    std::copy(data, data + count, frame.begin());
    return DeviceLib2::instance()->setPortDMXBuffer(d->devLibUID, false, 0, frame, false, true, 0xFFFFFFFF);
}

bool FenrowController::writeLivePlayFrame()
{
    // supplyPort serves only as a check here; the bytes come from the project's port below.
    if (!livePlayEnabled() || !d->supplyPort)
        return false;
    // The light-string controller always plays the project's first universe.
    PowerSupplyPort* source = Impl::projectOutputPort();
    if (!source)
        return false;
    return writeLivePlayFrame(reinterpret_cast<const char*>(source->buffer()), int(source->bufferSize()));
}

bool FenrowController::writeLivePlayFrame(QList<char*>& buffers)
{
    if (buffers.isEmpty())
        return writeLivePlayFrame(nullptr, 0);
    // Only the first buffer is sent. It carries no length, so it must hold at least 512 bytes or
    // be null, which sends zeros.
    return writeLivePlayFrame(buffers.first(), UniverseSize);
}

// --- Document --------------------------------------------------------------

QDomElement FenrowController::createElement(QDomDocument& doc, bool& ok)
{
    QDomElement element = Controller::createElement(doc, ok);
    if (!ok) {
        qDebug() << "Controller failed to create xml element";
        return element;
    }
    // The triggers are saved inside the controller's own element, where loadElement looks for
    // them. The same ok reports whether this part succeeded.
    element.appendChild(d->triggerModel->createElement(doc, ok));
    return element;
}

bool FenrowController::loadElement(QDomElement& element, QString& error)
{
    if (!Controller::loadElement(element, error))
        return false;
    const QList<ControllerPort*> ports = portList();
    // The size checks make the first() calls below valid, as first() needs a list that is not
    // empty.
    if (ports.size() != 1) {
        error = QStringLiteral("FenrowController::loadElement() -- Invalid number of ports");
        return false;
    }
    const QList<PowerSupply*> supplies = ports.first()->supplyList();
    if (supplies.size() != 1) {
        error = QStringLiteral("FenrowController::loadElement() -- Invalid number of power supplies");
        return false;
    }
    const QList<PowerSupplyPort*> supplyPorts = supplies.first()->portList();
    if (supplyPorts.size() != 1) {
        error = QStringLiteral("FenrowController::loadElement() -- Invalid number of power supply ports");
        return false;
    }
    // Taken again from the tree as it stands after the base class has loaded, so it doesn't keep
    // pointing to a port that the load replaced.
    d->supplyPort = supplyPorts.first();
    return d->triggerModel->loadElement(element, error);
}

// --- Capabilities, clearing, views ------------------------------------------

bool FenrowController::supportsTriggers()
{
    return true;
}

bool FenrowController::supportsAlarms()
{
    return false;
}

bool FenrowController::supportsDateTimeChanges()
{
    return false;
}

ControllerPort* FenrowController::createNewControllerPort()
{
    // Callers must be ready for null.
    return nullptr;
}

void FenrowController::clear(bool ports, bool projectTriggersAndAlarms)
{
    if (projectTriggersAndAlarms)
        clearProjectTriggersAndAlarms();
    Controller::clear(ports, true);
}

void FenrowController::clearProjectTriggersAndAlarms()
{
    // The model owns the empty slots: they must outlive this controller.
    d->triggerModel->resetItems();
}

void FenrowController::assignControllerTriggersModelToView(QListView* view)
{
    if (!view)
        return;
    // rhs is the controller's side of the shared trigger model and lhs the project's. Model and
    // delegate must come from the same side. The view takes ownership of neither.
    view->setModel(d->triggerModel->rhs());
    view->setItemDelegate(d->triggerModel->rhsItemDelegate());
}

void FenrowController::assignProjectTriggersModelToView(QListView* view)
{
    if (!view)
        return;
    view->setModel(d->triggerModel->lhs());
    view->setItemDelegate(d->triggerModel->lhsItemDelegate());
}

Command* FenrowController::createDeleteTriggerCommand(QObject*, const QModelIndex& index)
{
    // The item is identified by uid because a QModelIndex is only good until the model changes,
    // while a command is kept for undo. The parent argument is not used.
    return d->triggerModel->createDeleteItemCommand(this, d->triggerModel->index2uid(index));
}
